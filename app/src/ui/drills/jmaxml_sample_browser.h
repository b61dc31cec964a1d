#pragma once

#include <QDialog>
#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

#include "services/drills/jmaxml_sample.h"
#include "texts/localized_text.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;

namespace varnek {

// The drill library in a sheet along the bottom of the window, 90 % of its
// height: the total count, a search over title, report kind and file name,
// one chip per category and the matching samples in index order. Picking a
// row (tap, or arrows and Enter from the search field) closes it with that
// sample; Esc closes it with none.
class JmaXmlSampleBrowser : public QDialog {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.9;
    static constexpr int kMaxWidth = 720;

    JmaXmlSampleBrowser(QList<JmaXmlSample> samples, QWidget* parent = nullptr);

    // Opens the sheet over from's window and answers the picked sample once it
    // closes; none when dismissed.
    static QCoro::Task<std::optional<JmaXmlSample>> choose(QList<JmaXmlSample> samples,
                                                           QWidget& from);

    const std::optional<JmaXmlSample>& chosen() const { return m_chosen; }
    // The samples shown now, in order.
    QList<JmaXmlSample> shownSamples() const;
    QLineEdit& search() const { return *m_search; }
    QListWidget& list() const { return *m_list; }

    static QString categoryLabel(JmaXmlSampleCategory category, TextLanguage language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refilter();
    void pick(int row);
    void moveCurrent(int step);
    void placeInWindow(const QWidget& window);

    QList<JmaXmlSample> m_samples;
    std::optional<JmaXmlSampleCategory> m_filter;
    std::optional<JmaXmlSample> m_chosen;
    QLineEdit* m_search;
    QButtonGroup* m_chips;
    QListWidget* m_list;
};

}  // namespace varnek
