/*
 * Checks the full page of the local station and its two charts. The fixture opens the page on a
 * fake server, a virtual clock, a switch and a back callback; tests change the fake, emit its
 * signal and read the widgets by object name. The language comes from a scoped InterfaceLanguage
 * or, once the page has a parent, from the localizations provided on that tree. The chart tests
 * need no page: they give a snapshot to a chart and check its labels, the points of its traces or
 * the pixels it paints.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "l10n/app_localizations_delegate.h"
#include "support/fakes/home_fakes.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"
#include "theme/app_theme.h"
#include "theme/jma_palette.h"
#include "ui/local_station/local_station_charts.h"
#include "ui/local_station/local_station_page.h"
#include "ui/shindo/shindo_block.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"

using namespace Qt::StringLiterals;

namespace varnek {
namespace {

const QString kUrl = u"https://192.168.1.20:8787/s/0a1b2c3d4e5f"_s;

// The page's own texts in one language.
struct PageTexts {
    const char* code;
    QString title;
    QString notRunning;
    QString runningTwo;
    QString starting;
    QString copy;
    QString live;
    QString waiting;
    QString lastStep;
    QString waitingGps;
    QString threeSecondsAgo;
    QString serverSwitch;
};

// One row for each language. The values are matched to the fields of PageTexts by position, so a
// new field has to be added at the same place in each row.
const PageTexts kLanguages[] = {
    {"zh", u"本地测站"_s, u"局域网服务未启动"_s, u"局域网服务运行中 · 2 个已连接"_s, u"正在启动…"_s,
     u"复制地址"_s, u"实时"_s, u"等待数据"_s,
     u"4. 保持页面在前台，采集结果会每秒并入正常测站图层。"_s, u"等待 GPS"_s, u"3s 前"_s,
     u"启用局域网测站"_s},
    {"en", u"Local stations"_s, u"LAN service not running"_s,
     u"LAN service running · 2 connected"_s, u"Starting…"_s, u"Copy address"_s, u"Live"_s,
     u"Waiting for data"_s,
     u"4. Keep this page in the foreground; samples are merged into the normal station layer "
     u"every second."_s,
     u"Waiting for GPS"_s, u"3s ago"_s, u"Enable LAN station"_s},
    {"ja", u"ローカル観測点"_s, u"LAN サービスは停止中"_s, u"LAN サービス稼働中 · 2 接続"_s,
     u"起動中…"_s, u"アドレスをコピー"_s, u"リアルタイム"_s, u"データ待機"_s,
     u"4. この画面を前面に保つと、収集結果が毎秒通常の観測点レイヤーに反映されます。"_s,
     u"GPS 待機"_s, u"3秒前"_s, u"LAN 観測点を有効にする"_s},
    {"ko", u"로컬 관측소"_s, u"LAN 서비스 미실행"_s, u"LAN 서비스 실행 중 · 2개 연결"_s,
     u"시작 중…"_s, u"주소 복사"_s, u"실시간"_s, u"데이터 대기"_s,
     u"4. 이 화면을 전면에 두면 수집 결과가 매초 일반 관측소 레이어에 반영됩니다."_s, u"GPS 대기"_s,
     u"3초 전"_s, u"LAN 관측소 사용"_s},
};

class LocalStationPageTest : public ::testing::Test {
protected:
    // Replaces the page of an earlier call, so widgets found in the old one must not be used
    // afterwards. Set switchedOn before the call, as it is read here. The switch callback only
    // records what was asked; it does not answer with setServerEnabled.
    LocalStationPage& open(int width = 1'000) {
        page = std::make_unique<LocalStationPage>(
            server, clock,
            LocalStationSwitch{.enabled = switchedOn,
                               .setEnabled = [this](bool enabled) { switches << enabled; }},
            [this] { ++backs; });
        page->resize(width, 1'600);
        page->show();
        return *page;
    }
    // One signal covers the snapshot and whatever else the test has set on the fake before, such
    // as the address, the client count or the error.
    void publish(const LocalStationSnapshot& snapshot) {
        server.snapshotValue = snapshot;
        Q_EMIT server.changed();
    }
    // A missing label is reported by its name. This is EXPECT because gtest's ASSERT macros need a
    // function that returns void.
    QLabel* label(const QString& name) const {
        QLabel* found = page->findChild<QLabel*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QString text(const QString& name) const { return label(name)->text(); }
    // Looked up again for each call instead of being kept, because a change of language rebuilds
    // the card and its widgets.
    QPushButton* copyButton() const { return page->findChild<QPushButton*>(u"copyAddress"_s); }
    QCheckBox* serverSwitch() const {
        return page->findChild<QCheckBox*>(u"localStationEnabled"_s);
    }
    const ShindoBlock::Look& tile() const {
        return page->findChild<ShindoBlock*>(u"intensityTile"_s)->look();
    }
    // Rounded to whole milliseconds, so that 3.2 s is 3'200 ms whatever the multiplication does to
    // the last binary digits.
    QDateTime secondsAgo(double seconds) const {
        return QDateTime::fromMSecsSinceEpoch(clock.nowMs() - std::llround(seconds * 1000),
                                              Qt::UTC);
    }

    testing::VirtualClock clock;
    testing::RecordingLocalStationServer server{std::make_shared<QStringList>()};
    // Declared after the clock and the server it is given, so that it is destroyed before them.
    std::unique_ptr<LocalStationPage> page;
    bool switchedOn = true;
    // The values asked for through the switch, in order; an unwanted request shows as an extra
    // entry.
    QList<bool> switches;
    int backs = 0;
};

TEST_F(LocalStationPageTest, ShowsTheServerAndTheStationInEveryLanguage) {
    for (const PageTexts& texts : kLanguages) {
        SCOPED_TRACE(texts.code);
        const testing::InterfaceLanguage language{QString::fromLatin1(texts.code)};
        // The fake server is shared by all rounds of the loop, so the error, the clients and the
        // snapshot left by the round before are cleared before the next page opens.
        server.stop();
        server.urlValue.clear();
        server.errorValue.reset();
        server.clientsValue = 0;
        server.snapshotValue = {};
        open();
        EXPECT_EQ(page->findChild<ClampedText*>(u"pageTitle"_s)->text(), texts.title);
        EXPECT_EQ(serverSwitch()->text(), texts.serverSwitch);
        EXPECT_TRUE(serverSwitch()->isChecked());

        // Stopped, and starting: no address yet, nothing to copy.
        EXPECT_EQ(text(u"serverStatus"_s), texts.notRunning);
        EXPECT_EQ(page->findChild<GlyphView*>(u"serverIcon"_s)->glyph(), u"wifi_off"_s);
        EXPECT_EQ(text(u"serverUrl"_s), texts.starting);
        EXPECT_FALSE(label(u"serverError"_s)->isVisible());
        EXPECT_EQ(copyButton()->text(), texts.copy);
        EXPECT_FALSE(copyButton()->isEnabled());

        // Running with two phones.
        server.start();
        server.urlValue = kUrl;
        server.clientsValue = 2;
        // 3.2 s is within the five seconds of a live station, and its age reads as 3 whole
        // seconds.
        publish({.lastPacketAt = secondsAgo(3.2)});
        EXPECT_EQ(text(u"serverStatus"_s), texts.runningTwo);
        EXPECT_EQ(page->findChild<GlyphView*>(u"serverIcon"_s)->glyph(), u"wifi_tethering"_s);
        EXPECT_EQ(text(u"serverUrl"_s), kUrl);
        EXPECT_TRUE(copyButton()->isEnabled());
        EXPECT_EQ(text(u"liveBadge"_s), texts.live);
        EXPECT_EQ(text(u"reading:recent"_s), texts.threeSecondsAgo);
        EXPECT_EQ(text(u"reading:location"_s), texts.waitingGps);

        // Failed: every port taken.
        server.stop();
        server.urlValue.clear();
        server.errorValue = u"端口 8787–8796 均被占用"_s;
        clock.advance(2'000);
        // The same snapshot again: its age is judged at the signal, which now makes it 3.2 + 2.0 =
        // 5.2 s, over the limit.
        publish(server.snapshotValue);
        EXPECT_EQ(text(u"serverStatus"_s), texts.notRunning);
        // The switch is still on and there is no address, so this line stays as it was; the
        // failure shows only in the error label.
        EXPECT_EQ(text(u"serverUrl"_s), texts.starting);
        EXPECT_TRUE(label(u"serverError"_s)->isVisible());
        EXPECT_EQ(text(u"serverError"_s), u"端口 8787–8796 均被占用"_s);
        EXPECT_FALSE(copyButton()->isEnabled());
        EXPECT_EQ(text(u"liveBadge"_s), texts.waiting) << "5.2 s since the last packet";

        // The phone page the steps describe is Chinese, so the first three steps are too.
        EXPECT_EQ(text(u"usageStep1"_s), u"1. 设备与运行软件的设备连接同一 Wi-Fi。"_s);
        EXPECT_EQ(text(u"usageStep2"_s),
                  u"2. 在 Safari / Chrome 打开上方 HTTPS 地址并允许运动、方向和定位。"_s);
        EXPECT_EQ(text(u"usageStep3"_s),
                  u"3. 将设备固定于硬质桌面或支架，顶部朝北；浏览器会按电子罗盘校正 N/E/U。"_s);
        EXPECT_EQ(text(u"usageStep4"_s), texts.lastStep);
    }
}

TEST_F(LocalStationPageTest, TheSwitchAsksForTheServerAndFollowsTheSettings) {
    const testing::InterfaceLanguage language{u"en"_s};
    switchedOn = false;
    open();
    EXPECT_FALSE(serverSwitch()->isChecked());
    EXPECT_FALSE(label(u"serverUrl"_s)->isVisible()) << "switched off, nothing is starting";

    // The click only asks. The setServerEnabled call below plays the part of the settings
    // answering, and it is what the address line is checked after.
    QTest::mouseClick(serverSwitch(), Qt::LeftButton);
    EXPECT_EQ(switches, QList<bool>{true});
    page->setServerEnabled(true);
    EXPECT_TRUE(serverSwitch()->isChecked());
    EXPECT_EQ(text(u"serverUrl"_s), u"Starting…"_s);
    EXPECT_TRUE(label(u"serverUrl"_s)->isVisible());

    // The settings change elsewhere: the switch shows it and asks for nothing.
    page->setServerEnabled(false);
    EXPECT_FALSE(serverSwitch()->isChecked());
    EXPECT_FALSE(label(u"serverUrl"_s)->isVisible());
    QTest::mouseClick(serverSwitch(), Qt::LeftButton);
    // Two clicks, two entries: neither call of setServerEnabled in between came back as a request.
    // The outer parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(switches, (QList<bool>{true, true}));

    // A new language rebuilds the card in the switch's position.
    QWidget root;
    provideAppLocalizations(root, AppLocale{u"zh"_s, {}, {}});
    page->setParent(&root);
    // The settings never answered the second click, yet the rebuilt switch is on: it takes the
    // position the user left it in, not the last value from the settings.
    EXPECT_TRUE(serverSwitch()->isChecked());
    EXPECT_EQ(serverSwitch()->text(), u"启用局域网测站"_s);
    // A parent deletes its children, and the fixture's unique_ptr owns the page as well. It has to
    // leave root before root is destroyed, or it would be deleted twice.
    page->setParent(nullptr);
}

TEST_F(LocalStationPageTest, TakesTheLanguageOfTheTreeItJoins) {
    const testing::InterfaceLanguage language{u"en"_s};
    // Without a parent the page takes the interface language, here English.
    open();
    EXPECT_EQ(text(u"serverStatus"_s), u"LAN service not running"_s);
    QWidget root;
    provideAppLocalizations(root, AppLocale{u"zh"_s, {}, {}});
    // Joining the tree is enough to change the texts; the page is not opened again.
    page->setParent(&root);
    EXPECT_EQ(text(u"serverStatus"_s), u"局域网服务未启动"_s);
    EXPECT_EQ(page->findChild<ClampedText*>(u"pageTitle"_s)->text(), u"本地测站"_s);
    // A later change of the tree's language reaches the page too, without a new parent.
    provideAppLocalizations(root, AppLocale{u"ko"_s, {}, {}});
    EXPECT_EQ(text(u"serverStatus"_s), u"LAN 서비스 미실행"_s);
    // Detached before root goes out of scope, since the page belongs to the fixture.
    page->setParent(nullptr);
}

TEST_F(LocalStationPageTest, CopyPutsTheAddressOnTheClipboardAndSaysSo) {
    const testing::InterfaceLanguage language{u"en"_s};
    // Running and addressed before the page opens, so it reads the address at the start and no
    // signal is needed.
    server.start();
    server.urlValue = kUrl;
    open();
    // The clipboard belongs to the whole application; clearing it keeps an address copied by
    // another test from passing for this one.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kUrl);
    // More than one message may be found under this name, so the last in the list is read.
    const QList<QLabel*> messages = page->findChildren<QLabel*>(u"shortMessage"_s);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last()->text(), u"Web link copied; you can send it to a phone or iPad"_s);

    QTest::mouseClick(page->findChild<QWidget*>(u"back"_s), Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

TEST_F(LocalStationPageTest, TheTileShowsTheClassOfTheIntensity) {
    const testing::InterfaceLanguage language{u"zh"_s};
    open();
    // Before the first sample: -3, which has no class.
    EXPECT_EQ(tile().text, u"-"_s);
    EXPECT_EQ(tile().ink, QColor(Qt::white));
    EXPECT_EQ(tile().fill, buildDarkTheme().colors.surfaceContainerHighest);
    // The page prints the start value as it is, where the map card shows a dash.
    EXPECT_EQ(text(u"shindo"_s), u"-3.0"_s);
    EXPECT_EQ(text(u"pga"_s), u"PGA 0.00 gal"_s);

    struct Case {
        double shindo;
        const char* code;
        QString label;
    };
    for (const Case& c :
         {Case{0.2, "0", u"0"_s}, Case{4.5, "5-", u"5弱"_s}, Case{6.5, "7", u"7"_s}}) {
        SCOPED_TRACE(c.shindo);
        // The peak is given three decimals to show the rounding to two, 123.456 to 123.46; the
        // intensity is printed with one.
        publish({.shindo = c.shindo, .pgaGal = 123.456, .samples = 10});
        const JmaColorTone* tone = jma_palette::jmaToneForCode(QString::fromLatin1(c.code));
        // The tile shows the class in its written form, 5弱 for the code "5-", while the colours
        // are looked up by the code.
        EXPECT_EQ(tile().text, c.label);
        EXPECT_EQ(tile().fill, tone->fill);
        EXPECT_EQ(tile().ink, tone->ink);
        EXPECT_EQ(text(u"shindo"_s), QString::number(c.shindo, 'f', 1));
        EXPECT_EQ(text(u"pga"_s), u"PGA 123.46 gal"_s);
    }
}

TEST_F(LocalStationPageTest, ReadingsShowWhatThePhoneToldOrWhatIsAwaited) {
    const testing::InterfaceLanguage language{u"en"_s};
    open();
    // Without a packet the two counted readings are 0, since that is their true value; those that
    // depend on the phone say what they wait for or show a dash.
    EXPECT_EQ(text(u"reading:rawRate"_s), u"0 Hz"_s);
    EXPECT_EQ(text(u"reading:processed"_s), u"0"_s);
    EXPECT_EQ(text(u"reading:location"_s), u"Waiting for GPS"_s);
    EXPECT_EQ(text(u"reading:azimuth"_s), u"Waiting for compass"_s);
    EXPECT_EQ(text(u"reading:accuracy"_s), u"—"_s);
    EXPECT_EQ(text(u"reading:recent"_s), u"—"_s);

    LocalStationSnapshot phone;
    phone.metadata.latitude = 35.123456;
    phone.metadata.longitude = 139.7;
    phone.metadata.accuracyM = 12.4;
    phone.metadata.headingDeg = 359.6;
    phone.rawRateHz = 49.6;
    phone.samples = 1'234;
    phone.lastPacketAt = secondsAgo(0.9);
    publish(phone);
    EXPECT_EQ(text(u"reading:rawRate"_s), u"50 Hz"_s);
    EXPECT_EQ(text(u"reading:processed"_s), u"1234"_s);
    // Five decimals, with zeros filled in: 35.123456 gives 35.12346 and 139.7 gives 139.70000.
    EXPECT_EQ(text(u"reading:location"_s), u"35.12346, 139.70000"_s);
    // 359.6 rounds up to 360 and is not wrapped round to 0.
    EXPECT_EQ(text(u"reading:azimuth"_s), u"360°"_s);
    EXPECT_EQ(text(u"reading:accuracy"_s), u"12 m"_s);
    // The age is cut to whole seconds, not rounded: 0.9 s reads 0.
    EXPECT_EQ(text(u"reading:recent"_s), u"0s ago"_s);
}

TEST_F(LocalStationPageTest, ThePhonesTextsShowAsTyped) {
    const testing::InterfaceLanguage language{u"en"_s};
    open();
    LocalStationSnapshot phone;
    phone.metadata.name = u"<b>x</b>"_s;
    phone.metadata.source = u"<i>s</i>"_s;
    publish(phone);
    EXPECT_EQ(text(u"stationName"_s), u"<b>x</b>"_s);
    // text() would be the same for a label that renders the markup, so the format is checked as
    // well.
    EXPECT_EQ(label(u"stationName"_s)->textFormat(), Qt::PlainText);
    // The phone supplies only the part before the first dot; the rest is the page's own translated
    // text.
    EXPECT_EQ(text(u"stationSource"_s),
              u"<i>s</i> · Fixed 100 Hz resampling · NIED improved algorithm"_s);
    EXPECT_EQ(label(u"stationSource"_s)->textFormat(), Qt::PlainText);
}

TEST_F(LocalStationPageTest, ReadingsSitBesideTheIntensityOnlyFrom720Wide) {
    for (int width : {1'000, 600}) {
        SCOPED_TRACE(width);
        open(width);
        // Lets the layout of the page just shown run, so that the geometries read below are the
        // final ones.
        QCoreApplication::processEvents();
        const QWidget* metrics = page->findChild<QWidget*>(u"metrics"_s);
        const QRect intensity = page->findChild<QWidget*>(u"intensityCard"_s)->geometry();
        const QRect readings = page->findChild<QWidget*>(u"readingsCard"_s)->geometry();
        // The limit applies to the width of the metrics area, which is not the page's own width.
        // This makes sure that the two page widths really fall on either side of 720.
        ASSERT_EQ(metrics->width() >= 720, width == 1'000) << metrics->width();
        if (width == 1'000) {
            EXPECT_EQ(intensity.top(), readings.top());
            // The widths are shared 4 to 6, about 0.667; the tolerance leaves room for the
            // rounding to whole pixels. The cast avoids an integer division, which would give 0.
            EXPECT_NEAR(static_cast<double>(intensity.width()) / readings.width(), 4.0 / 6.0, 0.05);
        } else {
            EXPECT_GT(readings.top(), intensity.bottom());
        }
    }
}

void expectPoints(const QPolygonF& line, const QList<QPointF>& expected) {
    // Stops here on a wrong size, so that the loop cannot read past the end of the line. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(line.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(line[i].x(), expected[i].x(), 1e-9) << "point " << i;
        EXPECT_NEAR(line[i].y(), expected[i].y(), 1e-9) << "point " << i;
    }
}

// Pixels of the chart in (nearly) that colour.
int pixelsOf(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 40 &&
                std::abs(pixel.green() - color.green()) < 40 &&
                std::abs(pixel.blue() - color.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

TEST(LocalStationCharts, AWaveformWithinHalfAGalKeepsTheScaleOf1) {
    LocalWaveformChart chart;
    chart.setSnapshot({.north = {0.3, -0.5, 0.2}, .east = {0.1, 0.4}, .up = {-0.2}});
    // The largest swing is 0.5 gal, yet the scale stays at 1, so that a phone at rest does not
    // fill the chart with its noise.
    EXPECT_EQ(chart.scale(), 1);
    EXPECT_EQ(chart.labels().topRight, u"±1.0 gal"_s);
    EXPECT_EQ(chart.labels().topLeft, u"0 s"_s);
    // Six seconds are the 600 steps of 10 ms that the processor keeps.
    EXPECT_EQ(chart.labels().bottomRight, u"6 s"_s);

    chart.setSnapshot({.north = {0.3, -12.34}});
    // The scale follows the largest value without its sign, here 12.34 from a negative reading.
    EXPECT_EQ(chart.labels().topRight, u"±12.3 gal"_s);
    const auto lines = chart.traces(QSizeF(300, 200));
    // Zero lies at half the height, 100, and the full scale takes 84 pixels: -12.34 ends at 100 +
    // 84 = 184, and 0.3 about 2 pixels above the middle. The two points are spread over the whole
    // width.
    expectPoints(lines[0], {QPointF(0, 100 - 0.3 / 12.34 * 84), QPointF(300, 184)});
}

TEST(LocalStationCharts, ATraceOfOnePointIsNotDrawn) {
    LocalWaveformChart chart;
    // The chart is never shown, so it needs a size before grab can paint it.
    chart.resize(300, LocalWaveformChart::kHeight);
    chart.setSnapshot({.north = {5}, .east = {1, -3, 4, -2, 5, 0}});
    const QImage image = chart.grab().toImage();
    // Exactly 0 also requires that nothing else in the chart, such as its labels, comes near a
    // trace colour.
    EXPECT_EQ(pixelsOf(image, LocalStationChart::kTraceColors[0]), 0) << "north: one point";
    EXPECT_GT(pixelsOf(image, LocalStationChart::kTraceColors[1]), 100) << "east is drawn";
    EXPECT_EQ(pixelsOf(image, LocalStationChart::kTraceColors[2]), 0) << "up: no points";
}

TEST(LocalStationCharts, TheSpectrumEndsAt30Hz) {
    LocalSpectrumChart chart;
    EXPECT_EQ(chart.labels().topRight, u"0.01 gal"_s) << "an empty spectrum keeps a scale";
    // The 40 Hz bin holds by far the largest value; if it were counted, the scale would read 100
    // instead of 4.
    chart.setSnapshot({.frequencies = {0, 10, 20, 30, 40},
                       .spectrumNorth = {1, 2, 3, 4, 100},
                       .spectrumEast = {0, 0, 2, 0, 0}});
    EXPECT_EQ(chart.labels().topRight, u"4.00 gal"_s) << "the bin above 30 Hz is not counted";
    EXPECT_EQ(chart.labels().topLeft, u"0 Hz"_s);
    EXPECT_EQ(chart.labels().bottomRight, u"30 Hz"_s);
    const auto lines = chart.traces(QSizeF(300, 100));
    // x is the frequency over 30 Hz times the width, so 10 Hz lies at 100. y takes 86 of the 100
    // pixels for the full scale: 1 of 4 gives 100 - 21.5 = 78.5, and 4 of 4 gives 14.
    expectPoints(lines[0], {QPointF(0, 100 - 86 * 0.25), QPointF(100, 100 - 86 * 0.5),
                            QPointF(200, 100 - 86 * 0.75), QPointF(300, 14)});
    // East is cut at 30 Hz in the same way, from five bins to four.
    EXPECT_EQ(lines[1].size(), 4);
    EXPECT_TRUE(lines[2].isEmpty());
}

}  // namespace
}  // namespace varnek
