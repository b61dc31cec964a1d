// The live video page: its bars over the black screen while the feed's stream is being opened
// (nhk_live_page), over the test film as it plays (nhk_live_page_playing), and its failure
// overlay when the policy pauses the source (nhk_live_page_paused) and when nobody is signed in
// (nhk_live_page_sign_in).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "platform/media/video_view.h"
#include "platform/secrets/memory_secure_store.h"
#include "state/clock_provider.h"
#include "state/cloud_api_provider.h"
#include "state/sources/cloud_providers.h"
#include "ui/live/nhk_live_page.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

// The six seconds of the test film as a transport stream, as the relay carries it.
QByteArray testFilm() {
    QFile file(QStringLiteral(VARNEK_GALLERY_FILM));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Signed in, with feeds that carry no products; the live stream is the bytes given (with none,
// the page is still opening it).
class LiveViewerAccount final : public CloudAccount {
public:
    LiveViewerAccount(ProviderScope& scope, Clock& clock, QByteArray liveMedia)
        : CloudAccount(scope.read(cloudApiProvider), clock, std::make_shared<MemorySecureStore>()),
          m_clock(clock),
          m_liveMedia(std::move(liveMedia)) {
        setState(std::optional(CloudProfile{QStringLiteral("viewer")}));
    }

    std::unique_ptr<CatalogFeed> catalogFeed() override {
        return std::make_unique<ProductFilesFeed>(m_clock.nowMs(), QHash<QString, nlohmann::json>{},
                                                  m_liveMedia);
    }

private:
    Clock& m_clock;
    QByteArray m_liveMedia;
};

enum class LiveCase { opening, playing, paused, signedOut };

// The page with the scope it reads, which goes after it.
class LivePageWithScope : public QWidget {
public:
    LivePageWithScope(Clock& clock, LiveCase shown) {
        m_scope.overrideWith(
            clockProvider, [&clock](ProviderScope&) { return Instance<Clock>::borrowing(clock); });
        if (shown != LiveCase::signedOut) {
            QByteArray film = shown == LiveCase::playing ? testFilm() : QByteArray();
            m_scope.overrideWith(cloudAccountProvider,
                                 [&clock, film = std::move(film)](ProviderScope& scope) {
                                     return std::make_unique<LiveViewerAccount>(scope, clock, film);
                                 });
        }
        CloudPolicy policy;
        if (shown == LiveCase::paused) {
            policy.disabledSources.insert(QString::fromLatin1(NhkLivePage::kSource));
        }
        m_scope.read(cloudProvider).setState(CloudState{policy, true, true, false});
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        m_page = new NhkLivePage(m_scope, makeScreenWakeLock(), this);
        column->addWidget(m_page);
    }
    ~LivePageWithScope() override { delete m_page; }

    // Until the film's first frame is on the page (the player decodes it on its own threads).
    void waitForPicture() {
        constexpr int kCeilingMs = 30'000;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kCeilingMs) {
            const VideoView* video = m_page->findChild<VideoView*>();
            if (video != nullptr && !video->frameSize().isEmpty()) {
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

private:
    ProviderScope m_scope;
    NhkLivePage* m_page;
};

GalleryBuilder livePage(LiveCase shown) {
    return [shown](const GalleryContext& context) {
        auto page = std::make_unique<LivePageWithScope>(context.clock, shown);
        if (shown == LiveCase::playing) {
            page->waitForPicture();
        }
        return page;
    };
}

const GalleryRegistration kOpening{QStringLiteral("nhk_live_page"), QSize(800, 450),
                                   livePage(LiveCase::opening)};
const GalleryRegistration kPlaying{QStringLiteral("nhk_live_page_playing"), QSize(800, 450),
                                   livePage(LiveCase::playing)};
const GalleryRegistration kPaused{QStringLiteral("nhk_live_page_paused"), QSize(800, 450),
                                  livePage(LiveCase::paused)};
const GalleryRegistration kSignedOut{QStringLiteral("nhk_live_page_sign_in"), QSize(800, 450),
                                     livePage(LiveCase::signedOut)};

}  // namespace
}  // namespace varnek::gallery
