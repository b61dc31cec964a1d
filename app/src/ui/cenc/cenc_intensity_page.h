#pragma once

#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "products/cenc_event.h"
#include "ui/detail/request_counter.h"

namespace varnek {

class Clock;
class EpicenterRegions;
class ProgressRing;
class ProviderScope;
class SegmentedControl;
class IconButton;

// The recent strong earthquakes of the CENC catalogue, for China and its vicinity or the whole
// world, each opening its intensity map. Loads are numbered: only the newest one's reply is
// shown, and a change of scope empties the list before its load starts. The service (read
// afresh at every load) keeps each scope for five minutes, so going back to a scope read
// recently costs no feed request.
class CencIntensityPage : public QWidget {
    Q_OBJECT
public:
    enum class Shown { spinner, failure, empty, list };

    explicit CencIntensityPage(ProviderScope& scope, QWidget* parent = nullptr);

    Shown shown() const { return m_shown; }
    const QList<CencEvent>& events() const { return m_events; }
    bool isLoading() const { return m_loading; }
    bool isWorldwide() const { return m_worldwide; }

private:
    QWidget* topBar();
    QWidget* scopeRow();
    QCoro::Task<void> load(bool force);
    void startLoad(bool force);
    void chooseScope(bool worldwide);
    void render();
    QWidget* listOfTiles();
    void openEvent(const CencEvent& event);

    ProviderScope& m_scope;
    EpicenterRegions& m_regions;
    Clock& m_clock;
    RequestCounter m_loads{this};
    QList<CencEvent> m_events;
    bool m_loading = true;
    bool m_failed = false;
    bool m_worldwide = false;
    Shown m_shown = Shown::spinner;
    std::optional<Shown> m_built;
    QList<CencEvent> m_builtEvents;
    IconButton* m_refresh = nullptr;
    SegmentedControl* m_scopes = nullptr;
    ProgressRing* m_spinner = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_bodyContent = nullptr;
};

}  // namespace varnek
