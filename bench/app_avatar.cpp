#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include "services/account/cloud_avatar_picker.h"

namespace {

using namespace varnek;

QGuiApplication& avatarApplication() {
    static int argc = 1;
    static char name[] = "bench_app_avatar";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// A photo-like 5000 x 5000 JPEG (25,000,000 pixels, the most an avatar may come from): a
// gradient under a pattern of discs, so the decoder has detail to work through.
QString largeJpeg(const QTemporaryDir& folder) {
    QImage image(5000, 5000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 5000, 5000);
    gradient.setColorAt(0, QColor(20, 90, 160));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200));
        painter.drawEllipse(QPoint((i * 977) % 5000, (i * 613) % 5000), 40 + i % 90, 40 + i % 90);
    }
    painter.end();
    const QString path = folder.filePath(QStringLiteral("large.jpg"));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return path;
}

// One avatar from the largest picture it takes, on the calling thread (one worker's share).
void BM_EncodeAvatarFrom5000x5000Jpeg(benchmark::State& state) {
    avatarApplication();
    const QTemporaryDir folder;
    const QString path = largeJpeg(folder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cloud_avatar_picker::encodeAvatar(path));
    }
}
BENCHMARK(BM_EncodeAvatarFrom5000x5000Jpeg)->Unit(benchmark::kMillisecond);

}  // namespace
