#pragma once

#include <QIcon>

namespace varnek::host_icon {

// The program's icon, drawn from its SVG at the sizes window frames, task bars and
// notification areas ask for; an empty icon (and one logged line) when it cannot be drawn.
QIcon appIcon();

}  // namespace varnek::host_icon
