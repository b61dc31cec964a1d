/*
 * Switches Qt's own texts between languages and reads one of them back through the application's
 * translators. The second test points the loader at an empty folder and counts the warnings.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/toolkit_translations.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

// Without a matching translator, translate() returns the source text. "Cancel" therefore stands
// both for English and for a translation that could not be loaded.
QString cancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(ToolkitTranslations, StandardControlsFollowTheLanguageAndEnglishNeedsNone) {
    ToolkitTranslations translations;
    translations.use(QStringLiteral("ja"));
    const QString japanese = cancelText();
    EXPECT_NE(japanese, QStringLiteral("Cancel"));
    translations.use(QStringLiteral("zh"));
    EXPECT_NE(cancelText(), QStringLiteral("Cancel"));
    EXPECT_NE(cancelText(), japanese);
    translations.use(QStringLiteral("en"));
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

TEST(ToolkitTranslations, MissingTranslationsAreReportedOncePerLanguage) {
    const QTemporaryDir empty;
    testing::LogCapture log;
    ToolkitTranslations translations(empty.path());
    // Six calls leave three warnings: zh, ja and ko each report once, the repeated zh and ja stay
    // silent, and en has nothing to load.
    for (const char* language : {"zh", "ja", "en", "zh", "ja", "ko"}) {
        translations.use(QLatin1String(language));
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    ASSERT_EQ(log.warnings().size(), 3);
    EXPECT_TRUE(log.warnings()[0].startsWith(QStringLiteral("Qt texts for zh failed: ")));
    EXPECT_TRUE(log.warnings()[1].startsWith(QStringLiteral("Qt texts for ja failed: ")));
    EXPECT_TRUE(log.warnings()[2].startsWith(QStringLiteral("Qt texts for ko failed: ")));
}

}  // namespace
}  // namespace varnek
