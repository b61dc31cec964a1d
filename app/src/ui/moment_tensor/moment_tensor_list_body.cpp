/*
 * Loads the solutions in a coroutine and shows a spinner, a failure, an empty text or the tiles.
 * Construction, the refresh button, a pull and Retry all go through load, which calls render
 * before it waits and again once the reply or failure is in. render alone derives the visible
 * state from m_items, m_loading and m_error, and it rebuilds widgets only when that state or the
 * listed items differ from what was last built. The body may be deleted while a coroutine waits,
 * so each one checks an AliveGuard before it touches members again.
 */
#include "ui/moment_tensor/moment_tensor_list_body.h"

#include <QLabel>
#include <QVBoxLayout>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "services/products/moment_tensors/moment_tensor_service.h"
#include "theme/app_theme.h"
#include "ui/detail/centred_message.h"
#include "ui/detail/detail_text.h"
#include "ui/detail/detail_top_bar.h"
#include "ui/detail/lazy_tile_list.h"
#include "ui/detail/pull_refresh_list.h"
#include "ui/language/view_language.h"
#include "ui/moment_tensor/moment_tensor_texts.h"
#include "ui/moment_tensor/solution_tile.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// Space above the centred content, in pixels; the empty text uses the spinner's value too.
constexpr int kListSpinnerTop = 120;
constexpr int kListFailureTop = 100;

}  // namespace

MomentTensorListBody::MomentTensorListBody(MomentTensorService& service, EpicenterRegions& regions,
                                           Clock& clock, Actions actions, QWidget* parent)
    : QWidget(parent),
      m_service(service),
      m_regions(regions),
      m_clock(clock),
      m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("momentTensorList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header());
    // The states and the tiles are two lists, one of them shown, each to be pulled to refresh.
    m_list = new PullRefreshList(clock, this);
    refreshOnPull(*m_list);
    m_list->setObjectName(QStringLiteral("pullList"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_list, 1);
    m_tiles = new LazyTileList(clock, SolutionTile::kHeight, this);
    refreshOnPull(*m_tiles);
    m_tiles->setObjectName(QStringLiteral("tiles"));
    m_tiles->hide();
    column->addWidget(m_tiles, 1);
    // render writes to m_header, m_list and m_tiles, so all three must exist by now. m_loading
    // starts out true, which makes this first call build the spinner.
    render();
    startUnawaited(QStringLiteral("moment tensor list"), load(false));
}

void MomentTensorListBody::refreshOnPull(PullRefreshList& list) {
    connect(&list, &PullRefreshList::refreshRequested, this, [this, &list] {
        // The coroutine lambda captures nothing and takes its pointers as parameters. Parameters
        // are copied into the coroutine's frame, while captures would stay in the temporary lambda
        // object, which is gone by the time the coroutine resumes.
        startUnawaited(
            QStringLiteral("moment tensor pull"),
            [](MomentTensorListBody* body, PullRefreshList* pulled) -> QCoro::Task<void> {
                // The pulled list is a child of the body, so one guard answers for both. load
                // turns a std::exception into m_error instead of passing it on, so the refreshing
                // mark is also taken back after such a failure.
                const AliveGuard alive(body);
                co_await body->load(true);
                if (alive) {
                    pulled->setRefreshing(false);
                }
            }(this, &list));
    });
}

QWidget* MomentTensorListBody::header() {
    const TextLanguage language = viewLanguage(*this);
    // The subtitle is left to render, which needs m_header to be set before it first runs.
    m_header =
        new DetailTopBar(moment_tensor_texts::kListTitle.in(language).toString(),
                         moment_tensor_texts::kBack.in(language).toString(), m_actions.back, this);
    // The left margin is narrower beside a back button and wider where the title begins the row.
    m_header->setContentsMargins(m_actions.back ? 8 : 16, 6, 8, 6);
    IconButton* refresh = m_header->addAction(QStringLiteral("refresh"),
                                              moment_tensor_texts::kRefresh.in(language).toString(),
                                              QStringLiteral("refresh"));
    connect(refresh, &QAbstractButton::clicked, this,
            [this] { startUnawaited(QStringLiteral("moment tensor refresh"), load(true)); });
    return m_header;
}

// Keeps m_items while it waits, so a refresh leaves the tiles on screen and the spinner appears
// only when there is nothing to show. The old error is cleared before the first render, which is
// how Retry leads from the failure back to the spinner.
QCoro::Task<void> MomentTensorListBody::load(bool force) {
    const AliveGuard alive(this);
    m_loading = true;
    m_error.reset();
    render();
    try {
        // The reply goes into a local first, because the body may have been deleted during the
        // wait and m_items may be written only after the check.
        QList<MomentTensorSolution> items = co_await m_service.fetch(force);
        if (!alive) {
            co_return;
        }
        m_items = std::move(items);
        m_loading = false;
    } catch (const std::exception& failure) {
        // A failure can also arrive after the wait, so this path needs the same check before it
        // writes members.
        if (!alive) {
            co_return;
        }
        m_loading = false;
        m_error = QString::fromUtf8(failure.what());
    }
    render();
}

void MomentTensorListBody::render() {
    const TextLanguage language = viewLanguage(*this);
    // The catalogue's total is carried by the solutions themselves and read from the first one.
    // With no solutions, or no total on that one, the subtitle gives only the loaded count.
    const std::optional<qint64> total =
        m_items.isEmpty() ? std::nullopt : m_items.front().fullCount;
    // Set ahead of the early return below, so the counts stay current even when the widgets are
    // not rebuilt.
    m_header->subtitle()->setText(
        total ? moment_tensor_texts::kSubtitleWithTotal.in(language)
                    .toString()
                    .arg(m_items.size())
                    .arg(*total)
              : moment_tensor_texts::kSubtitle.in(language).toString().arg(m_items.size()));

    // Each of the first three states requires an empty list, so once there are solutions neither
    // loading nor an error replaces the tiles.
    if (m_loading && m_items.isEmpty()) {
        m_shown = Shown::spinner;
    } else if (m_error && m_items.isEmpty()) {
        m_shown = Shown::failure;
    } else if (m_items.isEmpty()) {
        m_shown = Shown::empty;
    } else {
        m_shown = Shown::list;
    }
    // m_built is empty until the first build, so the first call always gets past this. The items
    // are compared only for the list, because the other states do not show them. An unchanged
    // reply leaves the existing tiles alone.
    if (m_built == m_shown && (m_shown != Shown::list || m_builtItems == m_items)) {
        return;
    }
    m_built = m_shown;
    m_builtItems = m_items;
    if (m_shown == Shown::list) {
        showTiles();
    } else {
        // The list can be left when a later reply holds no solutions, so the tile list is emptied
        // before the state widget goes in.
        m_tiles->setContent(nullptr, 0, {});
        m_list->setWidget(centredState(m_shown));
    }
    m_tiles->setVisible(m_shown == Shown::list);
    m_list->setVisible(m_shown != Shown::list);
}

QWidget* MomentTensorListBody::centredState(Shown shown) {
    const TextLanguage language = viewLanguage(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* state = new QWidget(m_list);
    state->setObjectName(QStringLiteral("state"));
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(24, shown == Shown::failure ? kListFailureTop : kListSpinnerTop, 24,
                               24);
    column->setSpacing(10);
    if (shown == Shown::spinner) {
        column->addWidget(new ProgressRing(m_clock, 32, 3, state), 0, Qt::AlignHCenter);
    } else if (shown == Shown::empty) {
        QLabel* empty = detailText(moment_tensor_texts::kEmptyList.in(language).toString(),
                                   colors.onSurfaceVariant, 14, state, false, true);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
    } else {
        auto* failure = new CentredMessage(
            QStringLiteral("cloud_off"), moment_tensor_texts::kFailureTitle.in(language).toString(),
            m_error.value_or(QString()), moment_tensor_texts::kRetry.in(language).toString(),
            state);
        connect(failure, &CentredMessage::acted, this,
                [this] { startUnawaited(QStringLiteral("moment tensor retry"), load(true)); });
        column->addWidget(failure);
    }
    // The stretch takes up the spare height, so the content stays at its top margin instead of
    // spreading out.
    column->addStretch(1);
    return state;
}

void MomentTensorListBody::showTiles() {
    QLabel* footer =
        detailText(moment_tensor_texts::kListFooter.in(viewLanguage(*this)).toString(),
                   viewTheme(*this)->colors.onSurfaceVariant, 11, nullptr, false, true);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignCenter);
    // The tile maker runs later, as rows scroll into view, so it holds its own copy of the list.
    // Row numbers then keep matching the count given here even after m_items is replaced.
    const QList<MomentTensorSolution> items = m_items;
    m_tiles->setContent(
        nullptr, int(items.size()),
        [this, items](int row, QWidget* parent) {
            const MomentTensorSolution& solution = items.at(row);
            auto* tile = new SolutionTile(solution, m_regions, parent);
            // Capturing solution copies it into the handler, so a click does not depend on the
            // list the reference points into.
            connect(tile, &QAbstractButton::clicked, this, [this, solution] {
                if (m_actions.select) {
                    m_actions.select(solution);
                }
            });
            return tile;
        },
        footer);
}

}  // namespace varnek
