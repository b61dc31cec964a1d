#pragma once

#include <QWidget>

#include "products/ty_str.h"
#include "products/typhoon.h"

class QHBoxLayout;
class QVBoxLayout;

namespace varnek {

struct TyphoonViewState;

namespace typhoon_top_bar {

// A typhoon's name on chips and banners: the name, with its number when the id carries one;
// a depression without a name by the unnamed text and, when numbered, its whole id.
QString briefLabel(const TyStr& texts, const TyphoonBrief& brief);

}  // namespace typhoon_top_bar

// The typhoon chips over the top of the map and the banner that tells why a past typhoon is
// shown. It holds no state: the page rebuilds it from its own.
class TyphoonTopBar : public QWidget {
    Q_OBJECT
public:
    explicit TyphoonTopBar(QWidget* parent = nullptr);

    void rebuild(const TyphoonViewState& state, const TyStr& texts);

Q_SIGNALS:
    // A chip other than the selected one was tapped.
    void chipTapped(const varnek::TyphoonBrief& brief);

private:
    void addBanner(const QString& text);

    QVBoxLayout* m_column;
};

}  // namespace varnek
