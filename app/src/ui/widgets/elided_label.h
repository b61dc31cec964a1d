#pragma once

#include <QLabel>
#include <QString>

namespace varnek {

// A label that wraps its text at its width and shows at most maxLines lines, the last one
// cut with an ellipsis when the text needs more; maxLines 0 shows every line. Screen
// readers get the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    // The whole text, as given.
    const QString& fullText() const { return m_fullText; }
    // The lines shown at the current width.
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList linesAt(int width) const;
    void relayout();

    QString m_fullText;
    int m_maxLines;
};

}  // namespace varnek
