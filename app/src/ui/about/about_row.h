#pragma once

#include <QString>

#include "ui/widgets/pressable.h"

namespace varnek {

class GlyphView;

// One row of the about page: an optional leading icon, a title with an optional subtitle
// under it, and a trailing icon that says what a click does (opens a page or a web page,
// expands). The title is its accessible name.
class AboutRow final : public Pressable {
    Q_OBJECT
public:
    AboutRow(const QString& leadingIcon, const QString& title, const QString& subtitle,
             const QString& trailingIcon, QWidget* parent = nullptr);

    void setTrailingIcon(const QString& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlyphView* m_trailing;
};

}  // namespace varnek
