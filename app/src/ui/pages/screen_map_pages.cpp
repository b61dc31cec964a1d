/*
 * Implements the MapPages interface on top of one provider scope. Gated pages and the CENC
 * intensity page are passed to shared helpers, while the waveform dialog is assembled here around
 * its own gate. The scope is held by reference, so it has to outlive the object that the provider
 * at the end creates from it.
 */
#include <QDialog>
#include <QVBoxLayout>

#include "map/map_layer_view.h"
#include "map/map_pages.h"
#include "models/station.h"
#include "ui/cenc/cenc_intensity_map_page.h"
#include "ui/gate/cloud_feature_gate.h"
#include "ui/pages/gated_page.h"
#include "ui/station_waveform/station_waveform_window.h"

namespace varnek {
namespace {

const QString kWaveformGateFeature = QStringLiteral("waveform");

// The map's pages as the screens make them, each inside its feature gate of `scope`.
class ScreenMapPages : public MapPages {
public:
    explicit ScreenMapPages(ProviderScope& scope) : m_scope(scope) {}

    void openGated(const QWidget& from, const MapPageRequest& request) override {
        pushGatedPage(from, m_scope, request.feature, request.source, request.page);
    }

    std::unique_ptr<QWidget> cencIntensityPage(const CencEvent& event) override {
        return makeCencIntensityMapPage(m_scope, event);
    }

    QDialog* openWaveformDialog(QWidget& parent, const Station& station) override {
        auto* dialog = new QDialog(&parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        dialog->setWindowTitle(station.name);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(16, 16, 16, 16);
        // The station is captured by value, so the builder can still run after this call has
        // returned. The gate has no parent until addWidget() hands it to the dialog.
        auto* gate = new CloudFeatureGate(
            m_scope, kWaveformGateFeature, std::nullopt, [scope = &m_scope, station, dialog] {
                auto window = std::make_unique<StationWaveformWindow>(*scope, station);
                QObject::connect(window.get(), &StationWaveformWindow::closeRequested, dialog,
                                 &QDialog::reject);
                return window;
            });
        QObject::connect(gate, &CloudFeatureGate::backRequested, dialog, &QDialog::reject);
        layout->addWidget(gate);
        // Returns at once, so the caller gets a dialog that is already open and deletes itself
        // when closed.
        dialog->open();
        return dialog;
    }

private:
    ProviderScope& m_scope;
};

}  // namespace

const Provider<Instance<MapPages>> mapPagesProvider{[](ProviderScope& scope) {
    return std::make_unique<Instance<MapPages>>(std::make_shared<ScreenMapPages>(scope));
}};

}  // namespace varnek
