#pragma once

#include <QString>
#include <QWidget>

#include "theme/text_theme.h"

namespace varnek {

struct ColorScheme;

// Text of one style of the theme that wraps at its width to at most maxLines lines; the last
// line ends with an ellipsis when the text needs more. With one line it shrinks to an
// ellipsis when space is short. Its accessible name is the whole text.
class ClampedText : public QWidget {
    Q_OBJECT
public:
    // Which colour of the theme the text takes.
    enum class Ink { normal, muted, error, accent };

    static constexpr int kUnlimited = 1 << 20;

    ClampedText(QString text, TextRole role, Ink ink = Ink::normal, int maxLines = 1,
                QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setBold(bool bold);
    void setRole(TextRole role);
    // The lines shown at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    QColor inkColor(const ColorScheme& colors) const;

    QString m_text;
    TextRole m_role;
    Ink m_ink;
    int m_maxLines;
    bool m_bold = false;
};

}  // namespace varnek
