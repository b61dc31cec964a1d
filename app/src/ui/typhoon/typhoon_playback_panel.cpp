/*
 * Builds three cards once, for loading, frames and failure, and on each rebuild fills and shows
 * the one that fits the state. Taps and slider moves leave as signals and change no frame here:
 * the owner is to update its state and call rebuild, which then moves the slider and the texts.
 * Since rebuild also sets the slider, it does so with signals blocked, or its own update would
 * come back as a user's choice.
 */
#include "ui/typhoon/typhoon_playback_panel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_panel_frame.h"
#include "ui/typhoon/typhoon_view_state.h"
#include "ui/typhoon/typhoon_weather_overlay.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kErrorIconPx = 22;

// Makes an empty line of at most one row; showFrames supplies its text and decides whether it
// shows.
ClampedText* note(ClampedText::Ink ink, QWidget* parent, const char* name) {
    auto* text = new ClampedText({}, TextRole::labelSmall, ink, 1, parent);
    text->setObjectName(QLatin1String(name));
    return text;
}

}  // namespace

// All three cards sit in one column, where a hidden one takes no room. Nothing is hidden until the
// first rebuild, so that call must come before the panel is shown.
TyphoonPlaybackPanel::TyphoonPlaybackPanel(Clock& clock, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildLoading(clock));
    column->addWidget(buildFrames());
    column->addWidget(buildFailure());
}

QWidget* TyphoonPlaybackPanel::buildLoading(Clock& clock) {
    m_loading = new TyphoonPanelFrame(this);
    m_loading->setObjectName(QStringLiteral("typhoonOverlayLoading"));
    auto* row = new QHBoxLayout(m_loading);
    row->addWidget(new ProgressRing(clock, kSpinnerPx, 2, m_loading));
    m_loadingText =
        new ClampedText({}, TextRole::bodyMedium, ClampedText::Ink::normal, 1, m_loading);
    row->addWidget(m_loadingText, 1);
    return m_loading;
}

QWidget* TyphoonPlaybackPanel::buildFrames() {
    m_frames = new TyphoonPanelFrame(this);
    m_frames->setObjectName(QStringLiteral("typhoonOverlayFrames"));
    auto* column = new QVBoxLayout(m_frames);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    m_play = new IconButton(QStringLiteral("play_arrow"), {}, m_frames);
    m_play->setObjectName(QStringLiteral("typhoonPlay"));
    connect(m_play, &QAbstractButton::clicked, this, &TyphoonPlaybackPanel::playTapped);
    row->addWidget(m_play);
    m_frameLine = new ClampedText({}, TextRole::bodyMedium, ClampedText::Ink::normal, 1, m_frames);
    m_frameLine->setObjectName(QStringLiteral("typhoonFrameLine"));
    m_frameLine->setBold(true);
    row->addWidget(m_frameLine, 1);
    m_position = new ClampedText({}, TextRole::bodySmall, ClampedText::Ink::muted, 1, m_frames);
    m_position->setObjectName(QStringLiteral("typhoonFramePosition"));
    row->addWidget(m_position);
    column->addLayout(row);
    m_slider = new QSlider(Qt::Horizontal, m_frames);
    m_slider->setObjectName(QStringLiteral("typhoonFrameSlider"));
    m_slider->setSingleStep(1);
    // The default page step is 10, so a click on the groove or a Page Up would jump over frames.
    m_slider->setPageStep(1);
    // valueChanged fires for dragging, keys and groove clicks alike, but also for setValue from
    // code, which is why showFrames blocks it.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { Q_EMIT frameChosen(value); });
    column->addWidget(m_slider);
    m_singleNote = note(ClampedText::Ink::muted, m_frames, "typhoonNoteSingle");
    m_japanNote = note(ClampedText::Ink::muted, m_frames, "typhoonNoteJapanOnly");
    m_staleNote = note(ClampedText::Ink::error, m_frames, "typhoonNoteStale");
    for (ClampedText* line : {m_singleNote, m_japanNote, m_staleNote}) {
        column->addWidget(line);
    }
    return m_frames;
}

QWidget* TyphoonPlaybackPanel::buildFailure() {
    m_failure = new TyphoonPanelFrame(this);
    m_failure->setObjectName(QStringLiteral("typhoonOverlayFailure"));
    auto* row = new QHBoxLayout(m_failure);
    row->addWidget(new GlyphView(QStringLiteral("error_outline"), viewTheme(*this)->colors.error,
                                 kErrorIconPx, m_failure));
    m_failureText =
        new ClampedText({}, TextRole::bodyMedium, ClampedText::Ink::normal, 2, m_failure);
    row->addWidget(m_failureText, 1);
    m_retry = new QPushButton(m_failure);
    m_retry->setObjectName(QStringLiteral("typhoonOverlayRetry"));
    m_retry->setFlat(true);
    connect(m_retry, &QPushButton::clicked, this, &TyphoonPlaybackPanel::retryTapped);
    row->addWidget(m_retry);
    return m_failure;
}

// Loading is tested first, so a reload hides frames the state still holds as well as an earlier
// failure. An overlay that did not fail but has no frames ends in the failure form too, which
// gives the user a retry instead of an empty card.
void TyphoonPlaybackPanel::rebuild(const TyphoonViewState& state, const TyStr& texts,
                                   qint64 nowMs) {
    if (state.overlayLoading) {
        m_form = Form::loading;
        m_loadingText->setText(texts.ovLoading());
    } else if (!state.overlayFailed && state.frameCount() > 0) {
        m_form = Form::frames;
        showFrames(state, texts, nowMs);
    } else {
        m_form = Form::failure;
        m_failureText->setText(texts.ovFailed());
        m_retry->setText(texts.retry());
    }
    m_loading->setVisible(m_form == Form::loading);
    m_frames->setVisible(m_form == Form::frames);
    m_failure->setVisible(m_form == Form::failure);
    // The cards differ in height, so the parent has to learn that the size hint may have changed.
    updateGeometry();
}

// Needs at least one frame, as it dereferences the frames and indexes them with the shown index;
// rebuild checks this before the call.
void TyphoonPlaybackPanel::showFrames(const TyphoonViewState& state, const TyStr& texts,
                                      qint64 nowMs) {
    const int count = int(state.frameCount());
    const int shown = int(state.shownFrameIndex());
    const WxFrame& frame = (*state.frames)[shown];
    // A single frame leaves nothing to play or step to, so the play button, position and slider
    // are hidden and the single-frame note stands in for them.
    const bool plays = count >= 2;

    m_play->setVisible(plays);
    // Icon, tooltip and accessible name give the action a press will cause, not the present state:
    // pause while playing.
    m_play->setIcon(state.playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    const QString playLabel = state.playing ? texts.pause() : texts.play();
    m_play->setToolTip(playLabel);
    m_play->setAccessibleName(playLabel);

    QString line = (state.overlayKind == WxKind::satellite ? texts.lSatellite() : texts.lRadar()) +
                   QStringLiteral(" · ") + typhoon_weather_overlay::frameTime(frame.time) +
                   QStringLiteral(" (") + texts.tzLocal() + u')';
    // Frames run from oldest to latest: of five, index 4 gets the suffix. A lone frame does not,
    // though it is also the last.
    if (plays && shown == count - 1) {
        line += QStringLiteral(" · ") + texts.latestFrame();
    }
    m_frameLine->setText(line);
    m_position->setVisible(plays);
    m_position->setText(plays ? texts.frameLabel(shown, count) : QString());

    m_slider->setVisible(plays);
    {
        // Both calls below can emit valueChanged. With the slider at 9 and five new frames,
        // setRange alone would clamp it to 4 and report frame 4 as chosen. The range goes first
        // because setValue clamps to it: frame 7 set under an old range of 0 to 4 would end at 4.
        // Signals resume at the closing brace.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, std::max(0, count - 1));
        m_slider->setValue(shown);
    }

    m_singleNote->setVisible(count == 1);
    m_singleNote->setText(texts.noteSingle());
    // The overlay kind is tested as well because the radar source alone does not tell what is
    // shown: with the satellite overlay the note must stay away.
    const bool japanOnly =
        state.overlayKind == WxKind::radar && state.radarSource == WxRadarSource::jmaNowcast;
    m_japanNote->setVisible(japanOnly);
    m_japanNote->setText(texts.noteJapanOnly());
    // Age is judged for the shown frame, not the newest one, so the note can come and go as the
    // user moves along the slider.
    const bool stale = typhoon_weather_overlay::isStale(frame.time, nowMs);
    m_staleNote->setVisible(stale);
    m_staleNote->setText(typhoon_weather_overlay::staleNote(texts));
}

}  // namespace varnek
