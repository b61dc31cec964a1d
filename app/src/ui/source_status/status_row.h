#pragma once

#include <QWidget>

#include "state/source_status_provider.h"
#include "ui/source_status/source_status_figures.h"

namespace varnek {
class ClampedText;
}

namespace varnek::source_status {

class HourStrip;
class RatioBadge;

// One source of a group: its ok ratio over the last hour in a badge tinted with its health,
// its title, detail and error, and the hour strip with a cell per minute. From kSideBySideWidth
// on the strip stands beside the text (one share to two), below it under the text.
class StatusRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 540;

    // now: the current minute, the strip's rightmost cell.
    StatusRow(const SourceStatusEntry& entry, qint64 now, QWidget* parent = nullptr);

    void setEntry(const SourceStatusEntry& entry, qint64 now);
    bool sideBySide() const { return width() >= kSideBySideWidth; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Arrangement {
        QRect badge;
        QRect text;  // title, detail and error, one under the other
        QRect strip;
        int height = 0;
    };
    Arrangement arrange(int width) const;
    void placeChildren();
    int textHeight(int width) const;

    RatioBadge* m_badge;
    ClampedText* m_title;
    ClampedText* m_detail;
    ClampedText* m_error;
    HourStrip* m_strip;
};

}  // namespace varnek::source_status
