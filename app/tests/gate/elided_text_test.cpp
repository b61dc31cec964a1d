#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>

#include "ui/text_layout/elided_text.h"

namespace varnek {
namespace {

TEST(ElidedTextTest, KeepsAtMostTheGivenLinesAndMarksWhatIsCut) {
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    const qreal wide = 2000;

    EXPECT_EQ(elidedLines(QStringLiteral("one"), font, wide, 3), QStringList{"one"});
    EXPECT_EQ(elidedLines(QStringLiteral("a\nb\nc"), font, wide, 3), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(elidedLines(QStringLiteral("a\nb\nc\nd"), font, wide, 3),
              (QStringList{"a", "b", "c…"}));

    // One paragraph that wraps onto many lines: the third one ends in the ellipsis and
    // still fits.
    const QString words = QStringLiteral("word ").repeated(60).trimmed();
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("word word word"));
    const QStringList lines = elidedLines(words, font, narrow, 3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("word")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("…")));
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), narrow) << line.toStdString();
    }

    // A word wider than the line breaks inside itself instead of running past the edge.
    const QString host = QStringLiteral("api.service.example.org");
    const qreal hostWidth = metrics.horizontalAdvance(QStringLiteral("api.service"));
    const QStringList hostLines = elidedLines(host, font, hostWidth, 5);
    EXPECT_GT(hostLines.size(), 1);
    EXPECT_EQ(hostLines.join(QString()), host);
    for (const QString& line : hostLines) {
        EXPECT_LE(metrics.horizontalAdvance(line), hostWidth) << line.toStdString();
    }
}

}  // namespace
}  // namespace varnek
