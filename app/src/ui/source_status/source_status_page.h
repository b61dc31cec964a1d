#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

#include "state/source_status_provider.h"

class QScrollArea;
class QVBoxLayout;

namespace varnek {

class Clock;
class ClampedText;
class GlyphView;

namespace source_status {
class SectionView;
}

// The health of every data source: a summary of all rows, then one expandable section per
// group with a row per source. The page only shows the rows it is given; its owner hands it
// newer ones (setRows) as they are reported. Sections start expanded; a section the user
// collapses stays so, under "source-status-" and its group key, while the page is open.
class SourceStatusPage : public QWidget {
    Q_OBJECT
public:
    // clock: the current minute, the right end of each row's hour strip.
    SourceStatusPage(SourceStatusList rows, std::function<void()> onBack, Clock& clock,
                     QWidget* parent = nullptr);
    ~SourceStatusPage() override;

    // Shows newer rows. While the groups and their sources stay the same the rows change in
    // place, so focus and scrolling stay where they are.
    void setRows(SourceStatusList rows);

    bool expanded(const QString& group) const;

private:
    void showSummary();
    void buildSections();
    QStringList layoutKey() const;

    SourceStatusList m_rows;
    Clock& m_clock;
    QHash<QString, bool> m_expanded;  // by storage key
    QStringList m_layoutKey;
    GlyphView* m_summaryIcon = nullptr;
    ClampedText* m_summaryText = nullptr;
    ClampedText* m_summaryLine = nullptr;
    QWidget* m_sections = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    QList<source_status::SectionView*> m_sectionViews;
};

}  // namespace varnek
