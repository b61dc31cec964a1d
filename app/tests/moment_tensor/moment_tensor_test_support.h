#pragma once

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

#include "async/deferred.h"
#include "geo_names/epicenter_regions.h"
#include "geo_names/overseas_gazetteer.h"
#include "services/products/moment_tensors/moment_tensor_service.h"

namespace varnek::testing {

// A moment-tensor service whose every read waits until the test settles it, so a test chooses
// the order in which replies arrive.
class ScriptedMomentTensors final : public MomentTensorService {
public:
    // Ends the reads still waiting, so no coroutine is left suspended on them.
    ~ScriptedMomentTensors() override {
        for (const auto& reply : fetches) {
            reply->fail(std::make_exception_ptr(std::runtime_error("test over")));
        }
        for (const auto& reply : images) {
            reply->fail(std::make_exception_ptr(std::runtime_error("test over")));
        }
        runPostedResumes();
    }

    QCoro::Task<QList<MomentTensorSolution>> fetch(bool force) override {
        auto reply = Deferred<QList<MomentTensorSolution>>::create();
        fetches.push_back(reply);
        forces.push_back(force);
        co_return co_await reply->wait();
    }
    QCoro::Task<QByteArray> fetchOfficialBeachball(qint64 solutionId) override {
        auto reply = Deferred<QByteArray>::create();
        images.push_back(reply);
        imageIds.push_back(solutionId);
        co_return co_await reply->wait();
    }
    void dispose() override {}

    std::vector<std::shared_ptr<Deferred<QList<MomentTensorSolution>>>> fetches;
    std::vector<bool> forces;
    std::vector<std::shared_ptr<Deferred<QByteArray>>> images;
    std::vector<qint64> imageIds;
};

// A region table that finds no region, so a solution's own region names it.
struct NoRegions {
    QTemporaryDir dir;
    OverseasGazetteer gazetteer{dir.filePath(QStringLiteral("gazetteer.json.gz"))};
    EpicenterRegions regions{dir.filePath(QStringLiteral("regions.json")), gazetteer};
};

// The text of the value label inside the child named name; "<none>" when there is none.
inline QString valueIn(const QWidget& view, const QString& name) {
    const auto* holder = view.findChild<QWidget*>(name);
    if (holder == nullptr) {
        return QStringLiteral("<none>");
    }
    const auto* value = holder->objectName() == QStringLiteral("value")
                            ? qobject_cast<const QLabel*>(holder)
                            : holder->findChild<QLabel*>(QStringLiteral("value"));
    return value != nullptr ? value->text() : QStringLiteral("<none>");
}

}  // namespace varnek::testing
