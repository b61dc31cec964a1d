// The notification centre with the (always empty) history and 20 JMA bulletins, of
// which the page lists the first 12.

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include "gallery_registry.h"
#include "products/jma/jma_xml_report.h"
#include "reactive/provider_scope.h"
#include "state/sources/bulletin_providers.h"
#include "ui/notifications/notification_center_page.h"

namespace varnek::gallery {
namespace {

// Fills the notification centre with a fixed list of bulletins and registers it as a gallery view.
// The loop index alone decides time, kind, place and numbers, so each run gives the same list: n =
// 3, 10 and 17 are volcano bulletins, n = 5, 12 and 19 weather ones, the rest earthquakes. The
// registered factory puts the list into a provider scope before it builds the page on that scope.
QList<JmaXmlReport> sampleReports() {
    const QStringList places{QStringLiteral("石川県能登地方"), QStringLiteral("能登半島沖"),
                             QStringLiteral("新潟県上越地方"), QStringLiteral("富山県東部")};
    QList<JmaXmlReport> reports;
    for (int n = 0; n < 20; ++n) {
        JmaXmlReport report;
        // Two minutes earlier per step, from 16:59 for n = 0 down to 16:21 for n = 19, so the list
        // runs newest first. With more than 30 reports the minute would turn negative.
        const int minute = 59 - n * 2;
        report.reportTime =
            QStringLiteral("2024-01-01T16:%1:00+09:00").arg(minute, 2, 10, QLatin1Char('0'));
        if (n % 7 == 3) {
            report.category = JmaXmlReportCategory::volcano;
            report.title = QStringLiteral("噴火警報・予報（白山）");
            report.infoType = QStringLiteral("発表");
            report.headline = QStringLiteral("白山に噴火警報（火口周辺）を発表しました。");
        } else if (n % 7 == 5) {
            report.category = JmaXmlReportCategory::weather;
            report.title = QStringLiteral("気象警報・注意報（石川県）");
            report.infoType = QStringLiteral("発表");
        } else {
            report.title =
                n % 2 == 0 ? QStringLiteral("震源・震度に関する情報") : QStringLiteral("震度速報");
            report.infoType = n == 0 ? QStringLiteral("訂正") : QStringLiteral("発表");
            report.headline = QStringLiteral("%1で震度5弱以上の揺れを観測しました。")
                                  .arg(places.at(n % places.size()));
            // Serial and place share a remainder, as there are four places: n = 6 gives serial 2
            // and the third place.
            report.serial = n % 4;
            report.facts = {QStringLiteral("M5.%1").arg(n % 10), QStringLiteral("深さ 10km")};
            report.areas = {places.at(n % places.size()), QStringLiteral("石川県加賀")};
        }
        report.comments = {QStringLiteral("この地震による津波の心配はありません。")};
        reports.append(report);
    }
    return reports;
}

const GalleryRegistration kNotificationCenter{
    QStringLiteral("notification_center"), QSize(520, 1100), [](const GalleryContext&) {
        auto holder = std::make_unique<QWidget>();
        auto* scope = new ProviderScope(holder.get());
        scope->read(jmaXmlReportsProvider).setAll(sampleReports());
        auto* layout = new QVBoxLayout(holder.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The close callback keeps a plain pointer, because the unique_ptr itself is handed to the
        // caller; the widget's address stays the same when ownership moves.
        QWidget* window = holder.get();
        layout->addWidget(new NotificationCenterPage(*scope, [window] { window->close(); }));
        return holder;
    }};

}  // namespace
}  // namespace varnek::gallery
