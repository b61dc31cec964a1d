/*
 * Lets a painter run on a device without pixels: the painter gets its engine from the device, and
 * the engine appends lines, paths and texts to the device's lists, mapped through the painter's
 * current transform. The lists are separate, so the order between a line and a text is not kept.
 * Nothing here clears them, so several painting sessions on one device add up.
 */
#include "support/fakes/recording_paint_device.h"

#include <QPaintEngine>
#include <QTransform>

namespace varnek::testing {

class RecordingPaintDevice::Engine final : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from applying the transform itself, so each draw call
    // here has to map its points.
    explicit Engine(RecordingPaintDevice& device)
        : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // QPainter reports only what has changed, so the last transform is kept until the next
        // change.
        if (state.state() & QPaintEngine::DirtyTransform) {
            m_transform = state.transform();
        }
    }
    Type type() const override { return QPaintEngine::User; }

    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            m_device.m_lines.push_back(m_transform.map(lines[i]));
        }
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            m_device.m_lines.push_back(m_transform.map(QLineF(lines[i])));
        }
    }
    void drawPath(const QPainterPath& path) override {
        m_device.m_paths.push_back(m_transform.map(path));
    }
    // The mode is ignored and the path is not closed: a triangle and an open polyline over the
    // same three points are recorded alike.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        QPainterPath path;
        if (count > 0) {
            path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        }
        m_device.m_paths.push_back(m_transform.map(path));
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        m_device.m_texts.push_back({item.text(), m_transform.map(at)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

private:
    RecordingPaintDevice& m_device;
    QTransform m_transform;
};

RecordingPaintDevice::RecordingPaintDevice(QSize size)
    : m_size(size), m_engine(std::make_unique<Engine>(*this)) {}

// Defined here because unique_ptr needs the complete Engine to delete it.
RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const {
    return m_engine.get();
}

std::vector<QString> RecordingPaintDevice::textsOnly() const {
    std::vector<QString> texts;
    for (const Text& text : m_texts) {
        texts.push_back(text.text);
    }
    return texts;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // At 96 dpi, 960 pixels are 10 inches or 254 mm, so a width of 480 gives 127.
            // Multiplying first keeps the integer division from giving 0 below 960.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
    }
}

}  // namespace varnek::testing
