/*
 * Keeps one connection at a time and shows its state. connectTo starts initPlayer, which takes
 * down the previous connection, opens the relay or the custom URL in a new player and, on success,
 * makes that player the page's and gives it a video view. Each attempt holds a ticket from
 * m_attempts; its player's callbacks and the code after its wait check that ticket, so a
 * superseded attempt leaves the page's state alone. State is kept in the fields, and buildBody
 * carries it into the widgets after a change.
 */
#include "ui/live/nhk_live_page.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "clock/clock.h"
#include "io/format_error.h"
#include "platform/media/media_player.h"
#include "platform/media/video_view.h"
#include "services/cloud/cloud_error.h"
#include "services/nhk_relay/nhk_relay.h"
#include "state/clock_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/language/view_language.h"
#include "ui/live/nhk_live_layers.h"
#include "ui/live/nhk_live_texts.h"
#include "ui/widgets/dialog_result.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/progress_ring.h"

namespace varnek {

namespace texts = nhk_live_texts;

namespace {

Q_LOGGING_CATEGORY(lcLive, "varnek.live")

constexpr int kLiveSpinnerSize = 40;
// The top bar just holds its content: margins of 8 above and below plus the link button's 40 (icon
// 24, padding 8 on each side) make 56. The bottom bar needs 8 + 56 + 8 = 72 of its 80. Larger
// icons or margins need larger bars.
constexpr int kTopBarHeight = 56;
constexpr int kBottomBarHeight = 80;
constexpr int kPlayIconSize = 40;
constexpr int kMuteIconSize = 32;
constexpr int kSourceIconSize = 24;
constexpr int kBarButtonsGap = 24;
// The relay's address is its only secret: a message that names it shows this instead.
const QString kRelayName = QStringLiteral("local relay");

// The whole address is replaced before the path. The other way round, the address would no longer
// match and its host and port would stay in the message. An empty relay URL stands for a custom
// source, whose messages pass unchanged.
QString withoutRelayAddress(QString message, const QUrl& relay) {
    if (relay.isEmpty()) {
        return message;
    }
    message.replace(relay.toString(), kRelayName);
    message.replace(QString::fromLatin1(relay.toEncoded()), kRelayName);
    // The path alone is the secret part.
    message.replace(relay.path().mid(1), kRelayName);
    return message;
}

QLabel* whiteLabel(const QString& text, int pixels, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

}  // namespace

NhkLivePage::NhkLivePage(ProviderScope& scope, std::unique_ptr<ScreenWakeLock> wakeLock,
                         QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_wakeLock(std::move(wakeLock)),
      m_language(viewLanguage(parent != nullptr ? *parent : *this)) {
    setObjectName(QStringLiteral("nhkLivePage"));
    // paintEvent fills the whole rectangle with black, so Qt need not clear the background first.
    // A paintEvent that left pixels out would show leftovers there.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_spinner = new ProgressRing(m_clock, kLiveSpinnerSize, 3, this);
    m_spinner->setObjectName(QStringLiteral("liveSpinner"));
    m_spinner->setColor(Qt::white);
    m_failure = new LiveFailureOverlay(m_language, this);
    // Retries the source that failed: m_customSource is empty for the feed and otherwise still
    // holds the entered text.
    connect(m_failure, &LiveFailureOverlay::retry, this, [this] { connectTo(m_customSource); });

    m_topBar = new LiveBar(LiveBar::Edge::top, this);
    m_topBar->setObjectName(QStringLiteral("liveTopBar"));
    auto* top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(16, 8, 8, 8);
    top->setSpacing(8);
    top->addWidget(new GlyphView(QStringLiteral("live_tv"), Qt::white, 24, m_topBar));
    QLabel* title =
        whiteLabel(texts::kChannelTitle.in(m_language).toString(), 16, QFont::Bold, m_topBar);
    title->setObjectName(QStringLiteral("channelTitle"));
    top->addWidget(title, 0, Qt::AlignVCenter);
    QLabel* live =
        whiteLabel(texts::kLiveTag.in(m_language).toString(), 11, QFont::ExtraBold, m_topBar);
    live->setObjectName(QStringLiteral("liveTag"));
    // Replaces the sheet set by whiteLabel, which is why the white colour is named again.
    live->setStyleSheet(
        QStringLiteral("color: white; background: #e53935; border-radius: 4px; padding: 1px 6px;"));
    top->addWidget(live, 0, Qt::AlignVCenter);
    top->addStretch(1);
    auto* source = new LiveBarButton(QStringLiteral("link"), kSourceIconSize, m_topBar);
    source->setObjectName(QStringLiteral("changeSource"));
    source->setLabel(texts::kChangeSource.in(m_language).toString());
    connect(source, &QAbstractButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("live source dialog"), editSource()); });
    top->addWidget(source);

    m_bottomBar = new LiveBar(LiveBar::Edge::bottom, this);
    m_bottomBar->setObjectName(QStringLiteral("liveBottomBar"));
    auto* bottom = new QHBoxLayout(m_bottomBar);
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->setSpacing(kBarButtonsGap);
    bottom->addStretch(1);
    // Both bottom buttons start without an icon or label; the first buildBody supplies them.
    m_playButton = new LiveBarButton(QString(), kPlayIconSize, m_bottomBar);
    m_playButton->setObjectName(QStringLiteral("playPause"));
    connect(m_playButton, &QAbstractButton::clicked, this, &NhkLivePage::togglePlay);
    bottom->addWidget(m_playButton);
    m_muteButton = new LiveBarButton(QString(), kMuteIconSize, m_bottomBar);
    m_muteButton->setObjectName(QStringLiteral("mute"));
    connect(m_muteButton, &QAbstractButton::clicked, this, &NhkLivePage::toggleMute);
    bottom->addWidget(m_muteButton);
    bottom->addStretch(1);

    // Not started here: the bars stay up from the beginning until the first tap, and only
    // toggleControls starts the countdown.
    m_hideTimer = m_clock.createTimer();
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer.get(), &ClockTimer::timeout, this, [this] {
        m_barsShown = false;
        buildBody();
    });

    // The new value is ignored in both directions. openRelay checks the policy again, so a source
    // that was switched off ends in the failure overlay with its reason, and one switched on
    // connects. A custom source does not depend on the policy and plays on.
    m_scope.listenSelect(
        cloudProvider, this, [](const CloudState& state) { return state.policy.source(kSource); },
        [this](bool) {
            if (m_customSource.isEmpty()) {
                connectTo(QString());
            }
        });
    // Reduced to whether anyone is signed in, which is what openRelay asks of the account's state.
    m_scope.listenSelect(
        cloudAccountProvider, this,
        [](const std::optional<CloudProfile>& profile) { return profile.has_value(); },
        [this](bool) {
            if (m_customSource.isEmpty()) {
                connectTo(QString());
            }
        });

    enableWakeLock();
    // Comes last because initPlayer runs at once up to its first wait, and the buildBody in it
    // touches all the widgets and the wake of the constructor's work above.
    connectTo(QString());
}

NhkLivePage::~NhkLivePage() {
    // An attempt still under way finds itself stale and lets go of what it made.
    m_attempts.voidAll();
    if (m_relay) {
        m_relay->dispose();
    }
    m_hideTimer->stop();
    // A page closed while a stream is still opening has its player in m_opening, not in m_player.
    for (const std::shared_ptr<MediaPlayer>& player : {m_player, m_opening}) {
        if (player) {
            player->dispose();
        }
    }
    m_wakeLock->disable();
}

// The scheme, the host and the absence of user information are checked on the parsed URL, so a
// bare host name without a scheme is refused, as is any scheme but the two. The exception reaches
// the user through initPlayer's catch and failureDetailOf.
QUrl NhkLivePage::customUrl(const QString& source) {
    const QUrl url(source, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty()) {
        throw FormatError("HTTP(S) URL");
    }
    return QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
}

void NhkLivePage::connectTo(const QString& source) {
    startUnawaited(QStringLiteral("live video"), initPlayer(source));
}

// The source is taken by value: callers pass m_customSource itself, which the first line
// overwrites, and a reference might not outlive the wait. Text of blanks alone trims to empty and
// so means the feed.
QCoro::Task<void> NhkLivePage::initPlayer(QString source) {
    m_customSource = source.trimmed();
    const QString custom = m_customSource;
    // Taken before the old player and relay are disposed, so that anything they still report
    // carries an outdated ticket.
    const RequestTicket ticket = m_attempts.start();
    // The fields are emptied first and the objects disposed further down. Meanwhile the page has
    // no player, and togglePlay and toggleMute do nothing.
    const std::shared_ptr<MediaPlayer> oldPlayer = std::exchange(m_player, nullptr);
    const std::shared_ptr<NhkRelay> oldRelay = std::exchange(m_relay, nullptr);
    const std::shared_ptr<MediaPlayer> oldOpening = std::exchange(m_opening, nullptr);
    m_loading = true;
    m_failed = false;
    m_failureDetail.reset();
    m_buffering = true;
    m_playing = false;
    // The view was built on the old player's sink, so it goes before that player does. The
    // QPointer becomes null by itself, which buildBody and resizeEvent rely on.
    delete m_video;
    buildBody();

    if (oldRelay) {
        oldRelay->dispose();
    }
    for (const std::shared_ptr<MediaPlayer>& old : {oldPlayer, oldOpening}) {
        if (old) {
            old->dispose();
        }
    }

    std::shared_ptr<NhkRelay> relay;
    std::shared_ptr<MediaPlayer> player;
    // Ends what this attempt made. When it has been superseded, the fields belong to the newer
    // attempt, or the page is gone; the ticket is therefore asked before any member is touched.
    // The newer attempt or the destructor has then already disposed of the same relay and player,
    // so dispose must bear a second call.
    const auto release = [this, &relay, &player, ticket] {
        if (relay) {
            if (ticket.current() && m_relay == relay) {
                m_relay.reset();
            }
            relay->dispose();
        }
        if (player) {
            if (ticket.current() && m_opening == player) {
                m_opening.reset();
            }
            player->dispose();
        }
    };
    try {
        QUrl url;
        if (!custom.isEmpty()) {
            url = customUrl(custom);
        } else {
            relay = openRelay();
            // Stored before the wait, like m_opening below, so that closing the page or starting
            // another attempt can end it while the stream is opening.
            m_relay = relay;
            url = relay->uri();
        }
        player = std::make_shared<MediaPlayer>();
        m_opening = player;
        // Connected before open, so that reports made during the opening are heard. The empty URL
        // tells the callbacks that the source is a custom one.
        followPlayer(*player, ticket, relay ? relay->uri() : QUrl());
        // Muting outlives a connection: each new player is silenced again here.
        if (m_muted) {
            player->setVolume(0);
        }
        co_await player->open(url);
        // During the wait the page may have been closed or another source chosen, so nothing of
        // the page is used before this check.
        if (!ticket.current()) {
            release();
            co_return;
        }
    } catch (const std::exception& error) {
        // Also reached without any wait, when customUrl or openRelay throws. A stale attempt
        // leaves the page as it is and only cleans up.
        if (ticket.current()) {
            m_failed = true;
            m_loading = false;
            m_failureDetail = failureDetailOf(error);
            buildBody();
        }
        release();
        co_return;
    }
    m_opening.reset();
    m_player = player;
    // The geometry is set here because resizeEvent reaches the view only at the next resize, and a
    // child added to a visible parent stays hidden until it is shown. buildBody then puts it
    // beneath the other layers.
    m_video = new VideoView(player->videoSink(), this);
    m_video->setGeometry(rect());
    m_video->show();
    m_loading = false;
    buildBody();
}

std::shared_ptr<NhkRelay> NhkLivePage::openRelay() {
    // The policy comes before the account, so a paused source is reported as paused even when
    // nobody is signed in. failureDetailOf asks in the same order and recognises session_expired
    // by this exact text; change both together.
    if (!sourceAllowed()) {
        throw CloudError(QStringLiteral("source_paused"));
    }
    CloudAccount& account = m_scope.read(cloudAccountProvider);
    if (!account.state()->has_value()) {
        throw CloudError(QStringLiteral("session_expired"));
    }
    return NhkRelay::open(m_clock, account.catalogFeed());
}

// Each callback keeps its own copy of the ticket, so late signals of a replaced player fall away.
// relayUri is empty for a custom source.
void NhkLivePage::followPlayer(MediaPlayer& player, const RequestTicket& ticket,
                               const QUrl& relayUri) {
    connect(&player, &MediaPlayer::playingChanged, this, [this, ticket](bool playing) {
        if (ticket.current()) {
            m_playing = playing;
            buildBody();
        }
    });
    connect(&player, &MediaPlayer::bufferingChanged, this, [this, ticket](bool buffering) {
        if (ticket.current()) {
            m_buffering = buffering;
            buildBody();
        }
    });
    // The player outlives every call of its own signal.
    connect(&player, &MediaPlayer::failed, this,
            [this, ticket, relayUri, &player](const QString& message) {
                if (ticket.current()) {
                    onFailed(player, ticket, relayUri, message);
                }
            });
    // The feed's stream has no end of its own: when it ends, the relay or the feed gave up.
    connect(&player, &MediaPlayer::ended, this, [this, ticket, relayUri] {
        // A custom stream may simply come to its end, which is no failure; the page then stays as
        // it is.
        if (!ticket.current() || relayUri.isEmpty()) {
            return;
        }
        m_failed = true;
        m_loading = false;
        m_failureDetail.reset();
        buildBody();
    });
}

void NhkLivePage::onFailed(const MediaPlayer& player, const RequestTicket& ticket,
                           const QUrl& relayUri, const QString& message) {
    // A custom source has no relay and so counts as not ended by the feed.
    const bool feedEnded = m_relay && m_relay->feedEnded();
    const QString shown = feedEnded ? QString() : withoutRelayAddress(message, relayUri);
    // A live picture that broke after it had played comes back by itself: a network hiccup, or
    // the backend giving up on a frame it could not hand over in time on a busy machine, is no
    // reason to leave the page dark until someone presses Retry. Connected again once the
    // player is out of its report; a stream that fails before its first frame shows why.
    if (!feedEnded && player.showedFrames()) {
        qCInfo(lcLive).noquote()
            << QStringLiteral("the live stream broke after playing (%1): connecting again")
                   .arg(shown);
        // Shows the spinner for the moment until the queued call replaces the player. The new
        // connection has a new player, so if that one fails before its first frame, the overlay
        // appears instead of another attempt.
        m_loading = true;
        buildBody();
        QMetaObject::invokeMethod(
            this,
            [this, ticket] {
                // Checked again, because a retry or a change of source may have come in between
                // and must not be undone.
                if (ticket.current()) {
                    connectTo(m_customSource);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // A failure without words is still a failure, never endless buffering. After the feed's
    // own end the player may report the cut stream as an error rather than its end: that is the
    // end, shown without words all the same.
    m_failed = true;
    m_loading = false;
    m_failureDetail = shown.isEmpty() ? std::nullopt : std::optional(shown);
    buildBody();
}

// For a custom source the error's own text is shown. For the feed it never is: a paused source and
// a missing session have their own texts, and any other error gives no detail, leaving the overlay
// with its title alone.
std::optional<QString> NhkLivePage::failureDetailOf(const std::exception& error) const {
    if (!m_customSource.isEmpty()) {
        return QString::fromUtf8(error.what());
    }
    if (!sourceAllowed()) {
        return texts::kPausedDetail.in(m_language).toString();
    }
    const auto* cloud = dynamic_cast<const CloudError*>(&error);
    if (cloud != nullptr && cloud->error == u"session_expired") {
        return texts::kSignInDetail.in(m_language).toString();
    }
    return std::nullopt;
}

bool NhkLivePage::sourceAllowed() const {
    return m_scope.watch(cloudProvider)->policy.source(QString::fromLatin1(kSource));
}

void NhkLivePage::enableWakeLock() {
    // The wake lock logs its own failures; the page plays either way.
    m_wakeLock->enable();
}

// Can be called after any change, as it derives everything from the fields and setShown ignores an
// unchanged state. It needs all the widgets to exist.
void NhkLivePage::buildBody() {
    const bool hasVideo = m_video != nullptr;
    // m_buffering starts out true and may still be true after a failed attempt; the other two
    // conditions keep the spinner from turning without a picture or behind the failure overlay.
    m_spinner->setVisible(m_loading || (m_buffering && hasVideo && !m_failed));
    m_failure->setVisible(m_failed);
    m_failure->setDetail(m_failureDetail);
    m_playButton->setIcon(m_playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                          (m_playing ? texts::kPause : texts::kPlay).in(m_language).toString());
    m_muteButton->setIcon(m_muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up"),
                          (m_muted ? texts::kUnmute : texts::kMute).in(m_language).toString());
    m_topBar->setShown(m_barsShown);
    m_bottomBar->setShown(m_barsShown);
    // The order from bottom to top is picture, spinner, failure overlay, bars. With the bars above
    // the overlay, the source can still be changed after a failure.
    if (hasVideo) {
        m_video->lower();
    }
    m_spinner->raise();
    m_failure->raise();
    m_topBar->raise();
    m_bottomBar->raise();
}

// The first tap hides the bars, as they start out shown; the next shows them for 4 seconds. A tap
// during that time hides them at once and stops the countdown.
void NhkLivePage::toggleControls() {
    m_barsShown = !m_barsShown;
    m_hideTimer->stop();
    if (m_barsShown) {
        m_hideTimer->start(kBarsShownMs);
    }
    buildBody();
}

// Without a player nothing changes, so the icon cannot promise a state that no player has.
void NhkLivePage::toggleMute() {
    if (!m_player) {
        return;
    }
    m_muted = !m_muted;
    m_player->setVolume(m_muted ? 0 : 100);
    buildBody();
}

// m_playing is not set here: it follows the player's playingChanged signal, and the icon changes
// with it.
void NhkLivePage::togglePlay() {
    if (!m_player) {
        return;
    }
    if (m_playing) {
        m_player->pause();
    } else {
        m_player->play();
    }
}

QCoro::Task<void> NhkLivePage::editSource() {
    // The page can be destroyed while the dialog is open, so this pointer is asked first once the
    // wait is over.
    const QPointer<NhkLivePage> self(this);
    const QString title = texts::kChangeSource.in(m_language).toString();
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("liveSourceDialog"));
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);
    // Filled with the current source, which is empty for the feed. Confirming an emptied field
    // goes back to the feed.
    auto* field = new QLineEdit(m_customSource, dialog);
    field->setObjectName(QStringLiteral("sourceField"));
    field->setPlaceholderText(texts::kFieldHint.in(m_language).toString());
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    field->setMinimumWidth(360);
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel =
        buttons->addButton(texts::kCancel.in(m_language).toString(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* confirm =
        buttons->addButton(texts::kConfirm.in(m_language).toString(), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    // The field has no submit action: Enter presses no button.
    for (QPushButton* button : {cancel, confirm}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Read when the dialog answers, before it is deleted.
    auto answer = std::make_shared<QString>();
    connect(dialog, &QDialog::accepted, dialog,
            [field, answer] { *answer = field->text().trimmed(); });
    field->setFocus();
    const int result = co_await dialogResult(dialog);
    // The text comes from answer, since the field may be deleted by now. It was trimmed just as
    // initPlayer trims, so the comparison is exact, and confirming the same source leaves the
    // running connection alone.
    if (!self || result != QDialog::Accepted || *answer == m_customSource) {
        co_return;
    }
    connectTo(*answer);
}

void NhkLivePage::mousePressEvent(QMouseEvent* event) {
    // Taken, so that its release comes here as well.
    event->setAccepted(!m_failed && event->button() == Qt::LeftButton);
}

void NhkLivePage::mouseReleaseEvent(QMouseEvent* event) {
    // While the failure overlay is up, a tap on the page does not toggle the bars.
    if (m_failed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    toggleControls();
}

void NhkLivePage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

void NhkLivePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // There is no view between connections; initPlayer gives a new one its size.
    if (m_video != nullptr) {
        m_video->setGeometry(rect());
    }
    // The layers overlap, so they are placed by hand. A spinner 40 wide on a page of 800 starts at
    // x 380; on a page 600 high the bottom bar starts at y 520.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_failure->setGeometry(rect());
    m_topBar->setGeometry(0, 0, width(), kTopBarHeight);
    m_bottomBar->setGeometry(0, height() - kBottomBarHeight, width(), kBottomBarHeight);
}

}  // namespace varnek
