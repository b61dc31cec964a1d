#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "services/drills/jmaxml_sample.h"
#include "texts/localized_text.h"

namespace varnek {

class JmaXmlSampleCatalog;
class ProviderScope;

// What running a sample came to: the message for the user either way.
struct JmaXmlSampleRunResult {
    bool ran = false;
    QString message;
};

// Runs a sample of the drill library through the drill state: an earthquake
// sample starts a drill warning at its hypocentre, a tsunami sample sets the
// drill tsunami alert and sounds it, a volcano sample's bulletin goes to the
// head of the JMA XML bulletins. Weather and other samples, a tsunami
// telegram without an alert and an earthquake telegram without a readable
// hypocentre are refused and inject nothing. Never fails: a failure is a
// result whose message says why, in the language given.
QCoro::Task<JmaXmlSampleRunResult> runJmaXmlSample(ProviderScope& scope,
                                                   JmaXmlSampleCatalog& catalog,
                                                   JmaXmlSample sample, TextLanguage language);

}  // namespace varnek
