/*
 * Swaps one child widget between the real page and a paused page, following the cloud policy. The
 * constructor shows the current answer at once and then listens for changes of the combined yes or
 * no, and both ways end in showAllowed. The layout holds a single page at a time, and m_allowed
 * tells which kind it is.
 */
#include "ui/gate/cloud_feature_gate.h"

#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "state/sources/cloud_providers.h"
#include "ui/language/view_texts.h"
#include "ui/layout/page_stack.h"

namespace varnek {

CloudFeatureGate::CloudFeatureGate(ProviderScope& scope, QString feature,
                                   std::optional<QString> source, PageFactory child,
                                   QWidget* parent)
    : QWidget(parent),
      m_feature(std::move(feature)),
      m_source(std::move(source)),
      m_child(std::move(child)),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Works on copies of the names, so the selector does not depend on the gate's fields. Without
    // a source the feature alone decides.
    auto allowed = [feature = m_feature, source = m_source](const CloudState& state) {
        return state.policy.allows(feature) && (!source || state.policy.source(*source));
    };
    showAllowed(allowed(*scope.watch(cloudProvider)));
    scope.listenSelect(cloudProvider, this, allowed, [this](bool now) { showAllowed(now); });
}

// The next page is made before the old one is deleted, so for a moment both exist. On the first
// call m_shown is null and the delete does nothing.
void CloudFeatureGate::showAllowed(bool allowed) {
    std::unique_ptr<QWidget> next = allowed ? m_child() : pausedPage();
    delete m_shown;
    m_shown = next.release();
    m_shown->setParent(this);
    m_layout->addWidget(m_shown);
    m_allowed = allowed;
}

std::unique_ptr<QWidget> CloudFeatureGate::pausedPage() {
    auto page = std::make_unique<QWidget>();
    page->setObjectName(QStringLiteral("featurePaused"));
    auto* layout = new QVBoxLayout(page.get());
    auto* back =
        new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), QString(), page.get());
    back->setObjectName(QStringLiteral("back"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] {
        // The test is made at the click, so a listener connected after the page was built still
        // counts.
        if (isSignalConnected(QMetaMethod::fromSignal(&CloudFeatureGate::backRequested))) {
            Q_EMIT backRequested();
        } else if (PageStack* stack = PageStack::of(this)) {
            stack->pop();
        }
    });
    layout->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* text = new QLabel(viewTexts(this)->cloudFeaturePaused(), page.get());
    text->setObjectName(QStringLiteral("pausedText"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text, 1);
    return page;
}

}  // namespace varnek
