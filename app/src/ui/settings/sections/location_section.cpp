/*
 * Lays out the location part of a settings page: the place name, the coordinates side by side, a
 * button for picking on the map and the auto zoom switch. The three fields are made by the caller;
 * this code gives them labels and a place but neither reads nor writes their values. The button
 * only calls pick, so bringing the chosen point into the fields is left to others.
 */
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/settings/sections/settings_sections.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/view_theme.h"

namespace varnek::settings_sections {
namespace {

constexpr LocalizedText kLocationTitle{u"所在地", u"Location", u"所在地", u"위치"};
constexpr LocalizedText kPlaceNameLabel{u"地名", u"Place name", u"地名", u"지명"};
constexpr LocalizedText kPlaceNameHint{u"例：北京市", u"e.g. Beijing", u"例：北京市",
                                       u"예: 베이징"};
constexpr LocalizedText kLatitudeLabel{u"纬度", u"Latitude", u"緯度", u"위도"};
constexpr LocalizedText kLongitudeLabel{u"经度", u"Longitude", u"経度", u"경도"};
constexpr LocalizedText kPickOnMap{u"在地图上标点", u"Pick on map", u"地図で選択",
                                   u"지도에서 선택"};
constexpr LocalizedText kPickCaption{
    u"点一下地图就填好经纬度，并按最近的城市补一个地名（填完自动回到这里）。",
    u"Tap the map to fill in coordinates and auto-complete a place name from the nearest city "
    u"(returns here when done).",
    u"地図をタップすると座標が入力され、最寄りの都市から地名が自動補完されます（終わるとここに"
    u"戻ります）。",
    u"지도를 눌러 좌표를 채우고 가장 가까운 도시로 지명을 자동 완성합니다(끝나면 여기로 "
    u"돌아옵니다)."};
constexpr LocalizedText kAutoZoomTitle{u"自动缩放", u"Auto zoom", u"自動ズーム", u"자동 확대"};
constexpr LocalizedText kAutoZoomSubtitle{u"新事件时自动聚焦", u"Auto-focus on new events",
                                          u"新しいイベントで自動フォーカス",
                                          u"새 이벤트 시 자동 초점"};

}  // namespace

void addLocation(SettingsPageBuilder& page, const LocationFields& fields,
                 std::function<void()> pick) {
    page.header(page.text(kLocationTitle));
    QWidget* parent = page.page();
    fields.name->setLabel(page.text(kPlaceNameLabel));
    fields.name->edit()->setPlaceholderText(page.text(kPlaceNameHint));
    fields.lat->setLabel(page.text(kLatitudeLabel));
    fields.lon->setLabel(page.text(kLongitudeLabel));
    for (WizardField* field : {fields.name, fields.lat, fields.lon}) {
        // setParent hides a widget, even one that was visible before, so each field has to be
        // shown again explicitly.
        field->setParent(parent);
        field->show();
    }
    page.add(fields.name);
    auto* pair = new QWidget(parent);
    pair->setObjectName(QStringLiteral("coordinates"));
    auto* grid = new QGridLayout(pair);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    // Adding the fields to the grid makes them children of pair. Aligned to the top, they still
    // start on one line when one becomes taller than the other.
    grid->addWidget(fields.lat, 0, 0, Qt::AlignTop);
    grid->addWidget(fields.lon, 0, 1, Qt::AlignTop);
    // Equal stretch gives both coordinates the same share of the width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    page.add(pair);

    QPushButton* button =
        makeWizardButton(WizardButtonKind::outlined, page.text(kPickOnMap), parent);
    button->setObjectName(QStringLiteral("pickLocation"));
    button->setIcon(material_icons::icon(u"location_on", 18, viewTheme(*parent)->colors.primary));
    // Without a pick callback the button stays visible but disabled. This test has to come before
    // the move below, which leaves pick in an unspecified state.
    button->setEnabled(static_cast<bool>(pick));
    // An empty std::function throws when called, so it is not connected at all.
    if (pick) {
        QObject::connect(button, &QPushButton::clicked, button, std::move(pick));
    }
    page.add(button);
    page.note(page.text(kPickCaption));
    // switchRow returns the row it made, which lets the subtitle be set on it and turns it into
    // the taller, two-line form.
    page.switchRow(QStringLiteral("autoZoom"), page.text(kAutoZoomTitle), &Settings::autoZoom)
        ->setSubtitle(page.text(kAutoZoomSubtitle));
}

}  // namespace varnek::settings_sections
