/*
 * Opens a frameless dialog at a height taken from its content, from a fixed share of the window or
 * from a share the user drags. open() creates, places and shows it; after that place() recomputes
 * the geometry from heightInWindow. A drag changes m_dragShare and calls place() again, so both
 * paths use the same calculation.
 */
#include "ui/detail/modal_sheet.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/widgets/bottom_sheet.h"

namespace varnek {

ModalSheet* ModalSheet::open(QWidget* content, QWidget& page, SheetHeight height) {
    auto* sheet = new ModalSheet(content, page, height);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->place();
    // Qualified because the static open above hides QDialog's own, which shows the dialog
    // window-modally and returns at once.
    sheet->QDialog::open();
    return sheet;
}

ModalSheet::ModalSheet(QWidget* content, QWidget& page, SheetHeight height)
    : QDialog(&page, Qt::Dialog | Qt::FramelessWindowHint),
      m_content(content),
      m_window(page.window()),
      m_height(height),
      m_dragShare(height.initial) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // The top margin keeps content out of the handle zone, so presses there reach the sheet and
    // can start a drag.
    column->setContentsMargins(0, bottom_sheet::kHandleZone, 0, 0);
    column->addWidget(content);
}

int ModalSheet::heightInWindow() const {
    // The window pointer turns null when the window is destroyed; the height then counts as 0.
    const int windowHeight = m_window ? m_window->height() : 0;
    switch (m_height.kind) {
        case SheetHeight::Kind::content:
            return m_content->sizeHint().height() + bottom_sheet::kHandleZone;
        case SheetHeight::Kind::share:
            return static_cast<int>(windowHeight * m_height.initial);
        case SheetHeight::Kind::draggable:
            return static_cast<int>(windowHeight * m_dragShare);
    }
    return 0;
}

void ModalSheet::place() {
    if (m_window) {
        bottom_sheet::placeInWindow(*this, *m_window, kMaxWidth, heightInWindow());
    }
}

void ModalSheet::paintEvent(QPaintEvent*) {
    bottom_sheet::paint(*this);
}

void ModalSheet::mousePressEvent(QMouseEvent* event) {
    if (m_height.kind == SheetHeight::Kind::draggable &&
        event->position().y() < bottom_sheet::kHandleZone) {
        // Global coordinates, because the sheet moves under the pointer during the drag and local
        // ones would shift with it.
        m_dragStartY = qRound(event->globalPosition().y());
        m_dragStartShare = m_dragShare;
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ModalSheet::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragStartY || !m_window || m_window->height() <= 0) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    // Measured from the press, not from the last move, so rounding does not add up. In a window
    // 800 high, going from y 500 up to 420 gives 80 / 800 = 0.1, and a sheet at 0.5 grows to 0.6.
    // The clamp needs min to be no greater than max.
    const double moved = (*m_dragStartY - event->globalPosition().y()) / double(m_window->height());
    m_dragShare = std::clamp(m_dragStartShare + moved, m_height.min, m_height.max);
    place();
    event->accept();
}

void ModalSheet::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the drag: without a start position, later moves go to QDialog.
    m_dragStartY.reset();
    QDialog::mouseReleaseEvent(event);
}

}  // namespace varnek
