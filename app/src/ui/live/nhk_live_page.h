#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "platform/screen_wake_lock.h"
#include "texts/localized_text.h"
#include "ui/detail/request_counter.h"

namespace varnek {

class Clock;
class ClockTimer;
class LiveBar;
class LiveBarButton;
class LiveFailureOverlay;
class MediaPlayer;
class NhkRelay;
class ProgressRing;
class ProviderScope;
class VideoView;

// Live television over the whole page: by default the feed's NHK stream through a relay on
// the loopback, or a custom http(s) URL the user enters, kept only while the page exists.
// Without the source in the policy or without a signed-in account it says why and connects
// again by itself when either comes back. The display stays awake while the page exists.
class NhkLivePage : public QWidget {
    Q_OBJECT
public:
    // The policy's name of the feed's live stream.
    static constexpr auto kSource = "nhkLive";
    // A tap shows the bars for this long.
    static constexpr qint64 kBarsShownMs = 4'000;

    explicit NhkLivePage(ProviderScope& scope,
                         std::unique_ptr<ScreenWakeLock> wakeLock = makeScreenWakeLock(),
                         QWidget* parent = nullptr);
    ~NhkLivePage() override;

    // The URL a custom source names, written out again: http or https in any case, with a host
    // and without user information. Throws FormatError "HTTP(S) URL" otherwise.
    static QUrl customUrl(const QString& source);

    // What the page shows.
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    const std::optional<QString>& failureDetail() const { return m_failureDetail; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool muted() const { return m_muted; }
    bool barsShown() const { return m_barsShown; }
    const QString& customSource() const { return m_customSource; }
    // The player and relay of the current connection; null between connections.
    MediaPlayer* player() const { return m_player.get(); }
    NhkRelay* relay() const { return m_relay.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectTo(const QString& source);
    QCoro::Task<void> initPlayer(QString source);
    // Feed source: a new relay on a new feed of the signed-in account. Throws when the policy
    // pauses the source, nobody is signed in or the relay cannot listen.
    std::shared_ptr<NhkRelay> openRelay();
    void followPlayer(MediaPlayer& player, const RequestTicket& ticket, const QUrl& relayUri);
    void onFailed(const MediaPlayer& player, const RequestTicket& ticket, const QUrl& relayUri,
                  const QString& message);
    std::optional<QString> failureDetailOf(const std::exception& error) const;
    bool sourceAllowed() const;
    void enableWakeLock();
    void buildBody();
    void toggleControls();
    void toggleMute();
    void togglePlay();
    QCoro::Task<void> editSource();

    ProviderScope& m_scope;
    Clock& m_clock;
    std::unique_ptr<ScreenWakeLock> m_wakeLock;
    TextLanguage m_language;
    RequestCounter m_attempts{this};

    QString m_customSource;
    std::shared_ptr<MediaPlayer> m_player;
    // The player of the attempt under way, until it becomes the page's: closing ends it too.
    std::shared_ptr<MediaPlayer> m_opening;
    std::shared_ptr<NhkRelay> m_relay;
    bool m_loading = true;
    bool m_failed = false;
    std::optional<QString> m_failureDetail;
    bool m_playing = false;
    bool m_muted = false;
    bool m_buffering = true;
    bool m_barsShown = true;
    std::unique_ptr<ClockTimer> m_hideTimer;

    QPointer<VideoView> m_video;
    ProgressRing* m_spinner;
    LiveFailureOverlay* m_failure;
    LiveBar* m_topBar;
    LiveBar* m_bottomBar;
    LiveBarButton* m_playButton;
    LiveBarButton* m_muteButton;
};

}  // namespace varnek
