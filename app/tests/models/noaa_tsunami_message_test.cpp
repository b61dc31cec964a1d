/*
 * Checks the text for a coast segment, the key that identifies an event, the names of the centres
 * and which levels count as an alert.
 */
#include <gtest/gtest.h>

#include "models/noaa_tsunami_message.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(NoaaTsunamiMessage, BreakpointText) {
    struct Case {
        const char* start;
        const char* end;
        const char* text;
    };
    // Equal names collapse into one and a missing end leaves the start alone, but a missing start
    // keeps the arrow with its leading space.
    const Case cases[] = {
        {"", "", ""}, {"A", "A", "A"}, {"", "B", " → B"}, {"A", "", "A"}, {"A", "B", "A → B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "|" + c.end);
        NoaaSegment segment;
        segment.startName = QString::fromUtf8(c.start);
        segment.endName = QString::fromUtf8(c.end);
        EXPECT_EQ(segment.breakpointText(), QString::fromUtf8(c.text));
    }
}

TEST(NoaaTsunamiMessage, EventKeyAndCentres) {
    NoaaTsunamiMessage message;
    message.center = NoaaCenter::ntwc;
    message.eventId = QStringLiteral("ak1234");
    // The key puts a code for the centre before the event id, so the same id from two centres
    // gives two keys.
    EXPECT_EQ(message.eventKey(), u"PAAQ-ak1234");
    message.center = NoaaCenter::ptwc;
    EXPECT_EQ(message.eventKey(), u"PHEB-ak1234");
    EXPECT_EQ(label(NoaaCenter::ntwc), u"NTWC");
    EXPECT_EQ(label(NoaaCenter::ptwc), u"PTWC");
    EXPECT_EQ(enumFromName<NoaaCenter>(u"ptwc"), NoaaCenter::ptwc);
    EXPECT_EQ(enumFromName<NoaaStatus>(u"exercise"), NoaaStatus::exercise);
}

TEST(NoaaTsunamiMessage, AlertLevels) {
    // Runs over every value of the enum, so a level added later is expected to be no alert until
    // it is listed here.
    for (NoaaLevel level : enumValues<NoaaLevel>()) {
        SCOPED_TRACE(enumText(level).toStdString());
        const bool alert = level == NoaaLevel::warning || level == NoaaLevel::advisory ||
                           level == NoaaLevel::watch || level == NoaaLevel::threat;
        EXPECT_EQ(isAlert(level), alert);
    }
    EXPECT_EQ(enumText(NoaaLevel::information), u"NoaaLevel.information");
}

}  // namespace
}  // namespace varnek
