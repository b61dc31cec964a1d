/*
 * Checks how Japanese tsunami wording is reduced to a grade, and when an alert counts as an active
 * warning. Wording that fits no grade yields an empty string instead of a guess, so callers must
 * handle an empty grade.
 */
#include <gtest/gtest.h>

#include "models/tsunami_alert.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(TsunamiAlert, GradeFromKind) {
    struct Case {
        const char* kind;
        const char* grade;
    };
    // White space, a trailing number and the suffix ：発表 are ignored, but 解除 and 取消 say that the
    // warning has ended and give no grade. 大津波警報 contains 津波警報, so a substring match has to try
    // the longer name first.
    const Case cases[] = {
        {"大津波警報", "大津波警報"},
        {"大津波警報：発表", "大津波警報"},
        {"津波警報 2", "津波警報"},
        {" 津 波 警 報 12 ", "津波警報"},
        {"津波警報\u30002", "津波警報"},  // an ideographic space is white space too
        {"津波注意報", "津波注意報"},
        {"津波予報（若干の海面変動）", ""},
        {"津波予報(若干の海面変動)", ""},
        {"津波予報", "津波予報"},
        {"津波警報解除", ""},
        {"津波注意報取消", ""},
        {"津波なし", ""},
        {"警報", ""},
        {"123", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(tsunami_alert::tsunamiGradeFromKind(QString::fromUtf8(c.kind)),
                  QString::fromUtf8(c.grade));
    }
}

TEST(TsunamiAlert, WarningFlagAndJmaXmlSource) {
    struct Case {
        const char* level;
        const char* headline;
        bool cancelled;
        bool warning;
    };
    // The level or the headline alone can raise the flag, and a cancellation overrides a warning
    // level. 津波予報 is too weak to count.
    const Case cases[] = {
        {"津波警報", "", false, true},
        {"津波警報", "", true, false},
        {"津波注意報", "", false, true},
        {"津波予報", "", false, false},
        {"", "大津波警報を発表しました", false, true},
        {"海啸黄色警报", "", false, false},
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + "|" + c.headline);
        TsunamiAlert alert;
        alert.level = QString::fromUtf8(c.level);
        alert.headline = QString::fromUtf8(c.headline);
        alert.cancelled = c.cancelled;
        EXPECT_EQ(alert.hasWarning(), c.warning);
    }

    TsunamiAlert alert;
    alert.source = QStringLiteral("JMA XML");
    EXPECT_TRUE(alert.isJmaXml());
    alert.source = QStringLiteral("JMA");
    EXPECT_FALSE(alert.isJmaXml());
}

}  // namespace
}  // namespace varnek
