/*
 * Holds the widgets the wizard is assembled from: progress bar, header, step title, buttons, text
 * field and map box. Labels and style sheets take their colours from the view's theme when they
 * are made, while the progress bar reads it at each paint. The header builds its own bar from the
 * step it is given, so going to another step takes a new header. The field and the map box have
 * setters for their texts, so they can be kept and relabelled.
 */
#include "ui/settings/setup_wizard_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "map/kit/widget/map_widget.h"
#include "map/map_view.h"
#include "texts/wizard_strings.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/about/app_logo.h"
#include "ui/settings/controls/settings_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

// Puts size and weight side by side for the calls below and passes them to settingsText in the
// order it expects.
QLabel* wizardText(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                   QWidget* parent) {
    return settingsText(text, pixelSize, color, parent, weight);
}

}  // namespace

// filled is a count of segments, not an index: 1 fills the first one only. It is not clamped, but
// painting copes, as 0 or less fills none and a count above kSegments fills them all.
WizardStepBar::WizardStepBar(int filled, QWidget* parent) : QWidget(parent), m_filled(filled) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WizardStepBar::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Gaps lie only between segments, one fewer than there are segments. With 4 segments and a gap
    // of 4, a width of 412 would give (412 - 12) / 4 = 100 each, starting at 0, 104, 208 and 312.
    // Dividing as double lets the last one end at the right edge for widths that do not divide
    // evenly.
    const double segment = (width() - kGap * (kSegments - 1)) / double(kSegments);
    for (int index = 0; index < kSegments; ++index) {
        painter.setBrush(index < m_filled ? colors.primary : colors.surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(index * (segment + kGap), 0, segment, kHeight), 2, 2);
    }
}

// step counts from 0, as in SetupWizard. The theme is looked up through the parent when there is
// one, and through the header itself otherwise.
WizardHeader::WizardHeader(const WizardStrings& strings, int step, QWidget* parent)
    : QWidget(parent) {
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    // The logo leaves room for its shadow; the tile lines up with the text's left edge.
    const int shadow = AppLogo::shadowMargin(kLogoSize);
    top->setContentsMargins(-shadow, -shadow, 0, -shadow);
    top->addWidget(new AppLogo(kLogoSize, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = wizardText(strings.title.toString(), 20, QFont::Bold, colors.onSurface, this);
    title->setObjectName(QStringLiteral("wizardTitle"));
    titles->addWidget(title);
    titles->addWidget(
        wizardText(strings.intro.toString(), 12, QFont::Normal, colors.onSurfaceVariant, this));
    top->addLayout(titles, 1);
    column->addLayout(top);
    column->addSpacing(14);

    auto* progress = new QHBoxLayout;
    progress->setSpacing(12);
    // People count from 1, so step 0 reads as 1 and fills one segment, and the last step, 3, reads
    // as 4. The label and the bar must get the same number.
    m_step = wizardText(strings.step(step + 1), 12, QFont::Medium, colors.onSurfaceVariant, this);
    m_step->setObjectName(QStringLiteral("wizardStep"));
    // Without wrapping the label keeps the width of its text, and the bar, with the only stretch
    // in the row, takes what is left.
    m_step->setWordWrap(false);
    progress->addWidget(m_step);
    progress->addWidget(new WizardStepBar(step + 1, this), 1, Qt::AlignVCenter);
    column->addLayout(progress);
}

WizardStepTitle::WizardStepTitle(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = wizardText(title, 16, QFont::DemiBold, colors.onSurface, this);
    heading->setObjectName(QStringLiteral("stepTitle"));
    column->addWidget(heading);
    column->addWidget(wizardText(description, 12, QFont::Normal, colors.onSurfaceVariant, this));
}

// The parent must not be null, because the theme is read through it. It also owns the returned
// button; placing it and connecting it are up to the caller.
QPushButton* makeWizardButton(WizardButtonKind kind, const QString& text, QWidget* parent) {
    const ColorScheme& colors = viewTheme(*parent)->colors;
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(withAppFont(button->font()));
    QString look;
    // Hover and focus share one rule in each look, so keyboard users see the same highlight as
    // mouse users. The two looks without a fill get a faint tint of the primary colour, written
    // with its alpha as HexArgb; plain name() would drop the alpha and paint it solid.
    switch (kind) {
        case WizardButtonKind::text:
            look = QStringLiteral(
                       "QPushButton{border:none;background:transparent;color:%1;"
                       "padding:8px 12px;border-radius:18px}"
                       "QPushButton:hover,QPushButton:focus{background:%2}")
                       .arg(colors.primary.name(),
                            withOpacity(colors.primary, 0.12).name(QColor::HexArgb));
            break;
        case WizardButtonKind::outlined:
            // The vertical padding is 7 here because the border adds 1, which matches the 8 of the
            // borderless looks and keeps buttons in a row equally high.
            look = QStringLiteral(
                       "QPushButton{border:1px solid %1;background:transparent;color:%2;"
                       "padding:7px 16px;border-radius:18px}"
                       "QPushButton:hover,QPushButton:focus{background:%3}")
                       .arg(colors.outline.name(), colors.primary.name(),
                            withOpacity(colors.primary, 0.12).name(QColor::HexArgb));
            break;
        case WizardButtonKind::filled:
            // This look is already filled with the primary colour, so a tint of it would not show;
            // a slightly lighter shade marks hover and focus instead.
            look = QStringLiteral(
                       "QPushButton{border:none;background:%1;color:%2;"
                       "padding:8px 20px;border-radius:18px}"
                       "QPushButton:hover,QPushButton:focus{background:%3}")
                       .arg(colors.primary.name(), colors.onPrimary.name(),
                            colors.primary.lighter(112).name());
            break;
    }
    // A disabled button reads as such in every look.
    look += QStringLiteral("QPushButton:disabled{color:%1;border-color:%2;background:%3}")
                .arg(withOpacity(colors.onSurface, 0.38).name(QColor::HexArgb),
                     withOpacity(colors.onSurface, 0.12).name(QColor::HexArgb),
                     kind == WizardButtonKind::filled
                         ? withOpacity(colors.onSurface, 0.12).name(QColor::HexArgb)
                         : QStringLiteral("transparent"));
    // The disabled rule stands last in the sheet: among rules of equal weight the later one wins,
    // so it overrides the colours set above it.
    button->setStyleSheet(look);
    return button;
}

// A label, an input and a note in one column. The input carries the plain object name, while the
// wrapper and the note add "Field" and "Note" to it. The label stays empty until setLabel is
// called.
WizardField::WizardField(const QString& objectName, const QString& text, QWidget* parent)
    : QWidget(parent),
      m_label(new QLabel(this)),
      m_edit(new QLineEdit(text, this)),
      m_note(new QLabel(this)) {
    setObjectName(objectName + QStringLiteral("Field"));
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    QFont small = withAppFont(m_label->font());
    small.setPixelSize(12);
    m_label->setFont(small);
    QPalette muted = m_label->palette();
    muted.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_label->setPalette(muted);
    column->addWidget(m_label);

    m_edit->setObjectName(objectName);
    QFont typed = withAppFont(m_edit->font());
    typed.setPixelSize(13);
    m_edit->setFont(typed);
    // The focused border is 1 pixel thicker and the padding 1 smaller, so the sums stay equal (1 +
    // 5 = 2 + 4 and 1 + 8 = 2 + 7) and the text does not jump when the field gains focus.
    m_edit->setStyleSheet(
        QStringLiteral("QLineEdit{border:1px solid %1;border-radius:6px;padding:5px 8px;"
                       "background:transparent;color:%2}QLineEdit:focus{border:2px solid %3;"
                       "padding:4px 7px}")
            .arg(colors.outline.name(), colors.onSurface.name(), colors.primary.name()));
    column->addWidget(m_edit);

    m_note->setObjectName(objectName + QStringLiteral("Note"));
    m_note->setFont(small);
    QPalette error = m_note->palette();
    error.setColor(QPalette::WindowText, colors.error);
    m_note->setPalette(error);
    m_note->setWordWrap(true);
    // A hidden widget takes no room in the layout, so a field without a note is only as high as
    // its label and input.
    m_note->hide();
    column->addWidget(m_note);
}

// The label is a separate widget, so the input gets the text as its accessible name too; screen
// readers then announce what the field is for.
void WizardField::setLabel(const QString& label) {
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}

// An empty note hides the line and also clears the accessible description, so an old complaint is
// not read out after the text has been corrected.
void WizardField::setNote(const QString& note) {
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_edit->setAccessibleDescription(note);
}

// Wraps a map in pick mode and lays a hint over its corner. Points picked on the map go straight
// to onPick; the box itself keeps none of them.
WizardMapBox::WizardMapBox(ProviderScope& scope, std::function<void(LatLng)> onPick,
                           QWidget* parent)
    : QWidget(parent),
      m_map(new MapView(scope,
                        MapViewOptions{
                            .pickMode = true,
                            .onPick = std::move(onPick),
                            // The wizard has nothing to go back to: picking is all the box does.
                            .onCancelPick = [] {},
                        },
                        this)),
      m_chip(new QLabel(this)) {
    setObjectName(QStringLiteral("mapBox"));
    setFocusPolicy(Qt::StrongFocus);
    // Focus given to the box lands on the map widget, so the box can stand in the tab order while
    // the map receives the keys.
    setFocusProxy(&m_map->mapWidget());
    m_chip->setObjectName(QStringLiteral("mapHint"));
    // Mouse events pass through the hint, so the part of the map under it can still be picked and
    // dragged.
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont chipFont = withAppFont(m_chip->font());
    chipFont.setPixelSize(12);
    m_chip->setFont(chipFont);
    m_chip->setStyleSheet(QStringLiteral(
        "QLabel{color:white;background:rgba(0,0,0,204);border-radius:8px;padding:4px 8px}"));
}

int WizardMapBox::heightFor(int windowHeight) {
    // Rounding comes before clamping, so the result stays within kMinHeight and kMaxHeight for
    // every window height, at the cost of the exact share in very small or very large windows.
    return std::clamp(int(std::lround(windowHeight * kHeightShare)), kMinHeight, kMaxHeight);
}

void WizardMapBox::setHint(const QString& hint) {
    m_chip->setText(hint);
    // The hint is in no layout, so it must be resized by hand after each change of text, or a
    // longer translation would be cut off.
    m_chip->adjustSize();
    m_chip->move(kChipInset, kChipInset);
    m_chip->raise();
    setAccessibleName(hint);
    // The map widget holds the focus on the box's behalf, so it needs the same accessible name as
    // the box.
    m_map->mapWidget().setAccessibleName(hint);
}

void WizardMapBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The map is placed by hand because the box has no layout. The mask is rebuilt for each size,
    // since one made for an earlier size would cut off the map or leave square corners. It clips
    // the children too, and clicks outside the rounded shape do not reach the box.
    m_map->setGeometry(rect());
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    m_chip->raise();
}

}  // namespace varnek
