#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "products/jma/jma_xml_report.h"

namespace varnek {

struct AppTheme;
class NotificationTexts;

// One JMA bulletin in the notification centre: the icon of its category, the title in at
// most two lines, "type · time · Report n" below and a chevron. A click, or Enter once
// Tab has reached it, opens the bulletin dialog.
class JmaReportTile : public QWidget {
    Q_OBJECT
public:
    explicit JmaReportTile(const JmaXmlReport& report, QWidget* parent = nullptr);

    // The parts of the subtitle that are given, joined by " · ".
    static QString subtitle(const JmaXmlReport& report, const NotificationTexts& texts);
    static std::pair<QString, QColor> categoryIcon(JmaXmlReportCategory category,
                                                   const AppTheme& theme);

    // Opens the bulletin dialog over the window.
    void openReport();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    JmaXmlReport m_report;
};

}  // namespace varnek
