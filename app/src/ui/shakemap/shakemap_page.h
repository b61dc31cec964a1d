#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/shakemap.h"
#include "services/products/shakemap/shakemap_query.h"
#include "ui/detail/request_counter.h"
#include "ui/shakemap/shakemap_service_factory.h"

class QStackedWidget;

namespace varnek {

class ChipStrip;
class Clock;
class ClampedText;
class IconButton;
class ProgressRing;
class ProviderScope;
class ShakemapEventList;
class ShakemapService;
struct SmStr;

// The USGS ShakeMap events of a time-range preset or of the user's filters, newest or largest
// first, each opening its event map page. The list always answers the latest search: a reply
// to an earlier one is dropped. Searches go through the page's own service, over a feed of the
// signed-in account unless makeService gives another, disposed with the page.
class ShakemapPage : public QWidget {
    Q_OBJECT
public:
    explicit ShakemapPage(ProviderScope& scope, ShakemapServiceFactory makeService = {},
                          QWidget* parent = nullptr);
    ~ShakemapPage() override;

    const ShakemapQuery& query() const { return m_query; }
    std::optional<ShakemapPreset> preset() const { return m_preset; }
    bool isLoading() const { return m_loading; }

private:
    QCoro::Task<void> run(bool force);
    void startRun(bool force);
    void applyPreset(ShakemapPreset preset);
    void openFilters();
    void applyFilters(const ShakemapQuery& query);
    void open(const ShakemapEvent& event);
    ShakemapService& service();

    QWidget* titleArea(const SmStr& texts);
    QWidget* presetBand(const SmStr& texts);
    // Shows the state: chips, refresh button, summary line and main area.
    void rebuild();
    QString summaryText() const;

    ProviderScope& m_scope;
    Clock& m_clock;
    ShakemapServiceFactory m_makeService;
    std::unique_ptr<ShakemapService> m_service;

    std::optional<ShakemapPreset> m_preset = ShakemapPreset::week;
    ShakemapQuery m_query;
    std::optional<QList<ShakemapEvent>> m_events;
    bool m_loading = true;
    bool m_failed = false;
    RequestCounter m_requests{this};

    IconButton* m_refresh = nullptr;
    ChipStrip* m_presets = nullptr;
    ClampedText* m_summary = nullptr;
    ProgressRing* m_summaryRing = nullptr;
    QStackedWidget* m_body = nullptr;
    ShakemapEventList* m_list = nullptr;
};

}  // namespace varnek
