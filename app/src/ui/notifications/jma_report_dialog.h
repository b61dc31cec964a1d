#pragma once

#include <QDialog>

#include "products/jma/jma_xml_report.h"

namespace varnek {

class NotificationTexts;

// One JMA bulletin in full: its title, then type and time, headline, facts, affected areas
// and comments in a scrolling column 560 wide, and one close button. Esc closes it too.
class JmaReportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kContentWidth = 560;

    JmaReportDialog(const JmaXmlReport& report, QWidget* parent);

    // Opens the dialog of the report over the window of from; it deletes itself when closed.
    static JmaReportDialog* openFor(const JmaXmlReport& report, QWidget& from);

    // The lines of the content, in order.
    static QStringList contentLines(const JmaXmlReport& report, const NotificationTexts& texts);
};

}  // namespace varnek
