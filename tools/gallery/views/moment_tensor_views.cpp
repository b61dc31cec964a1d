// The moment-tensor list page, the Yamagata detail as a page and in the 360-wide sidebar, and
// the official image dialog with the catalogue's ball (drawn here, as none is public).

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "gallery_registry.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "moment_tensor_samples.h"
#include "ui/beachball/beachball.h"
#include "ui/moment_tensor/moment_tensor_detail.h"
#include "ui/moment_tensor/moment_tensor_pages.h"
#include "ui/moment_tensor/official_image_dialog.h"

namespace varnek::gallery {
namespace {

// The view with what it is built on, which lives as long as it does.
class MomentTensorHost : public QWidget {
public:
    explicit MomentTensorHost(Clock& clock, QByteArray png = {})
        : m_service(std::move(png)), m_inputs{m_service, m_regions, clock} {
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
    SampleMomentTensors m_service;
    MomentTensorViewInputs m_inputs;
    QVBoxLayout* m_column;
};

QByteArray officialBall() {
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const BeachballTensor tensor =
        BeachballTensor::fromCmt({4.98, -0.966, -4.01, -2.28, -3.61, -2.34});
    QPainter painter(&image);
    painter.drawPixmap(
        10, 10,
        Beachball::picture(BeachballPainter(tensor, BeachballPainter::resolutionFor(220), false,
                                            std::nullopt, std::nullopt),
                           220, 1));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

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
        auto host = std::make_unique<MomentTensorHost>(context.clock, officialBall());
        OfficialImageDialog* dialog = OfficialImageDialog::open(
            host->inputs().service, yamagataSolution().mtId, context.clock, *host);
        // Shown inside the picture instead of as a window of its own.
        dialog->setWindowFlags(Qt::Widget);
        host->add(dialog);
        return host;
    }};

}  // namespace
}  // namespace varnek::gallery
