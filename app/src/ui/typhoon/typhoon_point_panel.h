#pragma once

#include <QWidget>

#include "models/lat_lng.h"
#include "products/ty_str.h"

class QVBoxLayout;

namespace varnek {

struct TyphoonViewState;

// The panel at the bottom of the typhoon page: the failure form with its retry, the chosen
// track point in words and numbers with stepping, nothing while loading, or the notice that
// there is nothing to show. It holds no state: the page rebuilds it from its own.
class TyphoonPointPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 150;

    enum class Form { failure, point, loading, nothing };

    explicit TyphoonPointPanel(QWidget* parent = nullptr);

    void rebuild(const TyphoonViewState& state, const TyStr& texts);
    Form form() const { return m_form; }

    // The point panel's field texts, as shown.
    static QString positionText(const LatLng& position);
    static QString pressureText(std::optional<double> pressure);

Q_SIGNALS:
    void retryTapped();
    // -1 or +1.
    void stepTapped(int delta);

private:
    QWidget* failureForm(const TyStr& texts);
    QWidget* pointForm(const TyphoonViewState& state, const TyStr& texts);
    QWidget* nothingForm(const TyStr& texts);

    QVBoxLayout* m_column;
    Form m_form = Form::loading;
};

}  // namespace varnek
