/*
 * Turns a constant table of preset hypocentres into the list the chips are made from. The rows
 * hold their texts in all languages; the first call of list() picks one language and stores the
 * result, and later calls return that list whatever language they pass.
 */
#include "ui/drills/drill_presets.h"

namespace varnek {

namespace {

struct PresetRow {
    LocalizedText label;
    LocalizedText place;
    double latitude;
    double longitude;
    double magnitude;
    double depthKm;
};

// The label repeats the magnitude in words, so "M5.0" and 5.0 must be changed together.
constexpr PresetRow kDrillPresetRows[] = {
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

}  // namespace

// Built on the first call and kept until the program ends, so the reference list() returns stays
// valid meanwhile.
DrillPresets& DrillPresets::shared() {
    static DrillPresets presets;
    return presets;
}

const QList<DrillPreset>& DrillPresets::list(TextLanguage current) {
    if (!m_list) {
        QList<DrillPreset> built;
        for (const PresetRow& row : kDrillPresetRows) {
            // Filled by position, so this order must match the fields of DrillPreset.
            built.append({row.label.in(current).toString(), row.place.in(current).toString(),
                          row.latitude, row.longitude, row.magnitude, row.depthKm});
        }
        m_list = std::move(built);
    }
    return *m_list;
}

}  // namespace varnek
