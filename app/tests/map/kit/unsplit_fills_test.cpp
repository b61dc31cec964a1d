#include <gtest/gtest.h>

#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

#include "map/kit/layers/painter_layer.h"
#include "map/kit/projection/map_camera.h"
#include "map/kit/render/map_renderer.h"
#include "map/kit/render/map_scene.h"
#include "map/kit/render/unsplit_fills.h"
#include "support/differing_pixels.h"
#include "support/fakes/busy_worker_pool.h"

namespace varnek {
namespace {

using testing::differingPixels;

const QSize kRingsView(480, 320);

bool onPoolThread() {
    return QThreadPool::globalInstance()->contains(QThread::currentThread());
}

// As wave rings draw: wide translucent fills and thin anti-aliased strokes,
// whose batches of spans the raster engine splits when it may.
void paintRings(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(QColor(0, 160, 255), 2.0));
        painter.setBrush(QColor(255, 80, 40, 50 + 30 * i));
        painter.drawEllipse(QPointF(200.3 + 17 * i, 150.6), 60.0 + 40.0 * i, 55.0 + 37.0 * i);
    }
}

QImage blank(double ratio) {
    QImage image(kRingsView * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor("#102030"));
    return image;
}

QImage ringsPaintedHere(double ratio) {
    QImage image = blank(ratio);
    QPainter painter(&image);
    paintRings(painter);
    return image;
}

// Calls the function from a thread of Qt's global pool and returns once it returned.
void fromPoolThread(const std::function<void()>& call) {
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        call();
        done.release();
    });
    done.acquire();
}

// The painting is done when the call returns, and its pixels are those the
// calling thread paints itself, whichever thread it ran on: one of the global
// pool's, where the engine fills inline, when one is free or the caller is one;
// the caller itself when none is free, never waiting for the pool's other work.
TEST(UnsplitFillsTest, PaintsWhatTheCallerWouldPaintOnAThreadThatFillsInline) {
    enum class Caller { PoolFree, PoolBusy, PoolThread };
    const struct {
        const char* name;
        Caller caller;
        bool paintedOnPool;
    } cases[] = {
        {"a pool thread free", Caller::PoolFree, true},
        {"every pool thread busy", Caller::PoolBusy, false},
        {"called from a pool thread", Caller::PoolThread, true},
    };
    for (const double ratio : {1.0, 2.0}) {
        const QImage expected = ringsPaintedHere(ratio);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", ratio " << ratio);
            QImage image = blank(ratio);
            QThread* caller = nullptr;
            QThread* painter = nullptr;
            bool painterOnPool = false;
            std::optional<testing::BusyWorkerPool> busy;
            const auto call = [&] {
                caller = QThread::currentThread();
                QPainter imagePainter(&image);
                unsplit_fills::paint([&] {
                    painter = QThread::currentThread();
                    painterOnPool = onPoolThread();
                    // Painted here, the fills are split over the pool and wait for it.
                    if (busy) {
                        busy->release();
                    }
                    paintRings(imagePainter);
                });
            };
            if (c.caller == Caller::PoolBusy) {
                busy.emplace(*QThreadPool::globalInstance());
                call();
                busy.reset();
            } else if (c.caller == Caller::PoolThread) {
                fromPoolThread(call);
            } else {
                call();
            }
            EXPECT_EQ(painterOnPool, c.paintedOnPool);
            EXPECT_EQ(painter == caller, c.caller != Caller::PoolFree);
            EXPECT_EQ(differingPixels(image, expected), 0);
        }
    }
}

TEST(UnsplitFillsTest, TheMapPaintsItsLiveLayersOnAThreadThatFillsInline) {
    MapScene scene;
    std::optional<bool> paintedOnPool;
    scene.setLayers(MapSlot::Quake, {std::make_shared<PainterLayer>(
                                        [&](QPainter& painter, const MapCamera&) {
                                            paintedOnPool = onPoolThread();
                                            paintRings(painter);
                                        })});
    const double ratio = 2.0;
    QImage shown = blank(ratio);
    {
        QPainter painter(&shown);
        MapRenderer renderer(scene);
        renderer.paint(painter, MapCamera({37.5, 137.0}, 6, QSizeF(kRingsView), ratio),
                       MapRenderer::Mode::Sync);
    }
    EXPECT_EQ(paintedOnPool, true);
    QImage expected = blank(ratio);
    {
        QPainter painter(&expected);
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(kRingsView)), scene.background());
        paintRings(painter);
    }
    EXPECT_EQ(differingPixels(shown, expected), 0);
}

}  // namespace
}  // namespace varnek
