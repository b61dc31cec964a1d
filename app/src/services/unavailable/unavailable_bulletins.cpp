/*
 * Holds the feed it is given without reading from it, and disposes it once, in dispose or the
 * destructor, whichever runs first.
 */
#include "services/unavailable/unavailable_bulletins.h"

#include "services/catalog_feed.h"

namespace varnek {

namespace {

void disposeFeed(std::unique_ptr<CatalogFeed>& feed) {
    if (feed) {
        feed->dispose();
        // The emptied pointer makes a second call do nothing.
        feed.reset();
    }
}

}  // namespace

UnavailableMomentTensorService::UnavailableMomentTensorService(std::unique_ptr<CatalogFeed> feed)
    : m_feed(std::move(feed)) {}

UnavailableMomentTensorService::~UnavailableMomentTensorService() {
    disposeFeed(m_feed);
}

void UnavailableMomentTensorService::dispose() {
    disposeFeed(m_feed);
}

}  // namespace varnek
