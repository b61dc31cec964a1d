#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/jma/jma_shindo_master.h"
#include "products/jma/jma_shindo_query.h"
#include "services/products/jma_shindo/jma_shindo_presets.h"
#include "ui/detail/request_counter.h"
#include "ui/jma_shindo/jma_shindo_feed_factory.h"

class QLabel;
class QStackedWidget;

namespace varnek {

class CatalogFeed;
class ChipStrip;
class ClampedText;
class Clock;
class IconButton;
class JmaShindoService;
class LazyTileList;
class ProgressRing;
class ProviderScope;
class SegmentedControl;
struct JmaShindoEvent;
struct JsStr;

// The JMA seismic-intensity database since 1919: nine ready-made searches, the answer as a list
// of earthquakes (each opening its station map) or as counts by intensity class, and refresh.
// Only the latest search's reply is shown. The first search runs at once for the week up to two
// days ago, while the database's master data loads; the week is searched again up to the
// master's last day when the user has not touched the search meanwhile.
class JmaShindoPage : public QWidget {
    Q_OBJECT
public:
    explicit JmaShindoPage(ProviderScope& scope, JmaShindoFeedFactory makeFeed = {},
                           QWidget* parent = nullptr);
    ~JmaShindoPage() override;

    const JmaShindoQuery& query() const { return m_query; }
    std::optional<JmaShindoPreset> preset() const { return m_preset; }
    bool isCountsMode() const { return m_counts; }
    bool isLoading() const { return m_loading; }
    const std::optional<JmaShindoMaster>& master() const { return m_master; }
    bool masterFailed() const { return m_masterFailed; }
    // The master's last day, or two days before now while there is no master.
    QDateTime periodEnd() const;

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> run(bool force);
    void startRun(bool force);
    void applyPreset(JmaShindoPreset preset, const QDateTime& end);
    void switchMode(bool counts);
    void openFilters();
    QCoro::Task<void> reloadMaster();
    void openEvent(const JmaShindoEvent& event);
    void setQuery(JmaShindoQuery query);
    JmaShindoService& service();

    QWidget* topBar(const JsStr& texts);
    QWidget* modeRow(const JsStr& texts);
    // Shows the state: subtitle, actions, chips, mode, ring and body.
    void rebuild();
    // Builds the body's widgets of the current result and mode when either changed.
    void buildResultBody();
    QWidget* headerLines() const;

    ProviderScope& m_scope;
    Clock& m_clock;
    JmaShindoFeedFactory m_makeFeed;
    std::unique_ptr<JmaShindoService> m_service;

    std::optional<JmaShindoMaster> m_master;
    bool m_masterFailed = false;
    JmaShindoQuery m_query;
    // Counts every replacement of the query: the master's arrival reruns the week only when
    // the query is still the one the page started with.
    int m_queryVersion = 0;
    std::optional<JmaShindoPreset> m_preset = JmaShindoPreset::week;
    bool m_counts = false;
    std::optional<JmaShindoSearchResult> m_result;
    int m_resultVersion = 0;
    bool m_loading = true;
    bool m_failed = false;
    RequestCounter m_requests{this};

    ClampedText* m_subtitle = nullptr;
    IconButton* m_filter = nullptr;
    IconButton* m_refresh = nullptr;
    ChipStrip* m_presets = nullptr;
    SegmentedControl* m_mode = nullptr;
    ProgressRing* m_modeRing = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_resultView = nullptr;
    LazyTileList* m_list = nullptr;
    std::optional<std::pair<int, bool>> m_builtFor;
};

}  // namespace varnek
