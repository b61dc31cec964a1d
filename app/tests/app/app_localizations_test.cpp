/*
 * Checks how the interface language is chosen and how code gets at its texts. A locale is looked
 * up by its language code and yields a localisations object or an error naming the locale. Callers
 * reach such an object through the global accessor, which follows the current language, or through
 * a widget, which finds what was provided on a widget above it. The widget route therefore needs
 * provideAppLocalizations to run first.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QWidget>

#include "l10n/app_localizations_delegate.h"
#include "support/interface_language.h"

namespace varnek {
namespace {

TEST(AppLocalizations, OnlyTheLanguageCodeChoosesTheForm) {
    struct Case {
        AppLocale locale;
        const char* form;
    };
    // Script and country vary but do not affect the result: zh with Hant and TW still gives the
    // plain zh form.
    const Case cases[] = {
        {{QStringLiteral("en"), {}, {}}, "en"},
        {{QStringLiteral("ja"), {}, QStringLiteral("JP")}, "ja"},
        {{QStringLiteral("ko"), {}, QStringLiteral("KR")}, "ko"},
        {{QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")}, "zh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.toString().toStdString());
        const auto localizations = app_localizations::lookupAppLocalizations(c.locale);
        EXPECT_EQ(localizations->localeName(), QLatin1String(c.form));
        // The delegate's answer has to agree with the lookup, or a locale reported as supported
        // would raise an error on loading.
        EXPECT_TRUE(AppLocalizationsDelegate::isSupported(c.locale));
    }
    // The name alone could be right on the wrong class, so the type is checked too. The temporary
    // returned by the lookup lives until the comparison is done.
    EXPECT_NE(dynamic_cast<AppLocalizationsJa*>(
                  app_localizations::lookupAppLocalizations({QStringLiteral("ja"), {}, {}}).get()),
              nullptr);
}

TEST(AppLocalizations, OtherLanguagesRaiseNamingTheLocale) {
    // "iw" is the deprecated code of Hebrew, which has no localisations either.
    for (const AppLocale& locale : {AppLocale{QStringLiteral("iw"), {}, {}},
                                    AppLocale{QStringLiteral("fr"), {}, QStringLiteral("CA")},
                                    AppLocale{QString(), {}, {}}}) {
        SCOPED_TRACE(locale.toString().toStdString());
        EXPECT_FALSE(AppLocalizationsDelegate::isSupported(locale));
        // A try block instead of EXPECT_THROW, because the message is compared as well.
        try {
            app_localizations::lookupAppLocalizations(locale);
            // Without this line the test would pass when the lookup raises nothing.
            ADD_FAILURE() << "no error raised";
        } catch (const UnsupportedLocaleError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()),
                      QStringLiteral("AppLocalizations.delegate failed to load unsupported locale "
                                     "\"%1\". This is likely a fault of the tool that generated "
                                     "the localizations.")
                          .arg(locale.toString()));
        }
    }
}

TEST(AppLocalizations, DeprecatedLanguageCodesMapToTheirPreferredValues) {
    // Codes without a newer value come back unchanged. The match is case-sensitive, so IW stays IW
    // while iw becomes he.
    const std::pair<const char*, const char*> cases[] = {
        {"in", "id"}, {"iw", "he"},   {"ji", "yi"}, {"jw", "jv"},
        {"mo", "ro"}, {"kzj", "dtp"}, {"ja", "ja"}, {"IW", "IW"},
    };
    for (const auto& [code, preferred] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(canonicalLanguageCode(QLatin1String(code)), QLatin1String(preferred));
    }
}

TEST(AppLocalizations, EveryFormHasItsOwnTexts) {
    const std::pair<const char*, QString> cases[] = {
        {"zh", QStringLiteral(" · 掉帧 3")},
        {"en", QStringLiteral(" · 3 janky frames")},
        {"ja", QStringLiteral(" · コマ落ち 3")},
        {"ko", QStringLiteral(" · 프레임 드롭 3")},
    };
    for (const auto& [language, text] : cases) {
        SCOPED_TRACE(language);
        const auto localizations =
            app_localizations::lookupAppLocalizations({QLatin1String(language), {}, {}});
        // The count is passed as text and placed where the language wants it: before the noun in
        // English, at the end in the other three.
        EXPECT_EQ(localizations->perfJankCount(QStringLiteral("3")), text);
    }
}

TEST(AppLocalizations, GlobalAccessorFollowsTheCurrentLanguage) {
    {
        // The inner scope ends the Chinese setting before the Korean one is made, so the two do
        // not overlap.
        testing::InterfaceLanguage chinese(QStringLiteral("zh"));
        EXPECT_EQ(gS()->localeName(), QStringLiteral("zh"));
    }
    testing::InterfaceLanguage korean(QStringLiteral("ko"));
    // Held until the end of the test: if this object were already freed, the next one could get
    // the same address and the pointer comparison would fail by chance.
    const auto first = gS();
    EXPECT_NE(dynamic_cast<AppLocalizationsKo*>(first.get()), nullptr);
    EXPECT_NE(gS().get(), first.get());  // a fresh object per call
}

TEST(AppLocalizations, ViewsFindTheLocalizationsProvidedAboveThem) {
    // The button sits two levels below root, so finding the texts takes more than a look at the
    // direct parent. The second window has no parent and stays outside the tree.
    QWidget root;
    auto* page = new QWidget(&root);
    auto* button = new QWidget(page);
    QWidget outside;

    EXPECT_EQ(AppLocalizations::of(button), nullptr);
    provideAppLocalizations(root, AppLocale{QStringLiteral("ja"), {}, {}});
    EXPECT_EQ(AppLocalizations::of(button)->localeName(), QStringLiteral("ja"));
    EXPECT_EQ(AppLocalizationsX::s(*page)->localeName(), QStringLiteral("ja"));
    // Providing the texts also sets the Qt locale on root, which child widgets without a locale of
    // their own inherit.
    EXPECT_EQ(button->locale().language(), QLocale::Japanese);

    // A second call on the same widget replaces the first, so the language can change while the
    // widgets exist.
    provideAppLocalizations(root, AppLocale{QStringLiteral("en"), {}, {}});
    EXPECT_EQ(AppLocalizations::of(button)->localeName(), QStringLiteral("en"));

    // Where nothing was provided, of returns null, also for a null widget, while s throws; code
    // that uses s needs no null check but does need a provider above it.
    EXPECT_EQ(AppLocalizations::of(&outside), nullptr);
    EXPECT_EQ(AppLocalizations::of(nullptr), nullptr);
    EXPECT_THROW(AppLocalizationsX::s(outside), MissingLocalizationsError);
}

}  // namespace
}  // namespace varnek
