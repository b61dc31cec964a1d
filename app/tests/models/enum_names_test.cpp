/*
 * Pins the exact names, the text with the type in front and the order of the values for the
 * product enums.
 */
#include <gtest/gtest.h>

#include "products/jma/jma_xml_report.h"
#include "products/wx_frames.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

TEST(EnumNames, FeedNamesTextFormsAndOrder) {
    EXPECT_EQ(enumFromName<JmaXmlReportCategory>(u"volcano"), JmaXmlReportCategory::volcano);
    // Names match by case, so a capital letter finds nothing.
    EXPECT_EQ(enumFromName<JmaXmlReportCategory>(u"Volcano"), std::nullopt);
    EXPECT_EQ(enumFromName<HimawariProduct>(u"waterVapor"), HimawariProduct::waterVapor);
    EXPECT_EQ(enumName(WxSatSource::zjCloud), u"zjCloud");
    EXPECT_EQ(enumText(WxKind::none), u"WxKind.none");
    EXPECT_EQ(enumValues<WxRadarSource>(),
              (std::array{WxRadarSource::zjComposite, WxRadarSource::jmaNowcast,
                          WxRadarSource::rainViewer}));
    // An empty name gives no value, although WxKind has a value called none.
    EXPECT_EQ(enumFromName<WxKind>(u""), std::nullopt);
}

}  // namespace
}  // namespace varnek
