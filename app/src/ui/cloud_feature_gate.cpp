/*
 * Keeps the child and a paused page in one column and shows exactly one of them. The constructor
 * builds both, applies the policy's present answer through show(), and then listens to
 * cloudProvider for later changes. Neither widget is destroyed on a switch; only their visibility
 * changes.
 */
#include "ui/cloud_feature_gate.h"

#include "l10n/app_locale.h"
#include "state/sources/cloud_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnek {
namespace {

// Any language other than Chinese, Japanese or Korean gets the English text. The constructor asks
// once, so the label keeps the language of that moment.
QString pausedText() {
    const QString language = gCurrentAppLocale.languageCode;
    if (language == QStringLiteral("zh")) {
        return QStringLiteral("此功能已暂停。");
    }
    if (language == QStringLiteral("ja")) {
        return QStringLiteral("この機能は停止中です。");
    }
    if (language == QStringLiteral("ko")) {
        return QStringLiteral("이 기능은 일시 중지되었습니다.");
    }
    return QStringLiteral("This feature is paused.");
}

}  // namespace

CloudFeatureGate::CloudFeatureGate(ProviderScope& scope, QString feature,
                                   std::optional<QString> source, std::unique_ptr<QWidget> child,
                                   QWidget* parent)
    : QWidget(parent), m_child(child.release()), m_paused(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The child was released from its unique_ptr above, so from here on the Qt parent owns and
    // deletes it.
    m_child->setParent(this);
    layout->addWidget(m_child);
    layout->addWidget(m_paused);

    auto* pausedLayout = new QVBoxLayout(m_paused);
    auto* bar = new QHBoxLayout;
    auto* back = new QPushButton(QStringLiteral("←"), m_paused);
    back->setFlat(true);
    back->setAccessibleName(QStringLiteral("返回"));
    connect(back, &QPushButton::clicked, this, &CloudFeatureGate::backRequested);
    bar->addWidget(back);
    bar->addStretch(1);
    pausedLayout->addLayout(bar);
    auto* text = new QLabel(pausedText(), m_paused);
    text->setAlignment(Qt::AlignCenter);
    pausedLayout->addWidget(text, 1);

    // feature and source are captured by value because the listener's copy of this lambda is used
    // after the constructor returns. Without a source the feature alone decides; with one, both
    // must be allowed.
    auto allows = [feature, source](const CloudState& state) {
        return state.policy.allows(feature) && (!source || state.policy.source(*source));
    };
    show(allows(*scope.watch(cloudProvider)));
    scope.listenSelect(
        cloudProvider, this, [allows](const CloudState& state) { return allows(state); },
        [this](bool allowed) { show(allowed); });
}

void CloudFeatureGate::show(bool allowed) {
    m_allowed = allowed;
    m_child->setVisible(allowed);
    m_paused->setVisible(!allowed);
}

}  // namespace varnek
