#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "products/ty_str.h"
#include "products/typhoon.h"
#include "products/wx_frames.h"

class QScrollArea;

namespace varnek {

// What the layer sheet shows, all of it the page's: the sheet keeps none of it.
struct TyphoonLayerValues {
    std::optional<Typhoon> typhoon{};  // its latest point's forecasts give the agency chips
    WxKind kind = WxKind::none;
    WxSatSource satSource = WxSatSource::himawari;
    HimawariProduct product = HimawariProduct::infrared;
    WxRadarSource radarSource = WxRadarSource::zjComposite;
    double opacity = 0.75;
    bool showForecasts = true;
    bool showWindRadii = true;
    bool showPoints = true;
    bool showLandfalls = true;
    QSet<QString> hiddenAgencies{};
};

// One callback per user action; the page stores the value and sets the sheet's values again.
struct TyphoonLayerCallbacks {
    std::function<void(WxKind)> onKind;
    std::function<void(WxSatSource)> onSatSource;
    std::function<void(HimawariProduct)> onProduct;
    std::function<void(WxRadarSource)> onRadarSource;
    std::function<void(double)> onOpacity;
    std::function<void(bool)> onForecasts;
    std::function<void(bool)> onWindRadii;
    std::function<void(bool)> onPoints;
    std::function<void(bool)> onLandfalls;
    // The agency and whether it is shown from now on.
    std::function<void(const QString&, bool)> onAgency;
};

// The typhoon page's layer sheet: the weather overlay's kind, source, product and opacity, the
// four track layers, the forecast agencies and the grade legend, in one scrolling column.
class TyphoonLayerSheet : public QWidget {
    Q_OBJECT
public:
    enum class Section {
        kind,
        satSource,
        product,
        singleNote,
        radarSource,
        radarNote,
        opacity,
        layers,
        agencies,
        legend
    };

    static constexpr double kMinOpacity = 0.2;
    static constexpr double kMaxOpacity = 1.0;

    TyphoonLayerSheet(TyphoonLayerValues values, TyphoonLayerCallbacks callbacks,
                      QWidget* parent = nullptr);

    const TyphoonLayerValues& values() const { return m_values; }
    const TyphoonLayerCallbacks& callbacks() const { return m_callbacks; }
    // Shows new values. Only the opacity changed: the slider is moved where it is, so a drag
    // goes on; else the column is built again.
    void setValues(TyphoonLayerValues values);

    // The sections shown, top to bottom.
    const QList<Section>& sections() const { return m_sections; }

    // The agencies of the latest point's forecasts, each once, in the order first met.
    static QStringList agencies(const std::optional<Typhoon>& typhoon);
    // The sections the values show, top to bottom.
    static QList<Section> sectionsOf(const TyphoonLayerValues& values);

    QSize sizeHint() const override;

private:
    void build();
    QWidget* buildColumn(const TyStr& tr);

    TyphoonLayerValues m_values;
    TyphoonLayerCallbacks m_callbacks;
    QList<Section> m_sections;
    QScrollArea* m_scroll = nullptr;
};

}  // namespace varnek
