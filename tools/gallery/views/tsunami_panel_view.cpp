// The tsunami page with a JMA major tsunami warning whose forecast areas carry grades,
// and the observation report of the same event with 13 tide stations, which inherits
// the warning's coastal grades; and the warning's table alone in its compact and full forms
// (tsunami_table), whose times and heights line up digit under digit.

#include <QHBoxLayout>
#include <QSize>

#include "gallery_registry.h"
#include "hazard/tsunami_table_builder.h"
#include "models/tsunami_alert.h"
#include "ui/tsunami/tsunami_panel.h"
#include "ui/tsunami/tsunami_table_view.h"

namespace varnek::gallery {
namespace {

// Builds a warning and an observation report by hand and registers two gallery views of them. Both
// alerts carry this one event id, and the report's stations name their coast in the same spelling
// as the warning's areas, which is what ties the two together. The panel receives both alerts in
// one list. The table view uses the warning alone: it is turned into a table once, and that table
// is shown in two widgets side by side. Small helpers fill the area and station records and decide
// which field a value belongs in.
const QString kEventId = QStringLiteral("20240101161010");

TsunamiAreaInfo area(const QString& name, const QString& grade, const QString& arrival,
                     const QString& height) {
    TsunamiAreaInfo info;
    info.name = name;
    info.kind = grade;
    info.section = QStringLiteral("Forecast");
    info.grade = grade;
    // A colon marks a clock time: "2024-01-01T16:20:00+09:00" goes to arrivalTime, while "第1波到達"
    // has none and goes to arrivalCondition. Just one of the two is set; an empty string would
    // count as a condition.
    if (arrival.contains(u':')) {
        info.arrivalTime = arrival;
    } else {
        info.arrivalCondition = arrival;
    }
    // Kept as text because a value such as "10m超" (over 10 m) is not a plain number.
    info.maxHeightText = height;
    return info;
}

TsunamiAlert majorWarning() {
    TsunamiAlert alert;
    alert.eventId = kEventId;
    alert.source = QStringLiteral("JMA XML");
    alert.headline = QStringLiteral("大津波警報・津波警報・津波注意報を発表しました");
    alert.headlineText = QStringLiteral(
        "東北地方太平洋沿岸に大津波警報を発表しました。ただちに高台へ避難してください。");
    alert.level = QStringLiteral("大津波警報");
    alert.kind = QStringLiteral("大津波警報");
    alert.infoType = QStringLiteral("発表");
    // The issue time is in UTC while the areas' arrival times are at +09:00: 07:13 UTC is 16:13
    // there, seven minutes before the first arrival at 16:20.
    alert.issueTime = QStringLiteral("2024-01-01T07:13:00.000Z");
    alert.serial = 1;
    alert.hypocenter = QStringLiteral("三陸沖");
    alert.magnitude = QStringLiteral("8.0");
    alert.editorialOffice = QStringLiteral("気象庁本庁");
    // Each entry joins a coast and an English grade word with a middle dot, whereas the areas
    // below carry the Japanese grade names. Six of the seven coasts appear in both lists and their
    // grades have to be kept in step; the eastern Hokkaido coast, with Forecast, is listed only
    // here.
    alert.regions = {QStringLiteral("岩手県·MajorWarning"),
                     QStringLiteral("宮城県·MajorWarning"),
                     QStringLiteral("福島県·Warning"),
                     QStringLiteral("青森県太平洋沿岸·Warning"),
                     QStringLiteral("茨城県·Watch"),
                     QStringLiteral("千葉県九十九里・外房·Watch"),
                     QStringLiteral("北海道太平洋沿岸東部·Forecast")};
    alert.areas = {
        area(QStringLiteral("岩手県"), QStringLiteral("大津波警報"),
             QStringLiteral("2024-01-01T16:20:00+09:00"), QStringLiteral("10m超")),
        area(QStringLiteral("宮城県"), QStringLiteral("大津波警報"), QStringLiteral("第1波到達"),
             QStringLiteral("10m")),
        area(QStringLiteral("福島県"), QStringLiteral("津波警報"),
             QStringLiteral("2024-01-01T16:30:00+09:00"), QStringLiteral("3m")),
        area(QStringLiteral("青森県太平洋沿岸"), QStringLiteral("津波警報"),
             QStringLiteral("2024-01-01T16:40:00+09:00"), QStringLiteral("3m")),
        area(QStringLiteral("茨城県"), QStringLiteral("津波注意報"),
             QStringLiteral("2024-01-01T16:50:00+09:00"), QStringLiteral("1m")),
        area(QStringLiteral("千葉県九十九里・外房"), QStringLiteral("津波注意報"),
             QStringLiteral("ただちに津波来襲と予測"), QStringLiteral("1m")),
    };
    alert.comments = {QStringLiteral("沿岸部や川沿いにいる人は、ただちに高台や避難ビルなど安全な"
                                     "場所へ避難してください。"),
                      QStringLiteral("津波は繰り返し襲ってきます。警報が解除されるまで安全な場所"
                                     "から離れないでください。")};
    return alert;
}

TsunamiStationInfo station(const QString& name, const QString& code, const QString& areaName,
                           const QString& arrival, std::optional<double> metres,
                           const QString& time) {
    TsunamiStationInfo info;
    info.name = name;
    info.code = code;
    info.areaName = areaName;
    info.arrivalTime = arrival;
    // A first-wave direction makes sense only once a wave has arrived, so it stays empty along
    // with the arrival time.
    info.firstWave = arrival.isEmpty() ? QString() : QStringLiteral("押し");
    info.maxHeight = metres;
    info.maxHeightUnit = QStringLiteral("m");
    info.maxHeightTime = time;
    // Without a height the record says that observation is still going on (観測中) instead of showing
    // a number. The test is for a missing value, so a measured 0.0 would count as a height.
    if (!metres) {
        info.maxHeightCondition = QStringLiteral("観測中");
    }
    return info;
}

TsunamiAlert observation() {
    TsunamiAlert alert;
    alert.eventId = kEventId;
    alert.source = QStringLiteral("JMA XML");
    alert.headline = QStringLiteral("津波観測に関する情報");
    alert.headlineText = QStringLiteral("東北地方太平洋沿岸で津波を観測しています。");
    alert.kind = QStringLiteral("津波観測");
    alert.infoType = QStringLiteral("発表");
    alert.issueTime = QStringLiteral("2024-01-01T07:42:00.000Z");
    alert.serial = 3;
    alert.hypocenter = QStringLiteral("三陸沖");
    alert.magnitude = QStringLiteral("8.0");
    alert.editorialOffice = QStringLiteral("気象庁本庁");
    // These names must match the warning's area names character for character. Urakawa, further
    // down, is on a coast the warning does not list, so it has no area of the same name there.
    const QString iwate = QStringLiteral("岩手県");
    const QString miyagi = QStringLiteral("宮城県");
    const QString fukushima = QStringLiteral("福島県");
    const QString aomori = QStringLiteral("青森県太平洋沿岸");
    // Heights run from 0.3 to 4.2 m and are not in order. The last station, 釜石沖, has no arrival,
    // height or time, and so takes both empty-value branches of station().
    alert.stations = {
        station(QStringLiteral("久慈港"), QStringLiteral("21501"), iwate, QStringLiteral("16:24"),
                2.1, QStringLiteral("16:38")),
        station(QStringLiteral("宮古"), QStringLiteral("21601"), iwate, QStringLiteral("16:21"),
                4.2, QStringLiteral("16:35")),
        station(QStringLiteral("釜石"), QStringLiteral("21701"), iwate, QStringLiteral("16:22"),
                3.6, QStringLiteral("16:33")),
        station(QStringLiteral("大船渡"), QStringLiteral("21702"), iwate, QStringLiteral("16:23"),
                3.2, QStringLiteral("16:36")),
        station(QStringLiteral("石巻市鮎川"), QStringLiteral("22201"), miyagi,
                QStringLiteral("16:25"), 2.8, QStringLiteral("16:41")),
        station(QStringLiteral("仙台港"), QStringLiteral("22101"), miyagi, QStringLiteral("16:40"),
                1.6, QStringLiteral("16:58")),
        station(QStringLiteral("相馬"), QStringLiteral("23101"), fukushima, QStringLiteral("16:38"),
                1.9, QStringLiteral("16:52")),
        station(QStringLiteral("いわき市小名浜"), QStringLiteral("23201"), fukushima,
                QStringLiteral("16:45"), 0.9, QStringLiteral("17:02")),
        station(QStringLiteral("八戸港"), QStringLiteral("20301"), aomori, QStringLiteral("16:35"),
                1.2, QStringLiteral("16:50")),
        station(QStringLiteral("むつ市関根浜"), QStringLiteral("20302"), aomori,
                QStringLiteral("16:44"), 0.4, QStringLiteral("16:59")),
        station(QStringLiteral("浦河"), QStringLiteral("10101"),
                QStringLiteral("北海道太平洋沿岸中部"), QStringLiteral("16:52"), 0.3,
                QStringLiteral("17:10")),
        station(QStringLiteral("大洗"), QStringLiteral("24101"), QStringLiteral("茨城県"),
                QStringLiteral("16:58"), 0.6, QStringLiteral("17:15")),
        station(QStringLiteral("釜石沖"), QStringLiteral("21790"), iwate, QString(), std::nullopt,
                QString()),
    };
    // The text repeats the highest value in the list, 4.2 m at Miyako, so a change to that
    // station's height has to be made here too.
    alert.comments = {QStringLiteral("これまでの最大波は宮古で 4.2m を観測しています。")};
    return alert;
}

const GalleryRegistration kTsunamiPanel{
    QStringLiteral("tsunami_panel"), QSize(420, 1600), [](const GalleryContext&) {
        // The alerts hold fixed dates and Japanese texts, so nothing is needed from the gallery's
        // context.
        return std::make_unique<TsunamiPanel>(QList<TsunamiAlert>{majorWarning(), observation()});
    }};

// The widths of the tsunami card's table and of the detail sheet's.
constexpr int kCompactTableWidth = 340;
constexpr int kFullTableWidth = 480;

// The compact table beside the full one.
std::unique_ptr<QWidget> bothTableForms() {
    auto box = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(box.get());
    // Built once and given to both views, so what differs between them comes from the compact flag
    // and the width, not from the data.
    const TsunamiTable table = tsunami_table_builder::buildTsunamiTable(majorWarning());
    auto* compact = new TsunamiTableView(table, true, box.get());
    // The fixed width keeps the row layout from stretching or squeezing the table, and AlignTop
    // lets the two tables start on one line when their heights differ.
    compact->setFixedWidth(kCompactTableWidth);
    row->addWidget(compact, 0, Qt::AlignTop);
    auto* full = new TsunamiTableView(table, false, box.get());
    full->setFixedWidth(kFullTableWidth);
    row->addWidget(full, 0, Qt::AlignTop);
    return box;
}

// The lambda only wraps the call, so the tables are built when the gallery asks for the view, not
// when the registration is constructed.
const GalleryRegistration kTableRegistration{
    QStringLiteral("tsunami_table"), QSize(0, 0),
    [](const GalleryContext&) { return bothTableForms(); }};

}  // namespace
}  // namespace varnek::gallery
