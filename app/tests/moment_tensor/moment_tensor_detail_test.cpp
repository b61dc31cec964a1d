/*
 * Drives the moment tensor detail widget and its official image dialog as a user would, and reads
 * the outcome back through object names such as title or footer. The first tests feed in solutions
 * with chosen gaps and read the rows. The later ones press the image button and follow the request
 * until the dialog shows a picture, reports it unavailable or is closed. Replies arrive
 * asynchronously, so those tests wait for a state before they check it.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

#include "moment_tensor/moment_tensor_test_support.h"
#include "services/cloud/cloud_error.h"
#include "services/products/moment_tensors/feed_moment_tensor_service.h"
#include "support/eventually.h"
#include "support/feed/fake_catalog_feed.h"
#include "support/interface_language.h"
#include "support/qt_printers.h"
#include "support/virtual_clock.h"
#include "ui/moment_tensor/decomposition_bar.h"
#include "ui/moment_tensor/moment_tensor_detail.h"
#include "ui/moment_tensor/official_image_dialog.h"

namespace varnek {
namespace {

using nlohmann::json;
using testing::eventually;
using testing::FakeCatalogFeed;
using testing::valueIn;

QString titleOf(const MomentTensorDetail& detail) {
    return detail.findChild<QLabel*>(QStringLiteral("title"))->text();
}

// Widgets made by detailOf are given the fixture's service, regions and clock, and their back
// callback captures the fixture, so they must be destroyed before it. Holding them in locals of
// the test ensures that.
class MomentTensorDetailTest : public ::testing::Test {
protected:
    std::unique_ptr<MomentTensorDetail> detailOf(const MomentTensorSolution& solution) {
        return std::make_unique<MomentTensorDetail>(solution, service, noRegions.regions, clock,
                                                    [this] { ++backs; });
    }

    // Row names contain interface text, for instance info:Origin time, so the lookups depend on
    // English being set before a widget is built.
    testing::InterfaceLanguage english{QStringLiteral("en")};
    testing::VirtualClock clock;
    testing::ScriptedMomentTensors service;
    testing::NoRegions noRegions;
    int backs = 0;
};

TEST_F(MomentTensorDetailTest, MissingValuesReadADashAndTheTitleFallsBackToTheCatalogue) {
    MomentTensorSolution solution;
    solution.mtId = 42;
    solution.region = QStringLiteral("NEAR COAST OF YAMAGATA");
    solution.eventMagnitude = 6.1;
    solution.eventMagnitudeType = QStringLiteral("mb");
    const auto detail = detailOf(solution);

    // No moment magnitude is set, so the title takes the catalogue value 6.1. The Mw row still
    // reads a dash, which keeps the substitute from passing as Mw.
    EXPECT_EQ(titleOf(*detail), QStringLiteral("M6.1"));
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("region"))->text(),
              QStringLiteral("NEAR COAST OF YAMAGATA"));
    EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Moment magnitude Mw")), QStringLiteral("—"));
    EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Catalog magnitude")),
              QStringLiteral("6.1 (mb)"));
    EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Origin time")), QStringLiteral("—"));
    EXPECT_EQ(valueIn(*detail, QStringLiteral("plane:Nodal plane NP1")),
              QStringLiteral("Strike — / Dip — / Rake —"));
    EXPECT_EQ(valueIn(*detail, QStringLiteral("info:P axis (compression)")), QStringLiteral("—"));
    // Nothing to share the bar: the ratio row stands in for bar and legend.
    EXPECT_EQ(detail->findChild<DecompositionBar*>(), nullptr);
    EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Decomposition ratio")), QStringLiteral("—"));
    EXPECT_EQ(
        detail->findChild<QWidget*>(QStringLiteral("info:Tensor components (rr/tt/pp/rt/rp/tp)")),
        nullptr);
    EXPECT_EQ(detail->findChild<QLabel*>(QStringLiteral("footer"))->text(),
              QStringLiteral("Source: EMSC Moment Tensor Web Service · mt_id 42"));

    detail->findChild<QAbstractButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(MomentTensorDetailTest, DecompositionRowsFollowTheShares) {
    struct Case {
        std::optional<double> dc;
        std::optional<double> clvd;
        std::optional<double> iso;
        std::optional<std::array<int, 3>> bar;
        const char* legend;  // DC, CLVD, ISO
    };
    // Bar weights are percentages times 100, held between 0 and 10000, while the legend keeps the
    // raw figure: 120 weighs 10000 but reads 120%, and -10 weighs 0 but reads -10%. For 0.004 the
    // weight is 0.4, which rounds to 0, so no bar is made.
    const std::vector<Case> cases{
        {70, 20, 10, std::array{7000, 2000, 1000}, "DC 70%|CLVD 20%|ISO 10%"},
        {120, std::nullopt, std::nullopt, std::array{10000, 0, 0}, "DC 120%|CLVD —|ISO —"},
        {90, -10, 20, std::array{9000, 0, 2000}, "DC 90%|CLVD -10%|ISO 20%"},
        {0.004, std::nullopt, std::nullopt, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        MomentTensorSolution solution;
        solution.percentDc = c.dc;
        solution.percentClvd = c.clvd;
        solution.percentIso = c.iso;
        const auto detail = detailOf(solution);
        const auto* bar = detail->findChild<DecompositionBar*>();
        ASSERT_EQ(bar != nullptr, c.bar.has_value()) << c.dc.value_or(-1);
        if (bar == nullptr) {
            EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Decomposition ratio")),
                      QStringLiteral("—"));
            EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Double-couple DC")),
                      QStringLiteral("0%"));
            // Skips the legend checks, because this row's legend is a null pointer and splitting
            // it would not yield the three parts indexed below.
            continue;
        }
        EXPECT_EQ(bar->weights(), *c.bar);
        const QStringList legend = QString::fromUtf8(c.legend).split(u'|');
        EXPECT_EQ(valueIn(*detail, QStringLiteral("legend:DC")), legend[0]);
        EXPECT_EQ(valueIn(*detail, QStringLiteral("legend:CLVD")), legend[1]);
        EXPECT_EQ(valueIn(*detail, QStringLiteral("legend:ISO")), legend[2]);
    }
}

TEST_F(MomentTensorDetailTest, ComponentsRowNeedsMrrAndTheFooterTakesTheEventId) {
    MomentTensorSolution solution;
    solution.mtId = 7;
    solution.eventUnid = QStringLiteral("20190618_0000106");
    // Setting mrr is enough to bring up the components row; the five unset ones read dashes. In
    // the first test, where mrr is missing, the row does not exist.
    solution.mrr = 1.5;
    solution.catalog = QStringLiteral("GCMT");
    const auto detail = detailOf(solution);
    EXPECT_EQ(valueIn(*detail, QStringLiteral("info:Tensor components (rr/tt/pp/rt/rp/tp)")),
              QStringLiteral("1.50 / — / — / — / — / —"));
    EXPECT_EQ(
        detail->findChild<QLabel*>(QStringLiteral("footer"))->text(),
        QStringLiteral("Source: EMSC Moment Tensor Web Service · mt_id 7 · 20190618_0000106"));
}

QByteArray pngBytes() {
    // Larger than the picture the dialog shows, and twice as wide as high: scaled by 2/3 it
    // becomes 200 by 100, so the size check also proves that the ratio is kept.
    QImage image(300, 150, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

OfficialImageDialog* pressOfficialImage(QWidget& detail) {
    detail.findChild<QAbstractButton*>(QStringLiteral("officialImage"))->click();
    // A closed dialog can remain a child until it is actually deleted, so the last child is taken
    // as the one just opened.
    const QList<OfficialImageDialog*> dialogs = detail.findChildren<OfficialImageDialog*>();
    return dialogs.isEmpty() ? nullptr : dialogs.back();
}

// The real service over a feed that answers the image scope as the test scripts it.
TEST_F(MomentTensorDetailTest, OfficialImageIsShownWithinItsBoxOrReadsUnavailable) {
    struct Case {
        const char* name;
        std::vector<FakeCatalogFeed::Step> steps;
        OfficialImageDialog::State state;
    };
    std::vector<Case> cases;
    cases.push_back({"png",
                     {FakeCatalogFeed::resource({{"png", pngBytes().toBase64().toStdString()}})},
                     OfficialImageDialog::State::shown});
    cases.push_back({"denied",
                     {CloudError(QStringLiteral("feed_denied"))},
                     OfficialImageDialog::State::unavailable});
    cases.push_back({"switched off",
                     {FakeCatalogFeed::switchedOff()},
                     OfficialImageDialog::State::unavailable});
    cases.push_back({"bad base64",
                     {FakeCatalogFeed::resource({{"png", "@@not base64@@"}})},
                     OfficialImageDialog::State::unavailable});
    cases.push_back(
        {"not an image",
         {FakeCatalogFeed::resource({{"png", QByteArray("plain words").toBase64().toStdString()}})},
         OfficialImageDialog::State::unavailable});
    for (Case& c : cases) {
        auto feed = std::make_unique<FakeCatalogFeed>(&clock);
        // Kept because ownership of the feed moves into the service, while the test still has to
        // script it and read its record.
        FakeCatalogFeed* scripted = feed.get();
        scripted->script(QStringLiteral("moment.image.7"), std::move(c.steps));
        FeedMomentTensorService real(std::move(feed), clock);
        MomentTensorSolution solution;
        solution.mtId = 7;
        // Declared after the service so that it is destroyed first, while the service it was given
        // still exists.
        MomentTensorDetail detail(solution, real, noRegions.regions, clock, {});
        OfficialImageDialog* dialog = pressOfficialImage(detail);
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_TRUE(eventually([&] {
            return dialog->state() != OfficialImageDialog::State::loading;
        })) << c.name;
        EXPECT_EQ(dialog->state(), c.state) << c.name;
        if (c.state == OfficialImageDialog::State::shown) {
            EXPECT_EQ(dialog->image().size(), QSize(200, 100));
        }
        // Every press asks again.
        dialog->reject();
        pressOfficialImage(detail);
        // A second entry in the feed's record shows that neither a picture nor a failure from the
        // first press is reused.
        EXPECT_TRUE(eventually([&] { return scripted->scopes().size() == 2; })) << c.name;
    }
}

TEST_F(MomentTensorDetailTest, AnImageArrivingAfterTheDialogClosedIsDropped) {
    MomentTensorSolution solution;
    solution.mtId = 9;
    const auto detail = detailOf(solution);
    // QPointer turns null when the dialog is deleted, which lets the test see that closing also
    // destroys it.
    QPointer<OfficialImageDialog> dialog = pressOfficialImage(*detail);
    // The request has to be pending before the dialog closes, otherwise there would be no late
    // reply to deliver.
    ASSERT_TRUE(eventually([&] { return service.images.size() == 1; }));
    EXPECT_EQ(service.imageIds.front(), 9);
    EXPECT_EQ(dialog->state(), OfficialImageDialog::State::loading);
    dialog->reject();
    ASSERT_TRUE(eventually([&] { return dialog.isNull(); }));
    service.images.front()->resolve(pngBytes());
    // Lets the code waiting for the reply run; without this the final check could pass before the
    // late image was handled.
    runPostedResumes();
    EXPECT_TRUE(detail->findChildren<OfficialImageDialog*>().isEmpty());
}

TEST_F(MomentTensorDetailTest, APressOutsideTheImageDialogClosesIt) {
    MomentTensorSolution solution;
    solution.mtId = 9;
    const auto detail = detailOf(solution);
    QPointer<OfficialImageDialog> dialog = pressOfficialImage(*detail);
    ASSERT_NE(dialog, nullptr);
    // Positions are relative to the dialog. Four pixels below the top is still inside; the second
    // click lies to the left and below, yet is sent to the dialog itself, which has to judge by
    // position.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(dialog->width() / 2, 4));
    EXPECT_FALSE(dialog.isNull()) << "a press inside keeps it";
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(-20, dialog->height() + 20));
    EXPECT_TRUE(eventually([&] { return dialog.isNull(); }));
}

}  // namespace
}  // namespace varnek
