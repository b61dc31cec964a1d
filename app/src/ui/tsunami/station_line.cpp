/*
 * Stacks two labels for one tide station, the name above and the observations below. The static
 * functions turn the station's fields into plain strings, and the constructor hands them to
 * ElidedLabels, which shorten just what is painted. The accessible name can therefore be put
 * together from the complete texts.
 */
#include "ui/tsunami/station_line.h"

#include <QVBoxLayout>

#include "io/number_text.h"
#include "texts/formatting.h"
#include "theme/app_theme.h"
#include "ui/text_layout/elided_label.h"
#include "ui/tsunami/tsunami_texts.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kCompactDetailLines = 2;

}  // namespace

QString StationLine::nameText(const TsunamiStationInfo& station) {
    return station.code.isEmpty()
               ? station.name
               : station.name + QStringLiteral(" (") + station.code + QLatin1Char(')');
}

QString StationLine::detailText(const TsunamiStationInfo& station, const TsunamiTexts& texts) {
    // The bulletin's own wording for the height comes first, then the number with its unit, then
    // "不明". maxHeight is dereferenced only after isKnownNumber has accepted it.
    QString maxWave = texts.maxWave();
    if (!station.maxHeightText.isEmpty()) {
        maxWave += station.maxHeightText;
    } else if (formatting::isKnownNumber(station.maxHeight)) {
        maxWave += numberText(*station.maxHeight) + station.maxHeightUnit;
    } else {
        maxWave += QStringLiteral("不明");
    }
    // An empty value gives an empty string rather than a bare prefix, so the filter below drops
    // the part.
    const auto prefixed = [](const QString& prefix, const QString& value) {
        return value.isEmpty() ? QString() : prefix + value;
    };
    // The order of this list is the order on screen.
    const QStringList parts{station.areaName,
                            station.sensor,
                            prefixed(texts.arrival(), station.arrivalTime),
                            prefixed(texts.firstWave(), station.firstWave),
                            station.arrivalCondition,
                            maxWave,
                            station.maxHeightTime,
                            station.maxHeightCondition,
                            prefixed(texts.current(), station.currentHeightText),
                            station.currentCondition,
                            station.revised};
    QStringList shown;
    // Empty parts are dropped before joining, so no separators double up: an area name and a
    // maximum wave with nothing between them give two parts and one " · ".
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            shown.append(part);
        }
    }
    return shown.join(QStringLiteral(" · "));
}

StationLine::StationLine(const TsunamiStationInfo& station, bool full, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("stationLine"));
    const auto theme = viewTheme(*this);
    const TsunamiTexts texts = TsunamiTexts::of(*this);
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);

    auto* name = new ElidedLabel(nameText(station), 1, this);
    name->setObjectName(QStringLiteral("stationName"));
    name->setFont(theme->text[TextRole::bodyMedium].font);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, theme->colors.onSurface);
    name->setPalette(namePalette);
    lines->addWidget(name);

    // A limit of 0 means no limit to ElidedLabel, so the full form shows as many lines as the text
    // needs.
    auto* detail =
        new ElidedLabel(detailText(station, texts), full ? 0 : kCompactDetailLines, this);
    detail->setObjectName(QStringLiteral("stationDetail"));
    detail->setFont(theme->text[TextRole::bodySmall].font);
    QPalette detailPalette = detail->palette();
    detailPalette.setColor(QPalette::WindowText, theme->colors.onSurfaceVariant);
    detail->setPalette(detailPalette);
    lines->addWidget(detail);

    // Runs after both labels have their text. text() returns it uncut, even where the painted line
    // ends in an ellipsis.
    setAccessibleName(name->text() + QStringLiteral(", ") + detail->text());
}

}  // namespace varnek
