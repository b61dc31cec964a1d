#pragma once

#include <QDialog>

#include "models/tsunami_alert.h"

namespace varnek {

// The whole of one tsunami bulletin: headline, what and when, hypocentre, the full table,
// the headline text, every tide station in bulletin order and the official comments. A
// modal sheet along the bottom of the window, 90 % of its height; Esc closes it.
class TsunamiDetailSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.9;
    static constexpr int kMaxWidth = 640;

    TsunamiDetailSheet(const TsunamiAlert& alert, QWidget* parent);

    // Opens the sheet of the alert over the window of from and answers it; it deletes
    // itself when closed.
    static TsunamiDetailSheet* openFor(const TsunamiAlert& alert, QWidget& from);

    // "Type · kind · time · Report n · office": the parts that are given.
    static QString metaText(const TsunamiAlert& alert, const QString& serialText);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeInWindow(const QWidget& window);
};
}  // namespace varnek
