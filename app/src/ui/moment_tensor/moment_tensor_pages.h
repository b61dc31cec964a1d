#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "products/moment_tensor_solution.h"

namespace varnek {

class Clock;
class EpicenterRegions;
class MomentTensorListBody;
class MomentTensorDetail;
class MomentTensorService;

// What the moment-tensor views are built on: the home screen's one moment-tensor service
// (shared, so its five-minute cache serves the page and the panel alike), the region names and
// the clock of the spinners.
struct MomentTensorViewInputs {
    MomentTensorService& service;
    EpicenterRegions& regions;
    Clock& clock;
};

// The full page of the list; its back button runs onClose, and a chosen solution opens its
// detail page over it.
class MomentTensorPage : public QWidget {
    Q_OBJECT
public:
    MomentTensorPage(MomentTensorViewInputs inputs, std::function<void()> onClose,
                     QWidget* parent = nullptr);

    MomentTensorService& service() const { return m_inputs.service; }

private:
    MomentTensorViewInputs m_inputs;
};

// One solution's detail as a page of its own; its back button closes the page.
class MomentTensorDetailPage : public QWidget {
    Q_OBJECT
public:
    MomentTensorDetailPage(const MomentTensorSolution& solution, MomentTensorViewInputs inputs,
                           QWidget* parent = nullptr);
};

// The 360-wide sidebar of the moment-tensor page of the desktop layout: the list without a
// back button until a solution is chosen, then that solution's detail, whose back button
// returns to a list made afresh (its load is answered from the service's cache).
class MomentTensorPanel : public QWidget {
    Q_OBJECT
public:
    MomentTensorPanel(MomentTensorViewInputs inputs, double width, QWidget* parent = nullptr);

    MomentTensorService& service() const { return m_inputs.service; }
    // The view shown now: the list or a detail.
    QWidget* shownView() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showList();
    void select(const MomentTensorSolution& solution);
    void show(QWidget* view);

    MomentTensorViewInputs m_inputs;
    QPointer<QWidget> m_shown;
};

}  // namespace varnek
