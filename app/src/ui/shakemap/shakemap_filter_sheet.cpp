/*
 * Lets the user choose a minimum magnitude, a minimum alert and an order, and hands out a query
 * only when Apply is clicked. Each control passes its new value to present together with the two
 * current ones; present stores all three and refreshes the controls, so the members and the
 * widgets stay in step. The query received at construction stays in m_opened as the base for Reset
 * and Apply. Since present touches the controls, the constructor calls it only after creating
 * them.
 */
#include "ui/shakemap/shakemap_filter_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "texts/formatting.h"
#include "texts/sm_str.h"
#include "theme/app_theme.h"
#include "ui/detail/choice_chip.h"
#include "ui/detail/segmented_control.h"
#include "ui/shakemap/shakemap_alert_dot.h"
#include "ui/shakemap/shakemap_message.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// The chips are appended in this order after the "Any" chip, and present pairs entry i with chip i
// + 1.
constexpr ShakemapAlert kFilterAlerts[] = {ShakemapAlert::green, ShakemapAlert::yellow,
                                           ShakemapAlert::orange, ShakemapAlert::red};

QLabel* filterSectionTitle(const QString& text, const AppTheme& theme, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme.text[TextRole::titleSmall].font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme.colors.onSurface);
    label->setPalette(palette);
    return label;
}

QString filterMagnitudeText(double magnitude) {
    return QStringLiteral("M") + formatting::fixedDecimals(magnitude, 1);
}

}  // namespace

// m_opened is declared first, so it is filled before the other members read it; the parameter has
// been moved from by then.
ShakemapFilterSheet::ShakemapFilterSheet(ShakemapQuery opened, QWidget* parent)
    : QWidget(parent),
      m_opened(std::move(opened)),
      m_mag(m_opened.magnitude),
      m_alert(m_opened.alert),
      m_byMag(m_opened.byMagnitude) {
    setObjectName(QStringLiteral("shakemapFilterSheet"));
    const SmStr texts = SmStr::of(parent != nullptr ? parent : this);
    const auto theme = viewTheme(parent != nullptr ? *parent : *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);

    auto* magRow = new QHBoxLayout;
    magRow->addWidget(filterSectionTitle(texts.fMinMag(), *theme, this));
    magRow->addStretch(1);
    m_magText = new QLabel(this);
    m_magText->setObjectName(QStringLiteral("magnitude"));
    QFont bold = theme->text[TextRole::titleSmall].font;
    bold.setWeight(QFont::Bold);
    m_magText->setFont(bold);
    QPalette primary = m_magText->palette();
    primary.setColor(QPalette::WindowText, theme->colors.primary);
    m_magText->setPalette(primary);
    magRow->addWidget(m_magText);
    column->addLayout(magRow);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("magnitudeSlider"));
    // The slider counts steps, not magnitudes: step 0 is 2.5, step 5 is 5.0 and step 11 is 2.5 +
    // 11 * 0.5 = 8.0.
    m_slider->setRange(0, kMagnitudeSteps);
    // QSlider's default page step of 10 would cross nearly the whole range at once.
    m_slider->setPageStep(1);
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int step) { present(kMinMagnitude + kMagnitudeStep * step, m_alert, m_byMag); });
    column->addWidget(m_slider);

    column->addWidget(filterSectionTitle(texts.fMinAlert(), *theme, this));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(8, 8, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* any = new ChoiceChip(texts.fAny(), chips);
    any->setObjectName(QStringLiteral("alert:any"));
    // The handlers read the members at the time of the click, so choices made earlier in the other
    // controls are kept.
    connect(any, &ChoiceChip::clicked, this, [this] { present(m_mag, std::nullopt, m_byMag); });
    flow->addWidget(any);
    m_alertChips.append(any);
    for (const ShakemapAlert level : kFilterAlerts) {
        auto* chip = new ChoiceChip(texts.alertName(level), chips);
        chip->setObjectName(QStringLiteral("alert:") + enumName(level).toString());
        chip->setDot(shakemapAlertColor(level));
        connect(chip, &ChoiceChip::clicked, this,
                [this, level] { present(m_mag, level, m_byMag); });
        flow->addWidget(chip);
        m_alertChips.append(chip);
    }
    column->addWidget(chips);

    column->addWidget(filterSectionTitle(texts.fSort(), *theme, this));
    // Index 0 is by time and 1 is by magnitude; the picked handler and present both rely on this
    // order.
    m_order = new SegmentedControl({texts.fByTime(), texts.fByMag()}, this);
    m_order->setObjectName(QStringLiteral("order"));
    connect(m_order, &SegmentedControl::picked, this,
            [this](int index) { present(m_mag, m_alert, index == 1); });
    column->addWidget(m_order);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    QPushButton* reset = makeShakemapButton(texts.reset(), ShakemapButtonKind::text, this);
    reset->setObjectName(QStringLiteral("reset"));
    // Only the magnitude returns to the opened value. The alert and the order are cleared even if
    // the opened query had set them, and nothing is emitted until Apply.
    connect(reset, &QPushButton::clicked, this,
            [this] { present(m_opened.magnitude, std::nullopt, false); });
    buttons->addWidget(reset);
    buttons->addStretch(1);
    QPushButton* apply = makeShakemapButton(texts.apply(), ShakemapButtonKind::filled, this);
    apply->setObjectName(QStringLiteral("apply"));
    // Builds on m_opened each time, so a second Apply does not stack on the result of the first.
    connect(apply, &QPushButton::clicked, this,
            [this] { Q_EMIT applied(m_opened.copyWith(m_mag, m_alert, m_byMag)); });
    buttons->addWidget(apply);
    column->addLayout(buttons);

    present(m_mag, m_alert, m_byMag);
}

void ShakemapFilterSheet::present(double magnitude, std::optional<ShakemapAlert> alert,
                                  bool byMagnitude) {
    m_mag = magnitude;
    m_alert = alert;
    m_byMag = byMagnitude;
    m_magText->setText(filterMagnitudeText(m_mag) + QStringLiteral("+"));
    {
        // Without the blocker setValue could call present again with a magnitude rounded to a
        // step. An opened 4.7 gives (4.7 - 2.5) / 0.5 = 4.4, so the handle goes to step 4, and the
        // signal would turn m_mag into 4.5. Blocked, m_mag and the label keep 4.7 until the slider
        // is moved. A magnitude outside the range just rests the handle at that end.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::lround((m_mag - kMinMagnitude) / kMagnitudeStep)));
    }
    m_slider->setToolTip(filterMagnitudeText(m_mag));
    m_slider->setAccessibleName(filterMagnitudeText(m_mag));
    m_alertChips.front()->setSelected(!m_alert);
    // An empty optional equals none of the levels, so with no alert only the "Any" chip is
    // selected.
    for (int i = 0; i < int(std::size(kFilterAlerts)); ++i) {
        m_alertChips[i + 1]->setSelected(m_alert == kFilterAlerts[i]);
    }
    m_order->setSelected(m_byMag ? 1 : 0);
}

}  // namespace varnek
