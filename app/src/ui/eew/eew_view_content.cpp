/*
 * Turns one earthquake event into the plain values that the early-warning header, detail column
 * and selector chip display. The header and detail builders first reduce the event to EewFlags and
 * choose wording, icon and colours from those, while the chip reads the event's fields directly.
 * No state is kept here between calls, and the texts come out already resolved, so a change of
 * language means building the content again.
 */
#include "ui/eew/eew_view_content.h"

#include "geo_names/event_place_name.h"
#include "models/earthquake_event.h"
#include "texts/formatting.h"
#include "theme/app_theme.h"
#include "ui/eew/eew_texts.h"

namespace varnek {
namespace {

// These colours carry no alpha bits; QColor's constructor from QRgb ignores alpha and makes them
// opaque.
constexpr QRgb kDeterminationColor = 0x90A4AE;
constexpr QRgb kWarningColor = 0xC2185B;
constexpr QRgb kForecastColor = 0xE8A33D;
constexpr QRgb kFinalColor = 0xFDD835;

QString place(const EarthquakeEvent& event, TextLanguage language) {
    const QString name = placeName(event, languageCodeOf(language));
    return name.isEmpty() ? eew_texts::kHypocenterUnknown.in(language).toString() : name;
}

QString text(const LocalizedText& localized, TextLanguage language) {
    return localized.in(language).toString();
}

// The flags can overlap, so the order of the tests is the priority. A final warning that was
// cancelled gets the cancelled advice, and a final one still in force gets the final advice rather
// than the call to protect oneself. The reference points to a namespace constant and stays valid
// after the call.
const eew_texts::Advice& adviceFor(const EewFlags& flags) {
    if (flags.determination) {
        return eew_texts::kAdviceDetermination;
    }
    if (flags.cancelled) {
        return eew_texts::kAdviceCancelled;
    }
    if (flags.drill) {
        return eew_texts::kAdviceDrill;
    }
    if (flags.final) {
        return eew_texts::kAdviceFinal;
    }
    if (flags.warning) {
        return eew_texts::kAdviceWarning;
    }
    return eew_texts::kAdviceForecast;
}

}  // namespace

EewFlags EewFlags::of(const EarthquakeEvent& event) {
    EewFlags flags;
    flags.drill = event.source == u"演练";
    flags.determination = !event.isEew;
    // Reads the two flags set above, so it has to come after them. A drill never counts as a
    // warning, whatever isWarningEew says.
    flags.warning = !flags.drill && !flags.determination && event.isWarningEew();
    flags.plum = event.isPlum();
    // The presence of the message decides, not its content.
    flags.final = event.finalMessage.has_value();
    flags.cancelled = event.cancelled;
    return flags;
}

// Gives 12 entries without a qualifier and 13 with one, which then sits between the report line
// and the intensity label.
QStringList EewDetailContent::texts() const {
    QStringList shown{sourceLine, placeLine, timeLine, reportLine};
    if (!qualifier.isEmpty()) {
        shown << qualifier;
    }
    shown << maxIntensityLabel << intensity.text << magnitudeLabel << magnitudeText << depthLabel
          << depthText << adviceTitle << adviceBody;
    return shown;
}

// With no status the part is dropped entirely, so the name does not end in a stray comma.
QString EewChipContent::accessibleName() const {
    QStringList parts{place, badge.text};
    if (!status.isEmpty()) {
        parts << status;
    }
    return parts.join(QStringLiteral(", "));
}

QString languageCodeOf(TextLanguage language) {
    return inLanguage(language, QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ja"),
                      QStringLiteral("ko"));
}

EewHeaderContent eewHeaderContent(const EarthquakeEvent& event, qint64 activeCount,
                                  TextLanguage language, const ColorScheme& colors) {
    const EewFlags flags = EewFlags::of(event);
    EewHeaderContent content;
    if (flags.determination) {
        content.iconName = QStringLiteral("location_on_outlined");
        content.kindColor = QColor(kDeterminationColor);
    } else if (flags.warning) {
        content.iconName = QStringLiteral("warning_rounded");
        content.kindColor = QColor(kWarningColor);
    } else {
        content.iconName = QStringLiteral("notifications_active_outlined");
        // Drills land in this branch too, since their warning flag is false; the theme's primary
        // colour sets them apart from real forecasts.
        content.kindColor = flags.drill ? colors.primary : QColor(kForecastColor);
    }
    content.title =
        text(flags.determination ? eew_texts::kTitleDetermination : eew_texts::kTitleEew, language);

    // A single active event gets no count badge; from 2 on the count comes before the kind badge.
    if (activeCount >= 2) {
        content.badges.append(
            {eew_texts::activeCount(language, activeCount), colors.surfaceContainerHighest});
    }
    const LocalizedText& kind = flags.drill           ? eew_texts::kDrill
                                : flags.determination ? eew_texts::kDetermined
                                : flags.warning       ? eew_texts::kWarning
                                                      : eew_texts::kForecast;
    // The kind badge is the one that is present for every event. With 3 active events, a final
    // warning that was cancelled gets four badges in this order: count, warning, final, lifted.
    content.badges.append({text(kind, language), content.kindColor});
    if (!flags.determination && flags.final) {
        content.badges.append({text(eew_texts::kFinal, language), QColor(kFinalColor)});
    }
    if (!flags.determination && flags.cancelled) {
        content.badges.append({text(eew_texts::kLifted, language), colors.onSurfaceVariant});
    }
    return content;
}

EewDetailContent eewDetailContent(const EarthquakeEvent& event, TextLanguage language,
                                  TextLanguage adviceLanguage) {
    const EewFlags flags = EewFlags::of(event);
    EewDetailContent content;
    content.sourceLine = flags.drill ? text(eew_texts::kDrillSource, language)
                                     : text(eew_texts::kSourcePrefix, language) + event.source;
    content.placeLine = eew_texts::placeHeadline(language, place(event, language));
    content.timeLine = formatting::formatJstDateTime(event.originTime) +
                       text(eew_texts::kOccurredSuffix, language);
    // A measured report has no report number, so its kind stands in for the line, and the PLUM
    // suffix is left out as well.
    if (flags.determination) {
        content.reportLine = text(eew_texts::kTitleDetermination, language);
    } else {
        content.reportLine = eew_texts::reportNumber(language, event.reportNum);
        if (flags.plum) {
            content.reportLine += text(eew_texts::kPlumSuffix, language);
        }
    }
    // Determination is tested first, so a measured report reads as observed even if the PLUM flag
    // is set. Otherwise the qualifier stays empty and texts() skips it.
    if (flags.determination) {
        content.qualifier = text(eew_texts::kObserved, language);
    } else if (flags.plum) {
        content.qualifier = text(eew_texts::kEstimated, language);
    }
    content.maxIntensityLabel = text(eew_texts::kMaxIntensity, language);
    content.intensity = intensityLook(event);
    content.magnitudeLabel = text(eew_texts::kMagnitude, language);
    content.magnitudeText = QStringLiteral("M") + formatting::formatNumber(event.magnitude, 1);
    content.depthLabel = text(eew_texts::kDepth, language);
    content.depthText = formatting::formatNumber(event.depthKm, 2) + QStringLiteral("km");
    const eew_texts::Advice& advice = adviceFor(flags);
    content.adviceTitle = text(advice.title, adviceLanguage);
    content.adviceBody = text(advice.body, adviceLanguage);
    return content;
}

EewChipContent eewChipContent(const EarthquakeEvent& event, TextLanguage language) {
    EewChipContent content;
    content.badge = intensityLook(event);
    // Cancelled wins over determined, as a chip has room for one status word; an early warning
    // still in force has none.
    if (event.cancelled) {
        content.status = text(eew_texts::kLifted, language);
    } else if (!event.isEew) {
        content.status = text(eew_texts::kDetermined, language);
    }
    content.place = place(event, language);
    return content;
}

}  // namespace varnek
