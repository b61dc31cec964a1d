// The earthquake list with 60 reports: the newest as the large card, 50 compact
// cards below it (the list scrolls), among them a drill, a plugin event and a
// report whose place is not known yet.

#include <QSize>

#include <QDateTime>
#include <QTimeZone>

#include <array>

#include "gallery_registry.h"
#include "models/earthquake_event.h"
#include "ui/events/event_panel.h"

namespace varnek::gallery {
namespace {

struct Sample {
    const char16_t* place;
    double magnitude;
    double depthKm;
    const char16_t* maxShindo;
    const char16_t* source;
};

// Cycled through for the 60 reports; times step back 37 minutes each.
constexpr std::array<Sample, 12> kSamples{{
    {u"石川県能登地方", 7.6, 16, u"7", u"JMA"},
    {u"能登半島沖", 5.8, 10.5, u"5+", u"JMA"},
    {u"新潟県上中越沖", 4.6, 20, u"4", u"JMA"},
    {u"四川甘孜州泸定县", 6.8, 16, u"6-", u"CENC"},
    {u"", 4.1, 40, u"3", u"JMA"},
    {u"千葉県北西部", 6.0, 60, u"5-", u"演练"},
    {u"台湾花莲县海域", 6.2, 24.25, u"4", u"CWA"},
    {u"茨城県南部", 3.9, 45, u"2", u"JMA"},
    {u"日向灘", 5.1, 30, u"6+", u"JMA"},
    {u"Fiji Islands region", 6.4, 580, u"-", u"插件:USGS feed"},
    {u"岩手県沖", 4.8, 50, u"1", u"JMA"},
    {u"福島県沖", 5.3, 57.3, u"", u""},
}};

QList<EarthquakeEvent> listedEvents() {
    QList<EarthquakeEvent> events;
    constexpr qint64 kNewestMs = 1'704'093'000'000;  // 2024-01-01 07:10 UTC
    for (int i = 0; i < 60; ++i) {
        const Sample& sample = kSamples[static_cast<std::size_t>(i) % kSamples.size()];
        EarthquakeEvent event;
        event.id = QStringLiteral("gallery-%1").arg(i);
        event.originTime =
            QDateTime::fromMSecsSinceEpoch(kNewestMs - i * 37LL * 60'000, QTimeZone::utc())
                .toString(Qt::ISODateWithMs);
        event.hypoCenter = QString::fromUtf16(sample.place);
        event.magnitude = sample.magnitude - (i / 12) * 0.3;
        event.depthKm = sample.depthKm;
        event.maxShindo = QString::fromUtf16(sample.maxShindo);
        if (event.maxShindo.isEmpty()) {
            event.maxEstimatedIntensity = 3.7;  // no class yet: the rounded estimate
        }
        event.source = QString::fromUtf16(sample.source);
        events.append(event);
    }
    return events;
}

const GalleryRegistration kEventList{
    QStringLiteral("event_list"), QSize(360, 760), [](const GalleryContext&) {
        auto panel = std::make_unique<EventPanel>([](const EarthquakeEvent&) {}, [] {});
        panel->setEvents(listedEvents());
        return panel;
    }};

}  // namespace
}  // namespace varnek::gallery
