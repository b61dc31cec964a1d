#pragma once

#include <QPushButton>
#include <QWidget>

#include <functional>

#include "models/lat_lng.h"

class QLabel;
class QLineEdit;

namespace varnek {

class MapView;
class ProviderScope;
struct WizardStrings;

// The pieces the setup wizard's frame and pages are made of.

// Four equal segments, 3 high with corner radius 2 and 4 apart; the first `filled` in the
// primary colour, the rest in the highest surface-container colour.
class WizardStepBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSegments = 4;
    static constexpr int kHeight = 3;
    static constexpr int kGap = 4;

    WizardStepBar(int filled, QWidget* parent = nullptr);
    int filled() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_filled;
};

// The logo, the title and the subtitle; below them the step text and the step bar.
class WizardHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLogoSize = 36;

    WizardHeader(const WizardStrings& strings, int step, QWidget* parent = nullptr);
    QLabel* stepLabel() const { return m_step; }

private:
    QLabel* m_step;
};

// A step's title and, 4 pixels below, its description.
class WizardStepTitle : public QWidget {
    Q_OBJECT
public:
    WizardStepTitle(const QString& title, const QString& description, QWidget* parent = nullptr);
};

enum class WizardButtonKind { text, outlined, filled };

// A push button in one of the three looks of the wizard.
QPushButton* makeWizardButton(WizardButtonKind kind, const QString& text, QWidget* parent);

// A labelled text field with room for a note below it. It outlives the pages that show it,
// so what is typed stays while the wizard is redrawn.
class WizardField : public QWidget {
    Q_OBJECT
public:
    WizardField(const QString& objectName, const QString& text, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // An empty note hides it.
    void setNote(const QString& note);
    QLineEdit* edit() const { return m_edit; }
    QLabel* note() const { return m_note; }

private:
    QLabel* m_label;
    QLineEdit* m_edit;
    QLabel* m_note;
};

// The embedded map in picking mode, with rounded corners and the hint chip in its top-left
// corner. The chip lets pointer events through to the map. The map keeps its camera while the
// wizard is redrawn.
class WizardMapBox : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.31;
    static constexpr int kMinHeight = 180;
    static constexpr int kMaxHeight = 260;
    static constexpr int kCornerRadius = 12;
    static constexpr int kChipInset = 8;

    WizardMapBox(ProviderScope& scope, std::function<void(LatLng)> onPick,
                 QWidget* parent = nullptr);

    // 31 % of the window's height, within 180..260.
    static int heightFor(int windowHeight);

    // The chip's text, which also names the box for assistive tools.
    void setHint(const QString& hint);
    QLabel* chip() const { return m_chip; }
    MapView& map() const { return *m_map; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MapView* m_map;
    QLabel* m_chip;
};

}  // namespace varnek
