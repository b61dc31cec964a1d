/*
 * Draws one plugin snapshot as cards of fixed width in a wrapping flow. For each item the
 * constructor has metricCard() or infoCard() fill a frame, then fixes the card's height before the
 * flow receives it. There is no way to update the widget with a later snapshot, so new data needs
 * a new preview. After construction the code here runs again only for a click on a copy button.
 */
#include "ui/plugins/plugin_data_preview.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "io/number_text.h"
#include "ui/plugins/plugin_page_texts.h"
#include "ui/plugins/plugin_sparkline.h"
#include "ui/plugins/plugin_text.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/short_message.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kCardPadding = 10;

// A card of fixed width on the surface of the page.
QWidget* cardFrame(const QString& name, int width, const ColorScheme& colors, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(name);
    card->setFixedWidth(width);
    // A plain child widget does not paint its own background, so without this the colour set below
    // would not show.
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    palette.setColor(QPalette::Window, colors.surfaceContainerHigh);
    card->setPalette(palette);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(2);
    return card;
}

// One line, cut with an ellipsis to the card's inner width.
QLabel* elidedLine(const QString& text, int pixelSize, const QColor& color, int width,
                   QWidget* parent) {
    QLabel* label = plainText(text, pixelSize, color, parent);
    label->setWordWrap(false);
    // Measured with the label's own finished font, so that the cut fits the size drawn. The
    // tooltip keeps the whole text.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, width));
    label->setToolTip(text);
    return label;
}

// The flow places cards by their size hints: a card's height is that of its wrapped texts.
QWidget* settled(QWidget* card) {
    // The height is computed from the card's layout, so this has to run after the last text is
    // added; anything added later would have to share the fixed height.
    card->setFixedHeight(card->heightForWidth(card->width()));
    return card;
}

}  // namespace

PluginDataPreview::PluginDataPreview(const PluginSnapshot& snapshot, TextLanguage language,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pluginDataPreview"));
    auto* flow = new FlowLayout(kGap, kGap, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const SourcedItem<PluginMetricData>& metric : snapshot.metrics) {
        flow->addWidget(settled(metricCard(metric)));
    }
    for (const SourcedItem<PluginCardData>& card : snapshot.cards) {
        flow->addWidget(settled(infoCard(card, language)));
    }
}

QWidget* PluginDataPreview::metricCard(const SourcedItem<PluginMetricData>& metric) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    QWidget* card = cardFrame(QStringLiteral("metricCard"), kMetricWidth, colors, this);
    // The cast holds because cardFrame() gives the card a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    // What is left between the paddings: 150 - 2 * 10 = 130 pixels.
    const int inner = kMetricWidth - 2 * kCardPadding;
    column->addWidget(elidedLine(metric.pluginName, 10, colors.onSurfaceVariant, inner, card));
    column->addWidget(plainText(metric.item.label, 11, colors.onSurface, card));
    // A metric may bring its own colour, and fromRgba() honours the alpha in it; without one the
    // theme's text colour is used.
    const QColor valueColor =
        metric.item.color ? QColor::fromRgba(*metric.item.color) : colors.onSurface;
    // The unit follows the number with no space added, so 12.5 with "%" reads 12.5%. A unit that
    // wants a gap has to bring it.
    QLabel* value = plainText(numberText(metric.item.value) + metric.item.unit, 20, valueColor,
                              card, QFont::Bold);
    value->setObjectName(QStringLiteral("metricValue"));
    column->addWidget(value);
    // A line needs two points, so a shorter history leaves the card without a sparkline.
    if (metric.item.history.size() >= 2) {
        auto* sparkline = new PluginSparkline(metric.item.history, card);
        sparkline->setFixedHeight(kSparklineHeight);
        column->addWidget(sparkline);
    }
    return card;
}

QWidget* PluginDataPreview::infoCard(const SourcedItem<PluginCardData>& sourced,
                                     TextLanguage language) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    const PluginCardData& item = sourced.item;
    QWidget* card = cardFrame(QStringLiteral("infoCard"), kCardWidth, colors, this);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    // Here 220 - 2 * 10 = 200 pixels remain.
    const int inner = kCardWidth - 2 * kCardPadding;
    column->addWidget(elidedLine(sourced.pluginName, 10, colors.onSurfaceVariant, inner, card));
    column->addWidget(plainText(item.title, 13, colors.onSurface, card, QFont::DemiBold));
    // An empty subtitle or body gets no label at all, since an empty one would still take up a
    // line.
    if (!item.subtitle.isEmpty()) {
        column->addWidget(plainText(item.subtitle, 11, colors.onSurfaceVariant, card));
    }
    if (!item.body.isEmpty()) {
        column->addWidget(plainText(item.body, 11, colors.onSurface, card));
    }
    for (const PluginCardRow& row : item.rows) {
        auto* line = new QHBoxLayout;
        line->addWidget(plainText(row.label, 11, colors.onSurfaceVariant, card));
        // Takes the spare width and so pushes the value to the card's right edge.
        line->addStretch(1);
        QLabel* value = plainText(row.value, 11, colors.onSurface, card);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(value);
        column->addLayout(line);
    }
    if (!item.url.isEmpty()) {
        QPushButton* copy = makeWizardButton(
            WizardButtonKind::text, plugin_page_texts::kCopyLink.in(language).toString(), card);
        copy->setObjectName(QStringLiteral("copyLink"));
        // The link and the message are copied into the handler, because the snapshot may be gone
        // by the time of the click. With this widget as context, the connection ends when the
        // preview does.
        connect(copy, &QPushButton::clicked, this,
                [this, url = item.url,
                 message = plugin_page_texts::kLinkCopied.in(language).toString()] {
                    QGuiApplication::clipboard()->setText(url);
                    // The link is copied in either case; just the message depends on the preview
                    // being on screen.
                    if (isVisible()) {
                        showShortMessage(*this, message, kCopiedMessageMs);
                    }
                });
        // Without the alignment the button would stretch over the card's full width.
        column->addWidget(copy, 0, Qt::AlignLeft);
    }
    return card;
}

}  // namespace varnek
