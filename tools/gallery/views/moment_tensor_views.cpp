// The moment-tensor list page, the detail of the 2019-06-18 quick CMT off Yamagata as a page and
// in the 360-wide sidebar, and the official image dialog with its ball, from the stand-in's
// products (built from the Global CMT quick-CMT file; the balls are drawn, as none is public).

#include <QSize>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <stdexcept>

#include "gallery_registry.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "services/products/moment_tensors/moment_tensor_records.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "ui/moment_tensor/moment_tensor_detail.h"
#include "ui/moment_tensor/moment_tensor_pages.h"
#include "ui/moment_tensor/official_image_dialog.h"
#include "views/product_files_feed.h"

namespace varnek::gallery {
namespace {

const QString kYamagataUnid = QStringLiteral("C201906181322A");

QList<MomentTensorSolution> standinMomentCatalogue() {
    return moment_tensor_records::catalogFrom(standinProduct(QStringLiteral("moment.catalog.200")));
}

MomentTensorSolution yamagataSolution() {
    for (const MomentTensorSolution& solution : standinMomentCatalogue()) {
        if (solution.eventUnid == kYamagataUnid) {
            return solution;
        }
    }
    throw std::runtime_error("the stand-in's moment catalogue lacks the Yamagata solution");
}

// Answers at once from the stand-in's product files.
class StandinMomentTensors final : public MomentTensorService {
public:
    QCoro::Task<QList<MomentTensorSolution>> fetch(bool) override {
        co_return standinMomentCatalogue();
    }
    QCoro::Task<QByteArray> fetchOfficialBeachball(qint64 mtId) override {
        co_return moment_tensor_records::officialBeachballFrom(
            standinProduct(QStringLiteral("moment.image.") + QString::number(mtId)));
    }
    void dispose() override {}
};

// The view with what it is built on, which lives as long as it does.
class MomentTensorHost : public QWidget {
public:
    explicit MomentTensorHost(Clock& clock) : m_inputs{m_service, m_regions, clock} {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
    }
    ~MomentTensorHost() override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
    }

    MomentTensorViewInputs& inputs() { return m_inputs; }
    void add(QWidget* view) { m_column->addWidget(view); }

private:
    QTemporaryDir m_dir;
    OverseasGazetteer m_gazetteer{m_dir.filePath(QStringLiteral("gazetteer.json.gz"))};
    EpicenterRegions m_regions{m_dir.filePath(QStringLiteral("regions.json")), m_gazetteer};
    StandinMomentTensors m_service;
    MomentTensorViewInputs m_inputs;
    QVBoxLayout* m_column;
};

const GalleryRegistration kMomentTensorPageView{
    QStringLiteral("moment_tensor_page"), QSize(720, 760), [](const GalleryContext& context) {
        auto host = std::make_unique<MomentTensorHost>(context.clock);
        host->add(new MomentTensorPage(host->inputs(), [] {}));
        return host;
    }};

const GalleryRegistration kMomentTensorDetailView{
    QStringLiteral("moment_tensor_detail"), QSize(720, 1500), [](const GalleryContext& context) {
        auto host = std::make_unique<MomentTensorHost>(context.clock);
        host->add(new MomentTensorDetailPage(yamagataSolution(), host->inputs()));
        return host;
    }};

const GalleryRegistration kMomentTensorPanelView{
    QStringLiteral("moment_tensor_detail_panel"), QSize(360, 1500),
    [](const GalleryContext& context) {
        auto host = std::make_unique<MomentTensorHost>(context.clock);
        host->add(new MomentTensorDetail(yamagataSolution(), host->inputs().service,
                                         host->inputs().regions, context.clock, {}));
        return host;
    }};

const GalleryRegistration kOfficialImageView{
    QStringLiteral("moment_tensor_official_image"), QSize(320, 400),
    [](const GalleryContext& context) {
        auto host = std::make_unique<MomentTensorHost>(context.clock);
        OfficialImageDialog* dialog = OfficialImageDialog::open(
            host->inputs().service, yamagataSolution().mtId, context.clock, *host);
        // Shown inside the picture instead of as a window of its own.
        dialog->setWindowFlags(Qt::Widget);
        host->add(dialog);
        return host;
    }};

}  // namespace
}  // namespace varnek::gallery
