#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "texts/localized_text.h"
#include "ui/shindo/max_shindo.h"

namespace varnek {

class ProviderScope;

// The map card of the strongest shaking the live stations measure now: the
// highest intensity as a JMA class on its colour and the highest acceleration.
// Without a station intensity it is hidden and takes no space.
class MaxShindoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 132;
    static constexpr int kTileHeight = 76;

    // What the card shows.
    struct Content {
        QString title;
        QString classCode;  // "1-" ... "7"
        QString digit;      // "0" for "1-"
        QString sign;       // "−" (U+2212), "+" or empty
        QColor fill;
        QColor ink;
        QString accelLabel;
        QString accel;  // max_shindo::formatMaxAccel

        friend bool operator==(const Content&, const Content&) = default;
    };

    static std::optional<Content> contentFor(const std::optional<MaxShindoSummary>& summary,
                                             TextLanguage language);

    // topSpace: the room left above the card (the map page passes 8).
    explicit MaxShindoCard(ProviderScope& scope, double topSpace = 8, QWidget* parent = nullptr);

    const std::optional<Content>& content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void apply();

    double m_topSpace;
    std::optional<MaxShindoSummary> m_summary;
    std::optional<Content> m_content;
    bool m_applied = false;
};

}  // namespace varnek
