#pragma once

#include <QFont>
#include <QString>

namespace varnek {

// Qt 6.4 cannot switch a font feature such as tabular figures on, so columns of
// numbers take a family whose digits are all of one width by default. The first
// such family among the application's fonts and a few common sans fonts leads;
// the application's families follow it for every other character.
QFont withTabularFigures(QFont font);

// The family chosen above: measured once per process (UI thread only); empty
// when no installed family has digits of one width.
const QString& tabularFiguresFamily();

}  // namespace varnek
