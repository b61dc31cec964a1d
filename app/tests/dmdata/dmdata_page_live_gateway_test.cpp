#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "dmdata_fixture.h"
#include "services/dmdata/dmdata_live_gateway.h"
#include "state/sources/dmdata_controller.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "ui/dmdata/dmdata_settings_page.h"

namespace varnek::testing {
namespace {

using namespace Qt::StringLiterals;

nlohmann::json standinContract(const char* classification, const char* planName) {
    return {{"id", 1},
            {"planId", 1},
            {"planName", planName},
            {"classification", classification},
            {"price", {{"day", 0}, {"month", 0}}},
            {"start", "2024-01-01T00:00:00+09:00"},
            {"isValid", true},
            {"connectionCounts", 1}};
}

// The page over the production gateway, bound with a key the DMDATA stand-in knows.
class DmdataPageOverLiveGateway : public DmdataFixture {
protected:
    DmdataPageOverLiveGateway() {
        standin.addApiKey(u"dm-standin-key"_s);
        standin.contracts = {standinContract("eew.forecast", "緊急地震速報（予報）"),
                             standinContract("telegram.earthquake", "地震・津波関連")};
        // The gateway is switched on while still unbound, so the later binding leads straight to a
        // contract check and a connection.
        await(controller.applySettings(true, true, true, true));
        // This lives until the constructor ends, so the page is built while it is in place.
        const InterfaceLanguage chinese(u"zh"_s);
        Settings settings;
        settings.dmdataEnabled = true;
        page = std::make_unique<DmdataSettingsPage>(
            DmdataPageServices{.controller = controller, .clock = clock, .openUrl = {}}, settings,
            [](const Settings&) {}, [] {}, [] {});
        page->resize(480, 1400);
        page->show();
    }
    // The page refers to the controller and the clock, so it is destroyed before them.
    ~DmdataPageOverLiveGateway() override { page.reset(); }

    template <typename T = QWidget>
    T* child(const char* name) const {
        return page->findChild<T*>(QString::fromLatin1(name));
    }
    void press(const char* name) const { child<QAbstractButton>(name)->click(); }
    QString shown(const char* name) const { return child<QLabel>(name)->text(); }
    // A press must make the page busy before click returns, otherwise this wait would end at once.
    bool settled() const {
        return QTest::qWaitFor([this] { return !page->isBusy(); }, testing::kEventuallyMs);
    }

    DmdataController controller{
        [this](DmdataGateway::FeedCallback onFeed, DmdataGateway::StatusCallback onStatus) {
            return std::make_unique<DmdataLiveGateway>(
                clock, DmdataHosts{standin.authBase(), standin.apiBase(), standin.clientTrust()},
                DmdataCredentialStore(secrets, dataDir.filePath(u"page.json"_s)), std::move(onFeed),
                std::move(onStatus));
        }};
    std::unique_ptr<DmdataSettingsPage> page;
};

TEST_F(DmdataPageOverLiveGateway, TheStandinKeyBindsAndTestConnectionListsItsContracts) {
    child<QLineEdit>("apiKey")->setText(u"dm-standin-key"_s);
    press("bindApiKey");
    ASSERT_TRUE(settled());
    EXPECT_EQ(page->message(), u"已绑定。正在核对契约…"_s);
    EXPECT_TRUE(child<QLineEdit>("apiKey")->text().isEmpty());
    EXPECT_EQ(shown("account"), u"账号：API Key ····-key"_s);
    // Waiting for the connection lets the gateway finish its own contract check first, so the
    // count at the end is exact.
    ASSERT_TRUE(testing::eventually([this] { return controller.arbiter().connected; }));

    press("verify");
    ASSERT_TRUE(settled());
    EXPECT_FALSE(page->messageIsError());
    // Two contracts give three kinds, as telegram.earthquake covers both earthquake and tsunami
    // information.
    EXPECT_EQ(page->message(), u"契约有效：地震预警 · 地震情报 · 海啸情报"_s);
    QStringList lines;
    for (QLabel* line : child("contractLines")->findChildren<QLabel*>(u"contract"_s)) {
        lines.append(line->text());
    }
    EXPECT_EQ(lines, (QStringList{u"· 緊急地震速報（予報）（eew.forecast）"_s,
                                  u"· 地震・津波関連（telegram.earthquake）"_s}));
    // Socket starts are in the same list, so only contract requests are counted; a third would
    // mean that a check ran twice.
    qsizetype contractReads = 0;
    for (const HttpRequest& request : standin.apiRequests()) {
        contractReads += request.target.startsWith("/v2/contract") ? 1 : 0;
    }
    EXPECT_EQ(contractReads, 2) << "the client's own check, then the page's";
}

}  // namespace
}  // namespace varnek::testing
