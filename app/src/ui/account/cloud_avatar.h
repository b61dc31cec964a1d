#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

#include "services/account/cloud_profile.h"

namespace varnek {

// The round picture of an account: the first character of its nickname (or user name) in
// capitals on the profile's accent colour, covered by the profile's picture when it has one
// that decodes; a person icon without a profile.
class CloudAvatar : public QWidget {
    Q_OBJECT
public:
    CloudAvatar(const std::optional<CloudProfile>& profile, double radius,
                QWidget* parent = nullptr);

    // The letter under the picture; empty for the person icon.
    const QString& initial() const { return m_initial; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // The circle's colour; none while the theme's default avatar colours are used.
    const std::optional<QColor>& accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
    QImage m_picture;
    QString m_initial;
    std::optional<QColor> m_accent;
};

}  // namespace varnek
