/*
 * Holds two lists of bulletins that start empty and are replaced whole by setAll, never merged.
 */
#include "state/sources/bulletin_providers.h"

namespace varnek {

JmaXmlReportsNotifier::JmaXmlReportsNotifier()
    : Notifier<QList<JmaXmlReport>>(std::make_shared<const QList<JmaXmlReport>>()) {}

QList<JmaXmlReport> JmaXmlReportsNotifier::setAll(const QList<JmaXmlReport>& reports) {
    // A copy of its own: the caller's list may change afterwards.
    setState(QList<JmaXmlReport>(reports.begin(), reports.end()));
    // Answers the list now in the state, not the caller's argument.
    return *state();
}

NoaaTsunamiNotifier::NoaaTsunamiNotifier()
    : Notifier<QList<NoaaTsunamiMessage>>(std::make_shared<const QList<NoaaTsunamiMessage>>()) {}

void NoaaTsunamiNotifier::setAll(const QList<NoaaTsunamiMessage>& messages) {
    // Messages missing from the new list are gone, and an empty list clears the state. The range
    // constructor copies the elements instead of sharing the caller's storage.
    setState(QList<NoaaTsunamiMessage>(messages.begin(), messages.end()));
}

const Provider<JmaXmlReportsNotifier> jmaXmlReportsProvider{
    [](ProviderScope&) { return std::make_unique<JmaXmlReportsNotifier>(); }};

const Provider<NoaaTsunamiNotifier> noaaTsunamiProvider{
    [](ProviderScope&) { return std::make_unique<NoaaTsunamiNotifier>(); }};

}  // namespace varnek
