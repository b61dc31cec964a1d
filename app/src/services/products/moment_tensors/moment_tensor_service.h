#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "products/moment_tensor_solution.h"

namespace varnek {

class CatalogFeed;
class Clock;

// The moment-tensor feed client that the home screen owns and hands to the moment-tensor views.
class MomentTensorService {
public:
    using Factory =
        std::function<std::unique_ptr<MomentTensorService>(std::unique_ptr<CatalogFeed>, Clock&)>;

    virtual ~MomentTensorService() = default;

    // The recent solutions in feed order, kept for five minutes unless forced; a failed read
    // keeps what an earlier one read. Fails with the feed's error, CloudError "feed_denied" for
    // a switched-off scope or a format error.
    virtual QCoro::Task<QList<MomentTensorSolution>> fetch(bool force) = 0;
    // The PNG file of the agency's own beachball of one solution; never kept.
    virtual QCoro::Task<QByteArray> fetchOfficialBeachball(qint64 solutionId) = 0;
    // Closes the feed client; later reads fail with its error.
    virtual void dispose() = 0;
};

}  // namespace varnek
