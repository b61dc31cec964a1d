/*
 * Shows a card that counts down to the P and S waves of the first suitable active event at the
 * home point. Changes in settings, cloud policy, active warnings or language, and a repeating
 * timer, lead to rebuild, which picks the event, then to showCountdown, which works out the
 * arrival and fills either the counting part or the no-location row. The time comes from m_nowMs,
 * which after construction moves only on a tick or when the card appears, so one pass uses one
 * moment. showCountdown sets m_accent before showHeader and showCounting read it.
 */
#include "ui/cards/wave_countdown.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "clock/clock.h"
#include "clock/iso_time.h"
#include "config/settings.h"
#include "map/map_view.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "state/sources/local_ground_arv_provider.h"
#include "theme/app_theme.h"
#include "ui/cards/card_parts.h"
#include "ui/cards/wave_countdown_channel.h"
#include "ui/cards/wave_countdown_texts.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

using card_parts::styleLabel;

namespace {

// Compared with the event's source as it stands, so it must match that text exactly and is not
// translated.
const QString kDrillSource = QStringLiteral("演练");
const QString kCountdownFeature = QStringLiteral("countdown");
constexpr double kNeutralAmplification = 1.0;

// Empty when the origin time cannot be parsed. countdownEvent passes over such events, since an
// arrival needs an origin.
std::optional<EpochMs> originOf(const EarthquakeEvent& event) {
    const std::optional<qint64> ms = iso_time::parse(event.originTime);
    if (!ms) {
        return std::nullopt;
    }
    return EpochMs(std::chrono::milliseconds(*ms));
}

bool isDrill(const EarthquakeEvent& event) {
    return event.source == kDrillSource;
}

bool hasEpicentre(const EarthquakeEvent& event) {
    return std::isfinite(event.latitude) && std::isfinite(event.longitude) &&
           !(event.latitude == 0.0 && event.longitude == 0.0);
}

// Rounds to whole kilometres, 9.6 to 10, and puts a dash for NaN or infinity.
QString wholeKm(double km) {
    return std::isfinite(km) ? QString::number(std::round(km), 'f', 0) : QStringLiteral("—");
}

// Returned without a parent; the layout or widget it is given to takes it over. Clearing the
// margins matters for the row set straight on m_noLocationRow, where the style's default margins
// would apply.
QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

namespace wave_countdown {

// The first match wins, so the order of the list decides when several events are active. A drill
// counts even when it is not flagged as an early warning, but like the others it needs an
// epicentre and a readable origin time and must not be cancelled.
std::optional<EarthquakeEvent> countdownEvent(const QList<EarthquakeEvent>& events) {
    for (const EarthquakeEvent& event : events) {
        if (!event.cancelled && (event.isEew || isDrill(event)) && hasEpicentre(event) &&
            originOf(event)) {
            return event;
        }
    }
    return std::nullopt;
}

}  // namespace wave_countdown

WaveCountdownCard::WaveCountdownCard(ProviderScope& scope, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_timer(m_clock.createTimer()),
      m_nowMs(m_clock.nowMs()),
      m_frame(new card_parts::CardFrame(this)),
      m_waveIcon(new card_parts::IconView(QStringLiteral("graphic_eq"), 18, m_frame)),
      m_title(new QLabel(m_frame)),
      m_subtitle(new QLabel(m_frame)),
      m_drillBadge(new card_parts::Pill(m_frame)),
      m_estimateBadge(new card_parts::Pill(m_frame)),
      m_noLocationRow(new QWidget(m_frame)),
      m_noLocationIcon(
          new card_parts::IconView(QStringLiteral("location_off"), 18, m_noLocationRow)),
      m_noLocation(new QLabel(m_noLocationRow)),
      m_countingPart(new QWidget(m_frame)),
      m_hint(new ElidedLabel(m_countingPart)),
      m_pChannel(new WaveCountdownChannel(QColor(kPColor), QStringLiteral("p"), m_countingPart)),
      m_sChannel(new WaveCountdownChannel(QColor(kSColor), QStringLiteral("s"), m_countingPart)),
      m_rule(new card_parts::Swatch(QSize(1, 40), 0, m_countingPart)),
      m_homeIcon(new card_parts::IconView(QStringLiteral("home"), 14, m_countingPart)),
      m_place(new QLabel(m_countingPart)),
      m_quake(new QLabel(m_countingPart)) {
    // Covers the children too, so clicks and hovering reach what lies below the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMaximumWidth(kMaxWidth);
    setAccessibleName(QStringLiteral("wave_countdown"));
    m_frame->setObjectName(QStringLiteral("frame"));
    m_title->setObjectName(QStringLiteral("title"));
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_drillBadge->setObjectName(QStringLiteral("drillBadge"));
    m_estimateBadge->setObjectName(QStringLiteral("estimateBadge"));
    m_noLocation->setObjectName(QStringLiteral("noLocation"));
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_place->setObjectName(QStringLiteral("place"));
    m_quake->setObjectName(QStringLiteral("quake"));
    m_noLocation->setWordWrap(true);

    // The title and the badges wrap to a second line when a language makes them long.
    auto* headline = new QWidget(m_frame);
    auto* headlineFlow = new FlowLayout(6, 4, headline);
    for (QWidget* item :
         std::initializer_list<QWidget*>{m_title, m_subtitle, m_drillBadge, m_estimateBadge}) {
        item->setParent(headline);
        headlineFlow->addWidget(item);
    }
    auto* header = row(6);
    header->addWidget(m_waveIcon, 0, Qt::AlignTop);
    header->addWidget(headline, 1);

    auto* noLocation = row(6);
    noLocation->addWidget(m_noLocationIcon, 0, Qt::AlignTop);
    noLocation->addWidget(m_noLocation, 1);
    // A widget of its own, as with m_countingPart, lets showCountdown show or hide the whole block
    // with one call.
    m_noLocationRow->setLayout(noLocation);

    auto* channels = row(12);
    channels->addWidget(m_pChannel, 1);
    channels->addWidget(m_rule, 0, Qt::AlignVCenter);
    channels->addWidget(m_sChannel, 1);

    auto* footer = row(4);
    footer->addWidget(m_homeIcon, 0, Qt::AlignVCenter);
    footer->addWidget(m_place, 1);
    footer->addWidget(m_quake);

    auto* counting = new QVBoxLayout(m_countingPart);
    counting->setContentsMargins(0, 0, 0, 0);
    counting->setSpacing(8);
    counting->addWidget(m_hint);
    counting->addLayout(channels);
    counting->addLayout(footer);

    auto* content = new QVBoxLayout(m_frame);
    content->setContentsMargins(14, 10, 14, 12);
    content->setSpacing(8);
    content->addLayout(header);
    content->addWidget(m_noLocationRow);
    content->addWidget(m_countingPart);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    // Only the frame is hidden, here and in rebuild; the card widget and its timer stay in place.
    m_frame->hide();

    m_scope.listen(settingsProvider, this, [this](const auto&) { rebuild(); });
    m_scope.listen(cloudProvider, this, [this](const auto&) { rebuild(); });
    // Follows just the active warnings, picked out by activeEewsOf, so other changes of the
    // earthquake state cause no rebuild.
    m_scope.listenSelect(earthquakeProvider, this, activeEewsOf,
                         [this](const auto&) { rebuild(); });
    // The timer has to repeat, as tick does not restart it. The first rebuild comes last, once the
    // layouts and listeners are in place.
    m_timer->setSingleShot(false);
    connect(m_timer.get(), &ClockTimer::timeout, this, &WaveCountdownCard::tick);
    m_timer->start(kTickMs);
    rebuild();
}

WaveCountdownCard::~WaveCountdownCard() = default;

void WaveCountdownCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The root view hands down a new interface language as a locale change.
    if (event->type() == QEvent::LocaleChange) {
        rebuild();
    }
}

// Does nothing while there is no event to count, so m_nowMs goes stale then; syncVisibility
// catches it up.
void WaveCountdownCard::tick() {
    if (!m_visible) {
        return;
    }
    m_nowMs = m_clock.nowMs();
    rebuild();
}

// Reads the clock only when the card goes from hidden to visible, so the first picture does not
// start from the last tick before it was hidden. Later rebuilds for other reasons keep the time of
// the last tick. m_visible must be compared before it is overwritten.
void WaveCountdownCard::syncVisibility(bool visible) {
    if (visible && !m_visible) {
        m_nowMs = m_clock.nowMs();
    }
    m_visible = visible;
}

EpochUs WaveCountdownCard::now() const {
    return EpochUs(std::chrono::milliseconds(m_nowMs));
}

// The event stays empty unless both the setting and the cloud policy allow the countdown, so one
// check below covers a switched-off card and a lack of events.
void WaveCountdownCard::rebuild() {
    const std::shared_ptr<const Settings> settings = m_scope.watch(settingsProvider);
    std::optional<EarthquakeEvent> event;
    if (settings->showWaveCountdown &&
        m_scope.watch(cloudProvider)->policy.allows(kCountdownFeature)) {
        event = wave_countdown::countdownEvent(m_scope.watch(earthquakeProvider)->activeEews);
    }
    // Has to run before showCountdown, which reads the time this may refresh.
    syncVisibility(event.has_value());
    if (!event) {
        m_frame->hide();
        // Otherwise a screen reader could still find the last countdown on the empty card.
        setAccessibleDescription({});
        return;
    }
    showCountdown(*event);
    m_frame->show();
}

void WaveCountdownCard::showCountdown(const EarthquakeEvent& event) {
    const std::shared_ptr<const Settings> settings = m_scope.watch(settingsProvider);
    const std::shared_ptr<const AppTheme> theme = viewTheme(*this);
    const TextLanguage language = viewLanguage(*this);
    const WaveCountdownTexts texts = WaveCountdownTexts::of(language);

    // A drill is tested first, so a drill marked as a warning still gets the theme colour and not
    // the warning one.
    m_accent = isDrill(event)         ? theme->colors.primary
               : event.isWarningEew() ? QColor(kWarningAccent)
                                      : QColor(kForecastAccent);
    m_frame->setColors(withOpacity(theme->colors.surfaceContainerHigh, 0.94),
                       withOpacity(m_accent, 0.55));

    const std::optional<LatLng> home = map_view::parseLocalPoint(*settings);
    const std::optional<EpochMs> origin = originOf(event);
    std::optional<WaveArrival> arrival;
    // An arrival needs home and origin, and estimate can still refuse the values; in each case the
    // card falls back to the no-location row.
    if (home && origin) {
        arrival =
            WaveArrival::estimate(*home, *origin, event.depthKm, event.latitude, event.longitude);
    }
    showHeader(event, arrival, home, texts);

    m_noLocationRow->setVisible(!arrival);
    m_countingPart->setVisible(arrival.has_value());
    if (!arrival) {
        m_noLocationIcon->setColor(m_accent);
        m_noLocation->setText(texts.noLocation);
        styleLabel(*m_noLocation, theme->colors.onSurface, 12);
        // Room for two lines plus 2 pixels: a line spacing of 15 allows 32. It has to follow
        // styleLabel, as the font decides the spacing.
        m_noLocation->setMaximumHeight(m_noLocation->fontMetrics().lineSpacing() * 2 + 2);
        setAccessibleDescription(texts.noLocation);
        return;
    }
    showCounting(event, *arrival, texts);
}

void WaveCountdownCard::showHeader(const EarthquakeEvent& event,
                                   const std::optional<WaveArrival>& arrival,
                                   std::optional<LatLng> home, const WaveCountdownTexts& texts) {
    const std::shared_ptr<const AppTheme> theme = viewTheme(*this);
    const QColor muted = theme->colors.onSurfaceVariant;
    m_waveIcon->setColor(m_accent);
    m_title->setText(texts.title);
    styleLabel(*m_title, theme->colors.onSurface, 14, true);
    m_subtitle->setText(texts.subtitle);
    styleLabel(*m_subtitle, muted, 11);

    m_drillBadge->setVisible(isDrill(event));
    m_drillBadge->setText(texts.drillBadge);
    styleLabel(*m_drillBadge, Qt::black, 11, true);
    m_drillBadge->setColors(m_accent, Qt::black);

    m_estimateBadge->setVisible(arrival.has_value());
    if (!arrival || !home) {
        return;
    }
    LocalGroundArv& amplification = m_scope.read(localGroundArvProvider);
    // Starts listening when an estimate is first shown. The guard is needed because this runs on
    // each rebuild, and without it each tick would add one more listener.
    if (!m_arvWatch) {
        m_arvWatch = amplification.listen(this, [this] { rebuild(); });
    }
    // The neutral factor serves until a local value is there; a new value then rebuilds the card
    // through the listener above.
    const double arv600 = amplification.state()->valueOr(kNeutralAmplification);
    QString shindo = wave_countdown::localShindoText(event, *home, arv600, viewLanguage(*this));
    if (shindo.isEmpty()) {
        shindo = QStringLiteral("-");
    }
    m_estimateBadge->setText(texts.estimateLabel + shindo + QStringLiteral(" · ") +
                             QString::number(arrival->distanceKm, 'f', 0) + QStringLiteral(" km"));
    styleLabel(*m_estimateBadge, theme->colors.onSurface, 11, true);
    m_estimateBadge->setColors(theme->colors.surfaceContainerHighest, theme->colors.onSurface);
}

void WaveCountdownCard::showCounting(const EarthquakeEvent& event, const WaveArrival& arrival,
                                     const WaveCountdownTexts& texts) {
    const std::shared_ptr<const AppTheme> theme = viewTheme(*this);
    const TextLanguage language = viewLanguage(*this);
    const QColor muted = theme->colors.onSurfaceVariant;
    // Both are measured from the same m_nowMs, so the hint, the channels and the description
    // agree.
    const std::chrono::microseconds remainingP = arrival.remainingP(now());
    const std::chrono::microseconds remainingS = arrival.remainingS(now());
    const bool pIn = wave_countdown::hasArrived(remainingP);
    const bool sIn = wave_countdown::hasArrived(remainingS);

    // Counts to P first, then to S, and then says both are in. Only at that last stage does the
    // hint turn from the accent to the muted colour.
    const QString hint =
        !pIn   ? WaveCountdownTexts::pComing(language, wave_countdown::ceilSeconds(remainingP))
        : !sIn ? WaveCountdownTexts::sComing(language, wave_countdown::ceilSeconds(remainingS))
               : WaveCountdownTexts::bothArrived(language);
    m_hint->setText(hint);
    styleLabel(*m_hint, pIn && sIn ? muted : m_accent, 13, true);

    const QColor track = theme->colors.surfaceContainerHighest;
    m_pChannel->display({.label = texts.pLabel,
                         .clock = wave_countdown::clockText(arrival.pArrival),
                         .remaining = remainingP,
                         .travelS = arrival.pTravelS,
                         .arrivedWord = texts.arrived,
                         .secondsUnit = texts.secondsUnit,
                         .mutedColor = muted,
                         .trackColor = track});
    m_sChannel->display({.label = texts.sLabel,
                         .clock = wave_countdown::clockText(arrival.sArrival),
                         .remaining = remainingS,
                         .travelS = arrival.sTravelS,
                         .arrivedWord = texts.arrived,
                         .secondsUnit = texts.secondsUnit,
                         .mutedColor = muted,
                         .trackColor = track});
    m_rule->setColor(withOpacity(theme->colors.outline, 0.5));

    // A name of nothing but spaces counts as unset and gives way to the default place.
    const QString localName = m_scope.watch(settingsProvider)->localName.trimmed();
    m_homeIcon->setColor(muted);
    m_place->setText(localName.isEmpty() ? texts.defaultPlace : localName);
    styleLabel(*m_place, muted, 11);
    const QString magnitude = std::isfinite(event.magnitude)
                                  ? wave_countdown::oneDecimal(event.magnitude)
                                  : QStringLiteral("—");
    m_quake->setText(QStringLiteral("M") + magnitude + texts.depthLabel + wholeKm(event.depthKm) +
                     QStringLiteral(" km"));
    styleLabel(*m_quake, muted, 11);

    // Uses the same two functions as the hint, so the described seconds match the shown ones.
    auto remainingText = [&](std::chrono::microseconds remaining) {
        return wave_countdown::hasArrived(remaining)
                   ? texts.arrived
                   : QString::number(wave_countdown::ceilSeconds(remaining)) + texts.secondsUnit;
    };
    setAccessibleDescription(hint + QLatin1Char('\n') + texts.pLabel + QLatin1Char(' ') +
                             remainingText(remainingP) + QLatin1Char('\n') + texts.sLabel +
                             QLatin1Char(' ') + remainingText(remainingS));
}

}  // namespace varnek
