/*
 * Lays out one event as a card: back button, magnitude pill, place over a details line, then an
 * optional alert dot and spinner. All content is built in the constructor and none of the inputs
 * is stored, so a new event, product or busy state needs a new card. detailsLine is static and
 * composes the second text line without a widget, while paintEvent only draws the background
 * behind the children. The back button just emits backRequested and leaves the navigation to the
 * listener.
 */
#include "ui/shakemap/shakemap_info_card.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "theme/app_theme.h"
#include "ui/detail/raised_card.h"
#include "ui/shakemap/shakemap_alert_dot.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek {
namespace {

constexpr int kInfoCardSpinnerPx = 16;
const QString kInfoLineSeparator = QStringLiteral(" · ");

}  // namespace

// The line grows part by part, each new part bringing its own separator, so a missing one leaves
// no stray dot. Time and depth are present in every case; a null product ends the line there.
QString ShakemapInfoCard::detailsLine(const SmStr& texts, const ShakemapEvent& event,
                                      const ShakemapProduct* product) {
    QString line = event.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                   kInfoLineSeparator + texts.depthLabel(event.depth);
    if (product == nullptr) {
        return line;
    }
    if (const std::optional<QString> version = product->version()) {
        line += kInfoLineSeparator + texts.tVersion() + u' ' + *version;
    }
    // The status appears only if the product carries this property, whether or not a version came
    // before it.
    if (product->prop(QStringLiteral("map-status"))) {
        line += kInfoLineSeparator + texts.mapStatus(product->mapStatus());
    }
    return line;
}

ShakemapInfoCard::ShakemapInfoCard(const ShakemapEvent& event, const QString& placeName,
                                   const ShakemapProduct* product, bool busy, Clock& clock,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("infoCard"));
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 8, 14, 10);
    row->setSpacing(8);
    auto* back = new IconButton(QStringLiteral("arrow_back"), texts.back(), this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &ShakemapInfoCard::backRequested);
    row->addWidget(back);
    // NaN means the event has no magnitude and is caught before formatting, so the pill then reads
    // "M—".
    const QString magnitude =
        QStringLiteral("M") + (std::isnan(event.magnitude)
                                   ? QStringLiteral("—")
                                   : formatting::fixedDecimals(event.magnitude, 1));
    auto* chip = new Pill(magnitude, colors.primary, this);
    chip->setObjectName(QStringLiteral("magnitude"));
    row->addWidget(chip);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* place = new ClampedText(placeName.isEmpty() ? texts.unknownPlace() : placeName,
                                  TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
    place->setObjectName(QStringLiteral("place"));
    place->setBold(true);
    column->addWidget(place);
    auto* details = new ClampedText(detailsLine(texts, event, product), TextRole::bodySmall,
                                    ClampedText::Ink::muted, 1, this);
    details->setObjectName(QStringLiteral("details"));
    column->addWidget(details);
    // The stretch of 1 gives the text column the spare width, which pushes the dot and the spinner
    // to the right edge.
    row->addLayout(column, 1);
    if (event.alert) {
        row->addWidget(new ShakemapAlertDot(
            *event.alert, texts.pagerAlert() + QStringLiteral(": ") + texts.alertName(*event.alert),
            this));
    }
    // The clock belongs to the caller; the card only passes it on to the ring.
    if (busy) {
        auto* spinner = new ProgressRing(clock, kInfoCardSpinnerPx, 2, this);
        spinner->setObjectName(QStringLiteral("busy"));
        row->addWidget(spinner);
    }
}

void ShakemapInfoCard::paintEvent(QPaintEvent*) {
    // The background colour is read from the theme at each paint, unlike the pill's, which was
    // passed in at construction.
    paintRaisedCard(*this, withOpacity(viewTheme(*this)->colors.surfaceContainerLow, 0.96), 18);
}

}  // namespace varnek
