#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "products/moment_tensor_solution.h"

class QVBoxLayout;

namespace varnek {

class Clock;
class DetailTopBar;
class EpicenterRegions;
class LazyTileList;
class MomentTensorService;
class PullRefreshList;

// The list of the latest moment-tensor solutions that the page and the sidebar panel share: a
// header with the count, the catalogue's total and a refresh button, then the first load's
// spinner, the failure with Retry, the empty text or the tiles (built as they scroll into
// view), each of which can be pulled down to refresh. It loads without force when made, so the
// service's five-minute cache answers a list made again; refresh, pull and Retry force a new read.
// Loads are not numbered: each reply is applied as it arrives, and a failure with tiles on screen
// changes nothing visible.
class MomentTensorListBody : public QWidget {
    Q_OBJECT
public:
    enum class Shown { spinner, failure, empty, list };

    struct Actions {
        std::function<void(const MomentTensorSolution&)> select;
        // When given, the header has a back button that runs it.
        std::function<void()> back;
    };

    MomentTensorListBody(MomentTensorService& service, EpicenterRegions& regions, Clock& clock,
                         Actions actions, QWidget* parent = nullptr);

    Shown shown() const { return m_shown; }
    const QList<MomentTensorSolution>& items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_error; }

private:
    QWidget* header();
    QCoro::Task<void> load(bool force);
    // Shows the body's state, the tiles built afresh only when the items changed.
    void render();
    QWidget* centredState(Shown shown);
    void showTiles();
    // A pull on list forces a read.
    void refreshOnPull(PullRefreshList& list);

    MomentTensorService& m_service;
    EpicenterRegions& m_regions;
    Clock& m_clock;
    Actions m_actions;
    QList<MomentTensorSolution> m_items;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<Shown> m_built;
    Shown m_shown = Shown::spinner;
    QList<MomentTensorSolution> m_builtItems;
    DetailTopBar* m_header = nullptr;
    PullRefreshList* m_list = nullptr;
    LazyTileList* m_tiles = nullptr;
};

}  // namespace varnek
