/*
 * Lists the typhoons of one year and lets the user change the year. Each load runs through fetch,
 * which sets the state and calls showBody twice, once for the spinner and once for the outcome;
 * form turns that state into the one body to show. A request ticket makes an overtaken load end
 * without touching the state. The header stays in place while the body below it is replaced.
 */
#include "ui/typhoon/typhoon_history_sheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "async/unawaited_task.h"
#include "services/products/typhoon/typhoon_service.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/typhoon/typhoon_sheet_row.h"
#include "ui/widgets/progress_ring.h"

namespace varnek {
namespace {

// The body's message in the middle of the sheet.
QWidget* centred(QWidget* inside, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    // Equal stretches above and below keep the content in the vertical middle.
    column->addStretch(1);
    column->addWidget(inside, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

}  // namespace

TyphoonHistorySheet::TyphoonHistorySheet(TyphoonService& service, Clock& clock, int currentYear,
                                         QWidget* parent)
    : QWidget(parent), m_service(service), m_clock(clock), m_year(currentYear) {
    setObjectName(QStringLiteral("typhoonHistorySheet"));
    const TyStr tr = TyStr::of(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 0, 16, 8);
    auto* header = new QHBoxLayout;
    auto* title =
        new ClampedText(tr.history(), TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
    title->setBold(true);
    header->addWidget(title, 1);
    header->addWidget(new ClampedText(tr.year() + QStringLiteral("  "), TextRole::bodyMedium,
                                      ClampedText::Ink::normal, 1, this));
    m_years = new QComboBox(this);
    m_years->setObjectName(QStringLiteral("typhoonHistoryYear"));
    // The lower bound is exclusive: from 2024 with 31 years the list runs from 2024 down to 1994.
    // The year is also stored as item data, which pickYear searches.
    for (int year = currentYear; year > currentYear - kYears; --year) {
        m_years->addItem(QString::number(year), year);
    }
    // The activated signal comes from user choices alone, so the setCurrentIndex call in pickYear
    // does not lead back here. It also fires when the same entry is chosen again, which pickYear
    // ignores.
    connect(m_years, &QComboBox::activated, this,
            [this](int index) { pickYear(m_years->itemData(index).toInt()); });
    header->addWidget(m_years);
    m_column->addLayout(header);
    load();
}

// The order of the checks matters: m_items may still hold the list of an earlier load while a new
// one runs, and the loading check hides it. A missing list and an empty one both count as empty.
TyphoonHistorySheet::Form TyphoonHistorySheet::form() const {
    if (m_loading) {
        return Form::loading;
    }
    if (m_failed) {
        return Form::failure;
    }
    return m_items && !m_items->isEmpty() ? Form::list : Form::empty;
}

void TyphoonHistorySheet::pickYear(int year) {
    if (year == m_year) {
        return;
    }
    m_year = year;
    // Brings the box into line when the year was picked from code. A year that is not on offer
    // gives index -1, which leaves the box without a selection, but the year is loaded all the
    // same.
    m_years->setCurrentIndex(m_years->findData(year));
    load();
}

// A typhoon with a known start and no end keeps the arrow with nothing after it; without a start
// the whole span is left out, even if an end is known.
QString TyphoonHistorySheet::subtitle(const TyStr& tr, const TyphoonBrief& brief) {
    QStringList parts;
    const std::optional<int> number = brief.number();
    parts.append(number ? tr.typhoonNo(*number) : brief.id);
    if (brief.enName && !brief.enName->isEmpty()) {
        parts.append(*brief.enName);
    }
    if (brief.start) {
        parts.append(typhoon::formatBeijing(*brief.start) + QStringLiteral(" → ") +
                     (brief.end ? typhoon::formatBeijing(*brief.end) : QString()));
    }
    return parts.join(QStringLiteral(" · "));
}

void TyphoonHistorySheet::load() {
    startUnawaited(QStringLiteral("typhoon year list"), fetch());
}

// The ticket must be taken before the wait, so that a later call makes this one outdated. The
// spinner is shown before the first suspension.
QCoro::Task<void> TyphoonHistorySheet::fetch() {
    const RequestTicket ticket = m_requests.start();
    m_loading = true;
    m_failed = false;
    showBody();
    std::optional<QList<TyphoonBrief>> items = co_await m_service.fetchYear(m_year);
    // A newer load has by now set the flags and the body for its own year, so an outdated answer
    // must not write to them, whether it succeeded or failed.
    if (!ticket.current()) {
        co_return;
    }
    m_loading = false;
    // No value means the load failed, while an empty list is a good answer. This has to be read
    // before the items are moved away.
    m_failed = !items.has_value();
    m_items = std::move(items);
    showBody();
}

void TyphoonHistorySheet::showBody() {
    const TyStr tr = TyStr::of(this);
    if (m_body) {
        // The call may come from a click on the retry button inside this very body, so deletion
        // waits for the event loop. Hiding it at once takes it out of the layout, so the old and
        // new bodies do not share the space.
        m_body->hide();
        m_body->deleteLater();
    }
    switch (form()) {
        case Form::loading:
            m_body = centred(new ProgressRing(m_clock, 24, 2.5, this), this);
            break;
        case Form::failure: {
            auto* box = new QWidget(this);
            auto* column = new QVBoxLayout(box);
            column->addWidget(new ClampedText(tr.loadFailed(), TextRole::bodyMedium,
                                              ClampedText::Ink::normal, 1, box),
                              0, Qt::AlignHCenter);
            auto* retry = new QPushButton(tr.retry(), box);
            retry->setObjectName(QStringLiteral("typhoonHistoryRetry"));
            retry->setFlat(true);
            // Retry loads m_year again, the year shown in the box.
            connect(retry, &QPushButton::clicked, this, &TyphoonHistorySheet::load);
            column->addWidget(retry, 0, Qt::AlignHCenter);
            m_body = centred(box, this);
            break;
        }
        case Form::empty:
            m_body = centred(new ClampedText(tr.noHistory(), TextRole::bodyMedium,
                                             ClampedText::Ink::muted, 2, this),
                             this);
            break;
        case Form::list: {
            m_body = new QWidget(this);
            m_body->setObjectName(QStringLiteral("typhoonHistoryList"));
            QVBoxLayout* rows = sheetScrollingColumn(m_body);
            // The list is set and has entries here, because form answers list in no other case.
            for (auto brief = m_items->crbegin(); brief != m_items->crend(); ++brief) {
                auto* row =
                    new TyphoonSheetRow(nullptr, brief->isNamed() ? brief->name : tr.unnamed(),
                                        subtitle(tr, *brief), true);
                // The handler keeps its own copy of the entry, as m_items is replaced by the next
                // load while the old rows may still exist.
                connect(row, &QAbstractButton::clicked, this,
                        [this, chosen = *brief] { Q_EMIT picked(chosen); });
                rows->addWidget(row);
            }
            rows->addStretch(1);
            break;
        }
    }
    m_column->addWidget(m_body, 1);
}

}  // namespace varnek
