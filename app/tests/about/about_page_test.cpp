#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "config/app_version.h"
#include "endpoints/service_endpoints.h"
#include "io/gzip_stream.h"
#include "support/interface_language.h"
#include "support/virtual_clock.h"
#include "ui/about/about_page.h"
#include "ui/about/about_row.h"
#include "ui/about/app_logo.h"
#include "ui/about/easter_egg_dialog.h"
#include "ui/about/easter_egg_trigger.h"
#include "ui/about/license_page.h"
#include "ui/layout/page_stack.h"
#include "ui/legal/bundled_licenses.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {
namespace {

// Takes the web addresses the page asks the desktop to open.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // The handler is registered for the whole process and calls the slot by its name, which is why
    // the class needs Q_OBJECT and a public slot called open. The destructor removes it, or a
    // later https address would be sent to a destroyed object.
    OpenedAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& address) { opened.append(address); }
};

// A missing widget gives a marker text with its name, so the comparison fails with a readable
// message instead of dereferencing null.
QString clampedText(const QWidget& root, const char* name) {
    const auto* text = root.findChild<ClampedText*>(QString::fromLatin1(name));
    return text == nullptr ? QStringLiteral("<missing %1>").arg(QString::fromLatin1(name))
                           : text->text();
}

class AboutPageTest : public ::testing::Test {
protected:
    // Pages take this clock by reference; as a fixture member it outlives the pages built inside a
    // test body.
    testing::VirtualClock clock;
};

TEST_F(AboutPageTest, ShowsTheProgramInTheInterfaceLanguageAndTheAttributionsAsTheyAre) {
    const struct {
        const char* code;
        const char16_t* title;
        const char16_t* name;
        const char16_t* sources;
    } cases[] = {
        {"ko", u"Dovran 방재 정보", u"Dovran 방재", u"데이터 출처"},
        {"en", u"About Dovran Razaze", u"Dovran Razaze", u"Data sources"},
        {"zh", u"关于Dovran防灾", u"Dovran防灾", u"数据来源"},
        {"ja", u"Dovran防災について", u"Dovran防災", u"データの出典"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Declared before the page, so the language is set while the page is built and is dropped
        // only after the page is destroyed.
        testing::InterfaceLanguage language{QString::fromLatin1(c.code)};
        AboutPage page(clock, [] {});
        EXPECT_EQ(clampedText(page, "pageTitle"), QString::fromUtf16(c.title));
        EXPECT_EQ(clampedText(page, "displayName"), QString::fromUtf16(c.name));
        EXPECT_EQ(clampedText(page, "version"), QStringLiteral("2.5.47 LTS"));
        EXPECT_EQ(clampedText(page, "sourcesHeading"), QString::fromUtf16(c.sources));
        const QList<AboutRow*> rows = page.findChildren<AboutRow*>(QStringLiteral("attribution"));
        // Asserted, not merely expected, because the loop below uses the row's position as an
        // index into kAttributions.
        ASSERT_EQ(rows.size(), 3);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The attributions are compared with the same constants in all four languages: they
            // are not translated.
            EXPECT_EQ(rows[i]->accessibleName(), kAttributions[size_t(i)].name.toString());
            EXPECT_EQ(clampedText(*rows[i], "rowSubtitle"),
                      kAttributions[size_t(i)].detail.toString());
        }
        EXPECT_EQ(page.findChild<AppLogo*>()->tileSize(), 48);
    }
}

TEST_F(AboutPageTest, RowsOpenTheReleaseNotesAndTheAttributionPages) {
    testing::InterfaceLanguage english{QStringLiteral("en")};
    OpenedAddresses addresses;
    AboutPage page(clock, [] {});
    page.findChild<AboutRow*>(QStringLiteral("releaseNotes"))->click();
    for (AboutRow* row : page.findChildren<AboutRow*>(QStringLiteral("attribution"))) {
        row->click();
    }
    // One address from the release notes and three from the attributions. The clicks arrive in
    // order, so attribution i is found at position i + 1.
    ASSERT_EQ(addresses.opened.size(), 4);
    EXPECT_EQ(addresses.opened[0], ServiceEndpoints::current().downloadPage);
    for (size_t i = 0; i < kAttributions.size(); ++i) {
        EXPECT_EQ(addresses.opened[qsizetype(i) + 1], QUrl(kAttributions[i].address.toString()));
    }
}

TEST_F(AboutPageTest, BuildDetailsHideTheVersionLineThatOpensTheEasterEgg) {
    testing::InterfaceLanguage english{QStringLiteral("en")};
    AboutPage page(
        clock, [] {}, nullptr, [] { return true; });
    // isVisible() is true only when the ancestors are shown too, so without this the later check
    // for a visible trigger could not pass.
    page.show();
    auto* details = page.findChild<AboutRow*>(QStringLiteral("buildDetails"));
    EXPECT_EQ(details->accessibleName(), QStringLiteral("Build details"));
    auto* trigger = page.findChild<EasterEggTrigger*>();
    EXPECT_FALSE(trigger->isVisible());
    details->click();
    ASSERT_TRUE(trigger->isVisible());
    // This line carries the build number 86, which the version at the top of the page leaves out.
    EXPECT_EQ(clampedText(*trigger, ""), QStringLiteral("v2.5.47+86 LTS"));
    EXPECT_EQ(AppVersion::label(), QStringLiteral("v2.5.47+86 LTS"));
    // The virtual clock stands still between these clicks, so no pause can break the series of
    // taps.
    for (int tap = 0; tap < EasterEggTrigger::kTaps; ++tap) {
        trigger->click();
    }
    ASSERT_NE(trigger->dialog(), nullptr);
    EXPECT_TRUE(trigger->dialog()->isVisible());
    trigger->dialog()->close();

    // The row is a toggle: its second click hides the version line again.
    details->click();
    EXPECT_FALSE(trigger->isVisible());
}

TEST_F(AboutPageTest, TheLicencesRowShowsTheShippedCopyrightFilesOfTheLinkedLibraries) {
    testing::InterfaceLanguage english{QStringLiteral("en")};
    auto about = std::make_unique<AboutPage>(clock, [] {});
    // The stack takes ownership of the page on the next line; this plain pointer stays usable for
    // as long as the stack lives.
    AboutPage* shown = about.get();
    PageStack stack(std::move(about));
    shown->findChild<AboutRow*>(QStringLiteral("licenses"))->click();
    ASSERT_EQ(stack.pushedCount(), 1);
    auto* licenses = stack.findChild<LicensePage*>();
    ASSERT_NE(licenses, nullptr);
    EXPECT_EQ(clampedText(*licenses, "licenseVersion"), QStringLiteral("2.5.47 LTS"));

    const std::vector<BundledLicense> shipped =
        bundled_licenses::read(bundled_licenses::shippedPath());
    ASSERT_EQ(licenses->shownCount(), static_cast<int>(shipped.size()));
    // The position in the shipped list is later passed to select(), so the page has to keep the
    // entries in the order in which read() returns them.
    int qtBase = -1;
    for (size_t i = 0; i < shipped.size(); ++i) {
        if (shipped[i].packages.contains(QStringLiteral("libqt6widgets6"))) {
            qtBase = static_cast<int>(i);
        }
    }
    ASSERT_GE(qtBase, 0) << "the toolkit's widgets library is linked";
    licenses->select(qtBase);
    // The installed package's own file is the reference: the page must show it whole and
    // unchanged, not a summary or an excerpt.
    QFile copyright(QStringLiteral("/usr/share/doc/libqt6widgets6/copyright"));
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    EXPECT_EQ(licenses->shownText(), QString::fromUtf8(copyright.readAll()));
}

TEST(BundledLicensesTest, AListThatCannotBeReadGivesNoEntries) {
    QTemporaryDir folder;
    // Returns the full path so that a file can be written inside the table of cases. The QFile
    // closes when the lambda returns, so the bytes are on disk before read() opens it.
    const auto write = [&folder](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The JSON itself is a complete entry, so in the "not gzip" case only the framing can be the
    // reason for an empty result.
    const QByteArray good = R"({"licenses":[{"name":"zlib","version":"1","packages":["zlib1g"],)"
                            R"("libraries":["libz.so.1"],"text":"Copyright zlib"}]})";
    // qCompress puts a four-byte length before a zlib stream, so the file lacks the gzip header
    // despite its name.
    const QString goodPath = write("good.json.gz", qCompress(good));  // not gzip: zlib framing
    const struct {
        const char* name;
        QString path;
    } broken[] = {
        {"missing file", folder.filePath(QStringLiteral("absent.json.gz"))},
        {"not gzip", goodPath},
        {"no list", write("empty.json.gz", QByteArray())},
    };
    // Each kind of failure ends in an empty list, so a caller can't tell a missing file from a
    // damaged one by the result.
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(bundled_licenses::read(c.path).empty());
    }
}

TEST(BundledLicensesTest, ReadsTheShippedList) {
    const std::vector<BundledLicense> shipped =
        bundled_licenses::read(bundled_licenses::shippedPath());
    // A lower bound rather than an exact number, so the test holds when a linked library is added
    // or dropped.
    ASSERT_GT(shipped.size(), 5u);
    for (const BundledLicense& license : shipped) {
        SCOPED_TRACE(license.name.toStdString());
        EXPECT_FALSE(license.version.isEmpty());
        EXPECT_FALSE(license.packages.isEmpty());
        EXPECT_GT(license.text.size(), 100);
    }
}

}  // namespace
}  // namespace varnek

#include "about_page_test.moc"
