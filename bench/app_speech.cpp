#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>

#include "clock/clock.h"
#include "services/tts/tts_messages.h"
#include "services/tts/tts_service.h"

namespace {

using namespace varnek;

// A bulletin of 50 forecast areas over the three grades, half of them with a height.
QList<TsunamiAlert> fiftyAreaBulletin() {
    static const char16_t* const kGrades[] = {u"大津波警報", u"津波警報", u"津波注意報"};
    TsunamiAlert alert;
    for (int i = 0; i < 50; ++i) {
        TsunamiAreaInfo area;
        area.name =
            i % 2 == 0 ? QStringLiteral("岩手県") + QString::number(i) : QStringLiteral("宮城県");
        area.section = QStringLiteral("Forecast");
        area.grade = QString::fromUtf16(kGrades[i % 3]);
        if (i % 2 == 0) {
            area.maxHeight = 0.5 + i;
            area.maxHeightUnit = QStringLiteral("m");
        }
        alert.areas.append(area);
    }
    return {alert};
}

void BM_TsunamiBulletinText(benchmark::State& state) {
    const QList<TsunamiAlert> alerts = fiftyAreaBulletin();
    const auto language = static_cast<TtsLanguage>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(TtsMessages::tsunamiBulletin(language, alerts));
    }
}
BENCHMARK(BM_TsunamiBulletinText)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// An engine that is done with every text at once, so the worker keeps draining its queue.
class InstantEngine final : public SpeechEngine {
public:
    bool available() const override { return true; }
    QString failure() const override { return {}; }
    QList<SpeechVoice> voices() const override { return {{"Mei", "zh-CN"}}; }
    void speak(const SpeechRequest&, bool) override {
        QMetaObject::invokeMethod(this, &SpeechEngine::finished, Qt::QueuedConnection);
    }
    void purge() override {}
};

// What the UI thread pays for one announcement: clamping, markup and the copy to the worker.
void BM_SpeakOnTheUiThread(benchmark::State& state) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    TtsService service(Clock::system(), [] { return std::make_unique<InstantEngine>(); });
    service.setSettings({.enabled = true, .rate = 1.2, .volume = 0.8});
    service.init();
    QElapsedTimer waited;
    waited.start();
    while (service.voices().isEmpty() && waited.elapsed() < 5'000) {
        QCoreApplication::processEvents();
    }
    const QString text = TtsMessages::tsunamiBulletin(TtsLanguage::zh, fiftyAreaBulletin());
    for (auto _ : state) {
        service.speak(text);
    }
    state.SetLabel(QStringLiteral("%1 characters").arg(text.size()).toStdString());
    service.dispose();
}
BENCHMARK(BM_SpeakOnTheUiThread);

}  // namespace
