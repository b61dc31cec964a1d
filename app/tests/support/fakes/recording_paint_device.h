#pragma once

#include <QLineF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace varnek::testing {

// A paint device that draws nothing and writes down what a painter draws on it, in the
// painter's coordinates: the lines, the paths, and each text with the start of its baseline.
class RecordingPaintDevice : public QPaintDevice {
public:
    struct Text {
        QString text;
        QPointF at;
    };

    explicit RecordingPaintDevice(QSize size);
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;

    const std::vector<QLineF>& lines() const { return m_lines; }
    const std::vector<QPainterPath>& paths() const { return m_paths; }
    const std::vector<Text>& texts() const { return m_texts; }
    // The texts alone, in the order drawn.
    std::vector<QString> textsOnly() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    friend class Engine;

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
    std::vector<QLineF> m_lines;
    std::vector<QPainterPath> m_paths;
    std::vector<Text> m_texts;
};

}  // namespace varnek::testing
