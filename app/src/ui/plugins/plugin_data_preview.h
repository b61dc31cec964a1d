#pragma once

#include <QWidget>

#include "plugins/plugin_snapshot.h"
#include "texts/localized_text.h"

namespace varnek {

// The metrics and information cards the enabled plugins publish now, as one wrapping flow of
// cards: every metric first, then every card, each in the snapshot's order.
class PluginDataPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMetricWidth = 150;
    static constexpr int kCardWidth = 220;
    static constexpr int kGap = 8;
    static constexpr int kSparklineHeight = 24;
    static constexpr qint64 kCopiedMessageMs = 2'000;

    PluginDataPreview(const PluginSnapshot& snapshot, TextLanguage language,
                      QWidget* parent = nullptr);

private:
    QWidget* metricCard(const SourcedItem<PluginMetricData>& metric);
    QWidget* infoCard(const SourcedItem<PluginCardData>& card, TextLanguage language);
};

}  // namespace varnek
