#include <gtest/gtest.h>

#include <QDir>
#include <QLibraryInfo>

#include "app/toolkit_translations.h"
#include "support/log_capture.h"

namespace varnek {
namespace {

TEST(ToolkitTranslations, MissingTranslationsAreReportedOncePerLanguage) {
    const QDir folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!folder.entryList({QStringLiteral("qtbase_*.qm")}).isEmpty()) {
        GTEST_SKIP() << "Qt's translations are installed here";
    }
    testing::LogCapture log;
    ToolkitTranslations translations;
    for (const char* language : {"zh", "ja", "en", "zh", "ja", "ko"}) {
        translations.use(QLatin1String(language));
    }
    ASSERT_EQ(log.warnings().size(), 3);
    EXPECT_TRUE(log.warnings()[0].startsWith(QStringLiteral("Qt texts for zh failed: ")));
    EXPECT_TRUE(log.warnings()[1].startsWith(QStringLiteral("Qt texts for ja failed: ")));
    EXPECT_TRUE(log.warnings()[2].startsWith(QStringLiteral("Qt texts for ko failed: ")));
}

}  // namespace
}  // namespace varnek
