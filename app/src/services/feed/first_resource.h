#pragma once

#include <qcoro/qcorotask.h>
#include <QCoroAsyncGenerator>

#include "services/feed/feed_resource.h"

namespace varnek {

// The first resource of a scope's stream; the stream is dropped right after it, which ends
// the exchange. A stream that ends without one fails with FormatError "No element"; the
// stream's own failures pass unchanged. The stream's own limits are the only time-outs.
QCoro::Task<FeedResource> firstResource(QCoro::AsyncGenerator<FeedResource> stream);

}  // namespace varnek
