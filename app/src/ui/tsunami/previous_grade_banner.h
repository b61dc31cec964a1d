#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

#include "models/tsunami_alert.h"

namespace varnek {

// What an observation report's coasts were graded in the earlier report it inherits
// from: a caption, then one chip per grade with how many regions had it.
class PreviousGradeBanner : public QWidget {
    Q_OBJECT
public:
    // Shown only when previous has a formal grade (gradeCounts is not empty).
    explicit PreviousGradeBanner(const TsunamiAlert& previous, QWidget* parent = nullptr);

    // The formal grades of the report's regions with their counts, in the order
    // MajorWarning, Warning, Watch; grades no region has are left out.
    static QList<std::pair<QString, int>> gradeCounts(const TsunamiAlert& report);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
