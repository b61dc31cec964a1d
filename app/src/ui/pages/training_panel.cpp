/*
 * Lays out an explanation, a two-column grid of presets and a trigger button, and turns each click
 * into a drill. All the buttons end in trigger(), which passes the hypocentre to the training
 * notifier and then runs the callback. The texts are resolved once in the constructor, and the
 * place name sent with a drill is in that same language.
 */
#include "ui/pages/training_panel.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "state/training_provider.h"
#include "texts/localized_text.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/view_language.h"

namespace varnek {

namespace {

constexpr LocalizedText kExplanation{
    u"注入的预警会走完整链路：预警条、音效、自动聚焦、震波圈、行政区震度；来源标记为「演练」，"
    u"不影响真实数据。",
    u"Injected warnings go through the full pipeline: warning bar, sounds, auto-focus, wave "
    u"rings,Administrative intensity; source marked as \"drill\" and does not affect real data.",
    u"注入された警報は完全な経路を通ります：警報バー・効果音・自動フォーカス・震波リング・行政区震"
    u"度。ソースは「訓練」と表示され、実データには影響しません。",
    u"주입된 경보는 전체 경로를 거칩니다: 경보 바·효과음·자동 초점·지진파 링·행정구역 진도. "
    u"출처는 \"훈련\"으로 표시되며 실제 데이터에 영향 없음"};
constexpr LocalizedText kPresets{u"一键预设", u"One-tap presets", u"ワンタッププリセット",
                                 u"원터치 프리셋"};
constexpr LocalizedText kTrigger{u"触发预警", u"Trigger warning", u"警報を発動", u"경보 발동"};
// Together with the default numbers below, this gives the same drill as the M7.5 preset (38.3,
// 142.4, depth 20). The two are separate copies: a change to one leaves the other as it was.
constexpr LocalizedText kDefaultPlace{u"演练：宫城县冲", u"Drill: Off Miyagi Prefecture",
                                      u"訓練: 宮城県沖", u"훈련: 미야기현 앞바다"};

// The table fills these fields by position. The four numbers share a type, so reordering them here
// would swap values without an error.
struct Preset {
    LocalizedText label;
    LocalizedText place;
    double latitude;
    double longitude;
    double magnitude;
    double depth;
};

// A row's position decides its button's grid cell and object name, so a row inserted in the middle
// renames the buttons after it.
constexpr Preset kPresetTable[] = {
    {{u"内陆浅源 M5.0", u"Inland shallow M5.0", u"内陸浅発 M5.0", u"내륙 천발 M5.0"},
     {u"演练：四川雅安", u"Drill: Ya'an, Sichuan", u"訓練: 四川雅安", u"훈련: 쓰촨 야안"},
     30.02,
     103.02,
     5.0,
     10},
    {{u"直下型 M6.5", u"Directly-beneath M6.5", u"直下型 M6.5", u"직하형 M6.5"},
     {u"演练：东京湾北部", u"Drill: North Tokyo Bay", u"訓練: 東京湾北部", u"훈련: 도쿄만 북부"},
     35.7,
     139.8,
     6.5,
     60},
    {{u"海沟型 M7.5", u"Trench-type M7.5", u"海溝型 M7.5", u"해구형 M7.5"},
     {u"演练：宫城县冲", u"Drill: Off Miyagi Prefecture", u"訓練: 宮城県沖",
      u"훈련: 미야기현 앞바다"},
     38.3,
     142.4,
     7.5,
     20},
    {{u"台湾 M6.0", u"Taiwan M6.0", u"台湾 M6.0", u"대만 M6.0"},
     {u"演练：花莲县近海", u"Drill: Off Hualien County", u"訓練: 花蓮県沖", u"훈련: 화롄현 근해"},
     24.1,
     121.8,
     6.0,
     20},
};

// The hypocentre of the trigger button: the panel's initial custom fields.
constexpr double kDefaultLatitude = 38.30;
constexpr double kDefaultLongitude = 142.40;
constexpr double kDefaultMagnitude = 7.5;
constexpr double kDefaultDepth = 20;

}  // namespace

TrainingPanel::TrainingPanel(ProviderScope& scope, std::function<void()> onDrillStarted,
                             QWidget* parent)
    : QWidget(parent), m_scope(scope), m_onDrillStarted(std::move(onDrillStarted)) {
    setObjectName(QStringLiteral("trainingPanel"));
    const TextLanguage language = viewLanguage(*this);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(new ClampedText(kExplanation.in(language).toString(), TextRole::bodySmall,
                                      ClampedText::Ink::muted, ClampedText::kUnlimited, this));
    auto* presetsTitle = new ClampedText(kPresets.in(language).toString(), TextRole::titleSmall,
                                         ClampedText::Ink::normal, 1, this);
    column->addWidget(presetsTitle);
    auto* presets = new QGridLayout;
    int index = 0;
    for (const Preset& preset : kPresetTable) {
        auto* button = new QPushButton(preset.label.in(language).toString(), this);
        button->setObjectName(QStringLiteral("preset%1").arg(index));
        const QString place = preset.place.in(language).toString();
        // The reference to the preset stays valid because the table lives as long as the program;
        // the place is a local string and has to be copied.
        connect(button, &QPushButton::clicked, this, [this, place, &preset] {
            trigger(place, preset.latitude, preset.longitude, preset.magnitude, preset.depth);
        });
        // Fills row by row: index 2, the third preset, lands in row 1, column 0.
        presets->addWidget(button, index / 2, index % 2);
        ++index;
    }
    column->addLayout(presets);
    // Takes the spare height, which keeps the trigger button at the bottom.
    column->addStretch(1);
    auto* triggerButton = new QPushButton(kTrigger.in(language).toString(), this);
    triggerButton->setObjectName(QStringLiteral("trigger"));
    triggerButton->setDefault(true);
    const QString place = kDefaultPlace.in(language).toString();
    connect(triggerButton, &QPushButton::clicked, this, [this, place] {
        trigger(place, kDefaultLatitude, kDefaultLongitude, kDefaultMagnitude, kDefaultDepth);
    });
    column->addWidget(triggerButton);
}

void TrainingPanel::trigger(const QString& place, double latitude, double longitude,
                            double magnitude, double depth) {
    TrainingNotifier& drills = m_scope.read(trainingProvider);
    // The notifier takes the depth right after the place, unlike this method, and a swap of the
    // numbers would still compile. The panel has no control for plum, so it is taken from the
    // notifier's current state.
    drills.trigger(place, depth, latitude, longitude, magnitude, drills.state()->plum);
    // The callback may be empty, and calling an empty std::function throws.
    if (m_onDrillStarted) {
        m_onDrillStarted();
    }
}

}  // namespace varnek
