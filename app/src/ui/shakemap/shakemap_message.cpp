/*
 * Builds the centred notice of the ShakeMap pages and the themed push button it shares with them.
 * The constructor stacks icon, title and description between two stretches, and setAction() later
 * slips a button in above the lower stretch. Colours and fonts are read from the theme once, while
 * the widgets are built.
 */
#include "ui/shakemap/shakemap_message.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kShakemapMessageIconSize = 56;

// Plain text format shows any markup in the text literally instead of letting QLabel detect and
// render it. The colour goes through the palette, not a style sheet.
QLabel* shakemapMessageLabel(const QString& text, const TextStyle& style, const QColor& color,
                             QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(style.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

// The theme is looked up on the parent when there is one, else on the new button itself. The text
// kind keeps the initial transparent fill and primary ink; the other two kinds replace both.
QPushButton* makeShakemapButton(const QString& label, ShakemapButtonKind kind, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *button)->colors;
    QColor fill = Qt::transparent;
    QColor ink = colors.primary;
    if (kind == ShakemapButtonKind::filled) {
        fill = colors.primary;
        ink = colors.onPrimary;
    } else if (kind == ShakemapButtonKind::tonal) {
        fill = colors.secondaryContainer;
        ink = colors.onSecondaryContainer;
    }
    button->setCursor(Qt::PointingHandCursor);
    // The fill is written with its alpha because a plain name() drops it and would turn the
    // transparent fill into opaque black. Hover lightens a solid fill by 12 percent, but
    // lightening a transparent one leaves it invisible, so the text kind gets primary at 0.08
    // opacity instead.
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:18px;"
                       "padding:8px 20px;font-weight:600;}"
                       "QPushButton:hover{background:%3;}"
                       "QPushButton:focus{outline:none;border:2px solid %4;}")
            .arg(fill.name(QColor::HexArgb), ink.name(),
                 (kind == ShakemapButtonKind::text ? withOpacity(colors.primary, 0.08)
                                                   : fill.lighter(112))
                     .name(QColor::HexArgb),
                 colors.primary.name()));
    return button;
}

ShakemapMessage::ShakemapMessage(const QString& icon, const QString& title,
                                 const QString& description, QWidget* parent)
    : QWidget(parent) {
    const auto theme = viewTheme(parent != nullptr ? *parent : *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the notice in
    // the vertical middle.
    column->addStretch(1);
    auto* glyph = new GlyphView(icon, theme->colors.outline, kShakemapMessageIconSize, this);
    glyph->setObjectName(QStringLiteral("messageIcon"));
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    QFont titleFont = theme->text[TextRole::titleMedium].font;
    titleFont.setWeight(QFont::DemiBold);
    auto* heading =
        shakemapMessageLabel(title, TextStyle{titleFont, {}}, theme->colors.onSurface, this);
    heading->setObjectName(QStringLiteral("messageTitle"));
    column->addWidget(heading);
    auto* body = shakemapMessageLabel(description, theme->text[TextRole::bodyMedium],
                                      theme->colors.onSurfaceVariant, this);
    body->setObjectName(QStringLiteral("messageDescription"));
    column->addWidget(body);
    column->addStretch(1);
}

// Call it at most once per message: each call adds another button, and m_action keeps just the
// latest.
void ShakemapMessage::setAction(const QString& label, std::function<void()> action) {
    m_action = makeShakemapButton(label, ShakemapButtonKind::tonal, this);
    m_action->setObjectName(QStringLiteral("messageAction"));
    connect(m_action, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The last item is the lower stretch, so count() - 1 is the place right above it: with two
    // stretches, icon, title and description the count is 5 and the button goes in at index 4.
    column->insertWidget(column->count() - 1, m_action, 0, Qt::AlignHCenter);
}

}  // namespace varnek
