/*
 * Shows one bulletin as a focusable row that opens the full text. The constructor turns the report
 * into labels and two icons, using the static helpers subtitle() and categoryIcon(). Mouse and key
 * handlers both end in openReport(), which may run long after construction, so the tile keeps its
 * own copy of the report. paintEvent() adds only a tint behind the children.
 */
#include "ui/notifications/jma_report_tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/notifications/jma_report_dialog.h"
#include "ui/notifications/notification_texts.h"
#include "ui/text_layout/elided_label.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kTitleLines = 2;
constexpr int kIconBox = 28;
constexpr double kIconSize = 24;
// These two colours are the same in every theme; the remaining category takes the primary colour
// of the theme.
const QColor kVolcanoColor(0xFF, 0x8A, 0x65);
const QColor kWeatherColor(0x64, 0xB5, 0xF6);

// Paints a named icon in a fixed square of 28 pixels. The icon is drawn anew at each repaint and
// not held as a pixmap, so there is none to match to the pixel ratio of the screen.
class IconLabel : public QWidget {
public:
    IconLabel(QString name, QColor color, double size, QWidget* parent)
        : QWidget(parent), m_name(std::move(name)), m_color(std::move(color)), m_size(size) {
        setFixedSize(kIconBox, kIconBox);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        material_icons::paint(painter, rect(), m_name, m_size, m_color);
    }

private:
    QString m_name;
    QColor m_color;
    double m_size;
};

// Works on a copy of the widget's present palette and sets it back, so only the text role changes
// and the others keep their values.
void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    widget.setPalette(palette);
}

}  // namespace

QString JmaReportTile::subtitle(const JmaXmlReport& report, const NotificationTexts& texts) {
    QStringList parts;
    // A serial of 0 or less becomes an empty string and is dropped like any other empty part. With
    // type "A", no time and serial 2 the English result is "A · Report 2", with no doubled
    // separator.
    for (const QString& part :
         {report.infoType, report.reportTime,
          report.serial > 0 ? texts.bulletinNumber(report.serial) : QString()}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

std::pair<QString, QColor> JmaReportTile::categoryIcon(JmaXmlReportCategory category,
                                                       const AppTheme& theme) {
    switch (category) {
        case JmaXmlReportCategory::volcano:
            return {QStringLiteral("volcano"), kVolcanoColor};
        case JmaXmlReportCategory::weather:
            return {QStringLiteral("thunderstorm"), kWeatherColor};
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enum. With no default label, a compiler can warn when a new category is not handled.
        case JmaXmlReportCategory::earthquake:
            break;
    }
    return {QStringLiteral("public"), theme.colors.primary};
}

JmaReportTile::JmaReportTile(const JmaXmlReport& report, QWidget* parent)
    : QWidget(parent), m_report(report) {
    setObjectName(QStringLiteral("jmaReportTile"));
    // Lets both Tab and a click give the tile focus; without focus keyPressEvent() would not be
    // reached.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const auto theme = viewTheme(*this);
    const QString sub = subtitle(report, NotificationTexts::of(*this));
    // The row is a single target made of several labels, so assistive tools get title and subtitle
    // as one name.
    setAccessibleName(report.title + QStringLiteral(", ") + sub);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(14);
    const auto [iconName, iconColor] = categoryIcon(report.category, *theme);
    row->addWidget(new IconLabel(iconName, iconColor, kIconSize, this), 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* title = new ElidedLabel(report.title, kTitleLines, this);
    title->setObjectName(QStringLiteral("reportTitle"));
    title->setFont(theme->text[TextRole::bodyLarge].font);
    setTextColor(*title, theme->colors.onSurface);
    text->addWidget(title);
    auto* subtitleLabel = new QLabel(sub, this);
    subtitleLabel->setObjectName(QStringLiteral("reportSubtitle"));
    subtitleLabel->setTextFormat(Qt::PlainText);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setFont(theme->text[TextRole::bodyMedium].font);
    setTextColor(*subtitleLabel, theme->colors.onSurfaceVariant);
    text->addWidget(subtitleLabel);
    // The stretch gives the text all the spare width and so pushes the chevron to the right edge.
    row->addLayout(text, 1);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), theme->colors.onSurfaceVariant,
                                 kIconSize, this),
                   0, Qt::AlignVCenter);
}

void JmaReportTile::openReport() {
    JmaReportDialog::openFor(m_report, *this);
}

void JmaReportTile::mouseReleaseEvent(QMouseEvent* event) {
    // The pointer must still be inside at release, so dragging off the tile before letting go
    // opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openReport();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void JmaReportTile::keyPressEvent(QKeyEvent* event) {
    // Key_Enter is the one on the keypad. Other keys go on to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openReport();
        return;
    }
    QWidget::keyPressEvent(event);
}

void JmaReportTile::paintEvent(QPaintEvent*) {
    // Without focus or pointer nothing is painted, and the page background stays visible.
    if (!hasFocus() && !underMouse()) {
        return;
    }
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = theme->colors.onSurface;
    // Focus wins when both apply: a focused tile under the pointer gets 0.12, not 0.08.
    fill.setAlphaF(hasFocus() ? 0.12f : 0.08f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect(), 12, 12);
}

}  // namespace varnek
