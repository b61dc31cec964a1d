/*
 * Turns one sample telegram into drill state: its XML is read and parsed into effects, which then
 * go to the training state, the drill sound and the report list. Whatever can refuse or fail comes
 * first (category, reading, parsing, the effect the category calls for), so a sample that is
 * turned down has changed no state. Each way out carries a message in the caller's language.
 */
#include "session/jmaxml_sample_run.h"

#include <exception>

#include "services/drills/jmaxml_drill_effects.h"
#include "services/drills/jmaxml_sample_catalog.h"
#include "session/drill_sound.h"
#include "state/clock_provider.h"
#include "state/sources/bulletin_providers.h"
#include "state/training_provider.h"

namespace varnek {

namespace {

constexpr LocalizedText kRunFailed{u"样例载入失败：", u"Failed to load sample: ",
                                   u"サンプル読み込み失敗: ", u"샘플 로드 실패: "};
constexpr LocalizedText kTypeDisabled{
    u"该样例类型已停用，不会注入实时地图或通知",
    u"This sample type is disabled and will not inject into the live map or notifications.",
    u"このサンプル種別は無効化されており、リアルタイム地図や通知には注入されません。",
    u"이 샘플 유형은 비활성화되어 실시간 지도나 알림에 주입되지 않습니다."};
constexpr LocalizedText kNoTsunami{
    u"该海啸样例没有可注入的预报区或观测数据",
    u"This tsunami sample has no forecast areas or observation data to inject.",
    u"この津波サンプルには注入できる予報区や観測データがありません。",
    u"이 쓰나미 샘플에는 주입할 예보 구역이나 관측 데이터가 없습니다."};
constexpr LocalizedText kNoHypocentre{
    u"样例中没有可读的震源", u"no readable hypocentre in the sample",
    u"サンプルに読み取れる震源がありません", u"샘플에 읽을 수 있는 진원이 없습니다"};
constexpr LocalizedText kPlacePrefix{u"演练：", u"Drill: ", u"訓練: ", u"훈련: "};
constexpr LocalizedText kInjectedEarthquake{u"已注入地震演练：", u"Injected earthquake drill: ",
                                            u"地震訓練を注入: ", u"지진 훈련 주입: "};
constexpr LocalizedText kInjectedTsunami{u"已注入海啸演练：", u"Injected tsunami drill: ",
                                         u"津波訓練を注入: ", u"쓰나미 훈련 주입: "};
constexpr LocalizedText kLoadedVolcano{u"已载入火山演练资料：", u"Loaded volcano drill data: ",
                                       u"火山訓練データを読み込み: ", u"화산 훈련 자료 로드: "};

// Prefix and reason are put together in the same language, as in "Failed to load sample: no
// readable hypocentre in the sample".
JmaXmlSampleRunResult refused(LocalizedText reason, TextLanguage language) {
    return {false, kRunFailed.in(language).toString() + reason.in(language).toString()};
}

}  // namespace

QCoro::Task<JmaXmlSampleRunResult> runJmaXmlSample(ProviderScope& scope,
                                                   JmaXmlSampleCatalog& catalog,
                                                   JmaXmlSample sample, TextLanguage language) {
    // Tested ahead of the read, so a disabled type is refused without its XML being loaded.
    if (sample.category == JmaXmlSampleCategory::weather ||
        sample.category == JmaXmlSampleCategory::other) {
        co_return refused(kTypeDisabled, language);
    }
    JmaXmlDrillEffects effects;
    // Covers the read and the parse alone: a std::exception from either becomes the result's
    // message instead of leaving the coroutine.
    try {
        const QString xml = co_await catalog.readXml(sample);
        effects = JmaXmlDrillEffects::parse(sample, xml, scope.read(clockProvider).get());
    } catch (const std::exception& error) {
        co_return JmaXmlSampleRunResult{
            false, kRunFailed.in(language).toString() + QString::fromUtf8(error.what())};
    }
    if (sample.category == JmaXmlSampleCategory::tsunami && !effects.tsunami) {
        co_return refused(kNoTsunami, language);
    }
    // Reported as run only when something went in: an earthquake telegram
    // whose hypocentre does not read would otherwise claim a drill it never started.
    if (sample.category == JmaXmlSampleCategory::earthquake && !effects.earthquake) {
        co_return refused(kNoHypocentre, language);
    }

    // Looked up after the last co_await: nothing suspends from here on, so the reference is not
    // held across a wait.
    TrainingNotifier& training = scope.read(trainingProvider);
    if (effects.earthquake) {
        const EarthquakeDrill& drill = *effects.earthquake;
        training.trigger(kPlacePrefix.in(language).toString() + drill.name, drill.depthKm,
                         drill.latitude, drill.longitude, drill.magnitude, false);
    }
    if (effects.tsunami) {
        training.setJmaXmlTsunamiDrill(*effects.tsunami);
        playDrillSound(scope, *effects.tsunami);
    }
    if (effects.report) {
        JmaXmlReportsNotifier& reports = scope.read(jmaXmlReportsProvider);
        // The new report goes in front of a copy of the present list: report R over [A, B] hands
        // [R, A, B] to setAll.
        QList<JmaXmlReport> next{*effects.report};
        next.append(*reports.state());
        reports.setAll(next);
    }

    // Earthquake is tested before tsunami, so a telegram that yields both is announced as an
    // earthquake drill although both went in.
    LocalizedText done = kLoadedVolcano;
    if (effects.earthquake) {
        done = kInjectedEarthquake;
    } else if (effects.tsunami) {
        done = kInjectedTsunami;
    }
    co_return JmaXmlSampleRunResult{true, done.in(language).toString() + sample.title};
}

}  // namespace varnek
