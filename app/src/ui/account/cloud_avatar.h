#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

#include "services/account/cloud_profile.h"

namespace varnek {

// The round picture of an account: the profile's image; else the first letter of its
// nickname (or user name) in capitals on the profile's accent colour; else a person icon.
class CloudAvatar : public QWidget {
    Q_OBJECT
public:
    CloudAvatar(const std::optional<CloudProfile>& profile, int size, QWidget* parent = nullptr);

    // The letter drawn on the accent colour; empty when a picture or the icon is shown.
    const QString& initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QString m_initial;
    QColor m_accent;
};

}  // namespace varnek
