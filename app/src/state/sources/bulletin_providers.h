#pragma once

#include <QList>

#include "models/noaa_tsunami_message.h"
#include "products/jma/jma_xml_report.h"
#include "reactive/provider_scope.h"

namespace varnek {

// The current JMA XML bulletins.
class JmaXmlReportsNotifier : public Notifier<QList<JmaXmlReport>> {
public:
    JmaXmlReportsNotifier();

    // Keeps its own copy of the list and answers it.
    QList<JmaXmlReport> setAll(const QList<JmaXmlReport>& reports);
};

// The current NOAA tsunami messages.
class NoaaTsunamiNotifier : public Notifier<QList<NoaaTsunamiMessage>> {
public:
    NoaaTsunamiNotifier();

    void setAll(const QList<NoaaTsunamiMessage>& messages);
};

extern const Provider<JmaXmlReportsNotifier> jmaXmlReportsProvider;
extern const Provider<NoaaTsunamiNotifier> noaaTsunamiProvider;

}  // namespace varnek
