// The JMA XML sample browser over the shipped drill library, every category shown.

#include <QFile>
#include <QSize>

#include "config/asset_paths.h"
#include "gallery_registry.h"
#include "services/drills/jmaxml_sample.h"
#include "ui/drills/jmaxml_sample_browser.h"

namespace varnek::gallery {
namespace {

QList<JmaXmlSample> shippedSamples() {
    QFile index(asset_paths::assetPath(QStringLiteral("data/jmaxml_sample_index.json")));
    if (!index.open(QIODevice::ReadOnly)) {
        qFatal("the drill library index is missing");
    }
    return jmaxml_sample::readIndex(index.readAll());
}

const GalleryRegistration kJmaxmlBrowser{
    QStringLiteral("jmaxml_browser"), QSize(600, 900),
    [](const GalleryContext&) { return std::make_unique<JmaXmlSampleBrowser>(shippedSamples()); }};

}  // namespace
}  // namespace varnek::gallery
