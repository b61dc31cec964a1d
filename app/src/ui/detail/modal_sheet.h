#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>

namespace varnek {

// How tall a modal sheet stands, as a share of its window's height where a share is given.
struct SheetHeight {
    enum class Kind { content, share, draggable };

    Kind kind = Kind::content;
    double initial = 0;
    double min = 0;
    double max = 1;

    // As tall as its content asks for, never taller than the window.
    static SheetHeight content() { return {}; }
    // A fixed share of the window.
    static SheetHeight share(double share) { return {Kind::share, share, share, share}; }
    // Opens at initial; dragging the handle moves it between min and max.
    static SheetHeight draggable(double initial, double min, double max) {
        return {Kind::draggable, initial, min, max};
    }
};

// A modal sheet rising from the bottom of a detail page's window. It is a child
// of the page that opened it, so whatever replaces or closes the page (a gate, the back
// button) closes the sheet with it and no sheet outlives the state it shows.
class ModalSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // Takes content over and opens the sheet at once; the sheet deletes itself when closed.
    static ModalSheet* open(QWidget* content, QWidget& page, SheetHeight height);

    // Places the sheet again after its window changed size.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ModalSheet(QWidget* content, QWidget& page, SheetHeight height);

    int heightInWindow() const;

    QWidget* m_content;
    QPointer<QWidget> m_window;
    SheetHeight m_height;
    double m_dragShare = 0;
    std::optional<int> m_dragStartY;
    double m_dragStartShare = 0;
};

}  // namespace varnek
