#include <gtest/gtest.h>

#include <QFont>

#include <functional>
#include <thread>

#include "theme/app_font.h"
#include "theme/resident_fonts.h"

namespace varnek {
namespace {

// Sizes no view uses, so that no other test kept these descriptions first.
constexpr int kSize = 31;
constexpr int kOtherSize = 33;

// A later font of a kept description shares the kept font's loaded engines; any difference,
// the fallback families included, makes a font of its own.
TEST(ResidentFonts, AnEqualDescriptionSharesTheKeptFont) {
    const QFont kept = residentFont(appFont(kSize, QFont::DemiBold));
    const struct {
        const char* name;
        std::function<QFont()> make;
        bool shared;
    } cases[] = {
        {"the same description made anew", [] { return appFont(kSize, QFont::DemiBold); }, true},
        {"another weight", [] { return appFont(kSize, QFont::Bold); }, false},
        {"other fallback families",
         [] {
             QFont font = appFont(kSize, QFont::DemiBold);
             font.setFamilies({QStringLiteral("Noto Sans CJK JP")});
             return font;
         },
         false},
        {"another letter spacing",
         [] {
             QFont font = appFont(kSize, QFont::DemiBold);
             font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
             return font;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont made = c.make();
        const QFont resident = residentFont(made);
        EXPECT_EQ(resident, made);
        EXPECT_EQ(resident.families(), made.families());
        EXPECT_EQ(resident.isCopyOf(kept), c.shared);
    }
}

// Fonts are loaded per thread: a worker's font is its own.
TEST(ResidentFonts, AFontOffTheUiThreadIsReturnedAsIs) {
    const QFont kept = residentFont(appFont(kOtherSize, QFont::Normal));
    QFont onWorker;
    std::thread([&onWorker] {
        onWorker = residentFont(appFont(kOtherSize, QFont::Normal));
    }).join();
    EXPECT_EQ(onWorker, kept);
    EXPECT_FALSE(onWorker.isCopyOf(kept));
}

}  // namespace
}  // namespace varnek
