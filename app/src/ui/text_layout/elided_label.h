#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

namespace varnek {

// A label that wraps its text at its width and shows at most maxLines lines, the last one
// cut with an ellipsis when the text needs more; maxLines 0 shows every line. text() and
// screen readers keep the whole text; only the painting is cut, so the label can shrink to
// nothing in a crowded row.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    // One line, for text set later.
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    // The lines shown at the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesAt(int width) const;

    int m_maxLines;
};

}  // namespace varnek
