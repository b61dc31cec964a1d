#pragma once

#include <QStringList>
#include <QWidget>

#include "state/training_state.h"
#include "texts/localized_text.h"

class QPushButton;
class QVBoxLayout;

namespace varnek {

class ClampedText;

// What the drill is doing: one muted line while idle; while a drill runs, a
// rounded box with its hypocentre, its report count or replay progress and
// its event, and the control that ends it.
class DrillStatusCard : public QWidget {
    Q_OBJECT
public:
    explicit DrillStatusCard(TextLanguage language, QWidget* parent = nullptr);

    void showDrill(const TrainingState& state);
    // The lines shown for a state, top to bottom.
    static QStringList lines(const TrainingState& state, TextLanguage language);
    QStringList shownLines() const;

Q_SIGNALS:
    void endRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLanguage m_language;
    bool m_active = false;
    bool m_lifted = false;
    ClampedText* m_idle = nullptr;
    QList<ClampedText*> m_lines;
    QPushButton* m_end;
};

}  // namespace varnek
