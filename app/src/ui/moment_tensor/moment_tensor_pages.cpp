/*
 * Hosts the moment-tensor list and detail in two ways: as pages on a PageStack, and as a panel
 * that swaps them in place. On the stack a chosen solution is pushed as a new page and its back
 * button pops it, while the panel discards the view it shows and builds the other one. The inputs
 * hold references and are copied from view to view, so the service, the regions and the clock must
 * outlive all of these widgets.
 */
#include "ui/moment_tensor/moment_tensor_pages.h"

#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/layout/page_stack.h"
#include "ui/moment_tensor/moment_tensor_detail.h"
#include "ui/moment_tensor/moment_tensor_list_body.h"
#include "ui/pages/pushed_page.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

QVBoxLayout* momentTensorColumn(QWidget& host) {
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void closeDetailPage(const QWidget& view) {
    // pop names no page, so this relies on the detail being the top one. Outside a stack, nothing
    // happens.
    if (PageStack* stack = PageStack::of(&view)) {
        stack->pop();
    }
}

}  // namespace

MomentTensorPage::MomentTensorPage(MomentTensorViewInputs inputs, std::function<void()> onClose,
                                   QWidget* parent)
    : QWidget(parent), m_inputs(inputs) {
    setObjectName(QStringLiteral("momentTensorPage"));
    momentTensorColumn(*this)->addWidget(new MomentTensorListBody(
        inputs.service, inputs.regions, inputs.clock,
        {.select =
             [this](const MomentTensorSolution& solution) {
                 // The stack is looked up at the click, since the page need not be in one yet
                 // while it is being constructed.
                 if (PageStack* stack = PageStack::of(this)) {
                     pushClosableOnEscape(
                         *stack, std::make_unique<MomentTensorDetailPage>(solution, m_inputs));
                 }
             },
         .back = std::move(onClose)},
        this));
}

MomentTensorDetailPage::MomentTensorDetailPage(const MomentTensorSolution& solution,
                                               MomentTensorViewInputs inputs, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("momentTensorDetailPage"));
    momentTensorColumn(*this)->addWidget(new MomentTensorDetail(
        solution, inputs.service, inputs.regions, inputs.clock, [this] { closeDetailPage(*this); },
        this));
}

MomentTensorPanel::MomentTensorPanel(MomentTensorViewInputs inputs, double width, QWidget* parent)
    : QWidget(parent), m_inputs(inputs) {
    setObjectName(QStringLiteral("momentTensorPanel"));
    // The fraction is cut off: 360.7 gives 360. This is an upper limit, not a fixed width.
    setMaximumWidth(int(width));
    // The column has to exist before showList, because show adds the view through layout().
    momentTensorColumn(*this);
    showList();
}

void MomentTensorPanel::showList() {
    // back is left empty here, so the list gets no back button in the panel.
    show(new MomentTensorListBody(
        m_inputs.service, m_inputs.regions, m_inputs.clock,
        {.select = [this](const MomentTensorSolution& solution) { select(solution); }}, this));
}

void MomentTensorPanel::select(const MomentTensorSolution& solution) {
    auto* detail = new MomentTensorDetail(
        solution, m_inputs.service, m_inputs.regions, m_inputs.clock, [this] { showList(); }, this);
    detail->setObjectName(QStringLiteral("detail:") + QString::number(solution.mtId));
    show(detail);
}

void MomentTensorPanel::show(QWidget* view) {
    // The view that asked for the change is still running its click handler.
    if (m_shown) {
        // Hiding takes the old view out of the layout's reckoning at once, so the two views do not
        // share the column until the deferred deletion runs.
        m_shown->hide();
        m_shown->deleteLater();
    }
    m_shown = view;
    layout()->addWidget(view);
    view->show();
}

// The colour is looked up at each paint, so a changed theme shows with the next repaint.
void MomentTensorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), viewTheme(*this)->colors.surfaceContainerLow);
}

}  // namespace varnek
