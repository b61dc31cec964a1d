#pragma once

#include <QColor>
#include <QString>

#include <optional>

#include "ui/widgets/pressable.h"

namespace varnek {

// A compact button showing one icon of the shipped icon font in the theme's secondary text
// colour; its label is its tooltip and accessible name. An optional badge text (a count)
// sits at its top right and is its accessible description.
class IconButton : public Pressable {
    Q_OBJECT
public:
    static constexpr int kSize = 40;

    IconButton(QString icon, const QString& label, QWidget* parent = nullptr);

    const QString& icon() const { return m_icon; }
    void setIcon(const QString& icon);
    const QString& badge() const { return m_badge; }
    // The icon's colour where the button stands on another surface than the page's (a band in
    // the inverse surface colour); the theme's secondary text colour unless set.
    void setInk(const QColor& ink);
    void setBadge(const QString& badge);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_badge;
    std::optional<QColor> m_ink;
};

}  // namespace varnek
