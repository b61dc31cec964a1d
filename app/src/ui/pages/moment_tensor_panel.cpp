/*
 * Builds the panel as a bold one-line heading over a muted note, and paints its own background.
 * Both texts are picked once, in the constructor, so a language change shows only in a newly built
 * panel. The service is held by reference and must outlive the panel.
 */
#include "ui/pages/moment_tensor_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_theme.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kMomentTensorTitle{u"矩张量 CMT", u"Moment tensor", u"メカニズム解 CMT",
                                           u"모멘트 텐서 CMT"};
constexpr LocalizedText kNoSolutions{u"暂无矩张量解", u"No moment tensor solutions yet",
                                     u"メカニズム解はまだありません",
                                     u"아직 모멘트 텐서 해가 없습니다"};

}  // namespace

namespace moment_tensor_panel {

QString title(TextLanguage language) {
    return kMomentTensorTitle.in(language).toString();
}

}  // namespace moment_tensor_panel

MomentTensorPanel::MomentTensorPanel(MomentTensorService& service, double width, QWidget* parent)
    : QWidget(parent), m_service(service) {
    setObjectName(QStringLiteral("momentTensorPanel"));
    // The cast drops the fraction: 320.9 becomes a limit of 320 pixels.
    setMaximumWidth(int(width));
    const TextLanguage language = viewLanguage(parent != nullptr ? *parent : *this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* heading = new ClampedText(moment_tensor_panel::title(language), TextRole::titleMedium,
                                    ClampedText::Ink::normal, 1, this);
    heading->setBold(true);
    column->addWidget(heading);
    column->addWidget(new ClampedText(kNoSolutions.in(language).toString(), TextRole::bodyMedium,
                                      ClampedText::Ink::muted, ClampedText::kUnlimited, this));
    column->addStretch(1);
}

void MomentTensorPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colour is looked up at each paint instead of being stored, so a repaint after a theme
    // change picks up the new one.
    painter.fillRect(rect(), viewTheme(*this)->colors.surfaceContainerLow);
}

}  // namespace varnek
