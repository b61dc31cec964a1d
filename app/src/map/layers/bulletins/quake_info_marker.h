#pragma once

#include <QRectF>
#include <QString>

#include "products/jma/jma_xml_report.h"

class QPainter;

namespace varnek::quake_info_marker {

inline constexpr double kBoxWidth = 132.0;
inline constexpr double kBoxHeight = 58.0;

// "M6.1 · 最大5弱"; either part alone; "地震情報" when both are missing.
QString labelText(const JmaXmlReport& report);
// The title, the headline on its own line and the first eight areas joined by "、".
QString tooltipText(const JmaXmlReport& report);
// A ring with a dot over the label box, as one column centred in the box.
void paint(QPainter& painter, const QRectF& box, const QString& label);

}  // namespace varnek::quake_info_marker
