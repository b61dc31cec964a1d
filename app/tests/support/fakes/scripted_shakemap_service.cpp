/*
 * Answers ShakeMap reads from a script shared with the test. Each read makes a Deferred, resolves
 * it at once if the script has a standing answer, files it in the script's list for that kind and
 * returns its task. Without a standing answer the caller waits until the test resolves the filed
 * reply or calls releaseAll. The reads are plain functions, not coroutines, so a read is on record
 * as soon as it is called, awaited or not.
 */
#include "support/fakes/scripted_shakemap_service.h"

#include <QBuffer>
#include <QImage>

namespace varnek::testing {
namespace {

// An empty standing answer leaves the reply open. Where Reply is itself an optional, the two
// levels differ: an empty outer one waits, while a set outer one that holds an empty inner one
// answers at once with no result.
template <typename Reply>
std::shared_ptr<Deferred<Reply>> waiting(const std::optional<Reply>& standing) {
    auto reply = Deferred<Reply>::create();
    if (standing) {
        reply->resolve(*standing);
    }
    return reply;
}

template <typename Reads>
void releaseReads(Reads& reads, const auto& nothing) {
    for (auto& read : reads) {
        read.reply->resolve(nothing);
    }
}

template <typename Replies>
void releaseReplies(Replies& replies, const auto& nothing) {
    for (auto& reply : replies) {
        reply->resolve(nothing);
    }
}

}  // namespace

// Goes over replies that were already answered as well, so Deferred has to accept a second
// resolve.
void ShakemapScript::releaseAll() {
    for (const Search& search : searches) {
        search.reply->resolve(std::nullopt);
    }
    releaseReads(details, std::optional<ShakemapDetail>{});
    releaseReads(grids, std::optional<ShakemapGrid>{});
    releaseReads(contours, QList<ShakemapContour>{});
    releaseReads(rasters, ShakemapRaster{});
    releaseReplies(stations, std::optional<QList<ShakemapStation>>{});
    releaseReplies(pagers, std::optional<ShakemapPager>{});
    releaseReplies(infos, ShakemapInfo{});
    releaseReplies(ruptures, ShakemapRupture{});
}

ShakemapRaster scriptedShakemapRaster() {
    QImage image(4, 4, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the fill sets all 16. ARGB32 keeps the alpha of
    // 0xC0, 192 of 255.
    image.fill(QColor(0xFF, 0x80, 0x00, 0xC0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ShakemapRaster{png};
}

QCoro::Task<ShakemapReply> ScriptedShakemapService::search(ShakemapQuery query, bool force) {
    auto reply = waiting(m_script->standingReply);
    // The position in this list is the index that answer() takes, and the list's copy of the
    // pointer keeps the reply alive after the return.
    m_script->searches.append({std::move(query), force, reply});
    return reply->wait();
}

QCoro::Task<std::optional<ShakemapDetail>> ScriptedShakemapService::fetchDetail(QString eventId,
                                                                                bool force) {
    auto reply = waiting(m_script->standingDetail);
    m_script->details.append({{std::move(eventId), force}, reply});
    return reply->wait();
}

QCoro::Task<std::optional<ShakemapGrid>> ScriptedShakemapService::fetchGrid(ShakemapProduct,
                                                                            ShakemapMetric metric,
                                                                            ShakemapRes res) {
    const ShakemapGridArgs args{metric, res};
    // Calling an empty std::function would throw, so an unset one is replaced by an empty outer
    // optional, which leaves the read waiting.
    auto reply = waiting(m_script->standingGrid ? m_script->standingGrid(args)
                                                : std::optional<std::optional<ShakemapGrid>>{});
    m_script->grids.append({args, reply});
    return reply->wait();
}

QCoro::Task<QList<ShakemapContour>> ScriptedShakemapService::fetchContours(ShakemapProduct,
                                                                           ShakemapMetric metric,
                                                                           ShakemapRes res) {
    const ShakemapGridArgs args{metric, res};
    auto reply = waiting(m_script->standingContours ? m_script->standingContours(args)
                                                    : std::optional<QList<ShakemapContour>>{});
    m_script->contours.append({args, reply});
    return reply->wait();
}

QCoro::Task<std::optional<QList<ShakemapStation>>> ScriptedShakemapService::fetchStations(
    ShakemapProduct) {
    // The product is not recorded: a test sees how many station reads came, not which product they
    // were for.
    auto reply = waiting(m_script->standingStations);
    m_script->stations.append(reply);
    return reply->wait();
}

QCoro::Task<std::optional<ShakemapPager>> ScriptedShakemapService::fetchPager(
    std::optional<ShakemapProduct>) {
    auto reply = waiting(m_script->standingPager);
    m_script->pagers.append(reply);
    return reply->wait();
}

QCoro::Task<ShakemapInfo> ScriptedShakemapService::fetchInfo(ShakemapProduct) {
    auto reply = waiting(m_script->standingInfo);
    m_script->infos.append(reply);
    return reply->wait();
}

QCoro::Task<ShakemapRupture> ScriptedShakemapService::fetchRupture(ShakemapProduct) {
    auto reply = waiting(m_script->standingRupture);
    m_script->ruptures.append(reply);
    return reply->wait();
}

QCoro::Task<ShakemapRaster> ScriptedShakemapService::renderRaster(ShakemapGrid grid) {
    // The standing picture is the same for every grid; the grid asked for is kept in the record.
    auto reply = waiting(m_script->standingRaster ? std::optional(scriptedShakemapRaster())
                                                  : std::optional<ShakemapRaster>{});
    m_script->rasters.append({std::move(grid), reply});
    return reply->wait();
}

}  // namespace varnek::testing
