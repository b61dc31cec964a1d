#pragma once

#include <QString>

#include "ui/widgets/pressable.h"

namespace varnek {

class ElidedLabel;
class GlyphView;

// An entry of the settings panel: an icon, the title, a one-line subtitle cut with an ellipsis
// and a trailing icon (a chevron unless told otherwise). Tab reaches it, Enter and Space open
// it; assistive tools read the title as its name, the subtitle as its description, and a
// disabled entry as disabled. As a chip it is drawn as a bordered rounded box.
class SettingsEntryRow final : public Pressable {
    Q_OBJECT
public:
    enum class Look { row, chip };

    SettingsEntryRow(const QString& icon, const QString& title, const QString& subtitle,
                     Look look = Look::row, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    void setTrailingIcon(const QString& icon);
    void setIconColor(const QColor& color);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showEnabled();

    Look m_look;
    GlyphView* m_icon;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
    GlyphView* m_trailing;
};

}  // namespace varnek
