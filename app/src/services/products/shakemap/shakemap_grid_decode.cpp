/*
 * Turns a grid's JSON object into float values with their bounds, or into a short text saying why
 * not. The checks on sides, bounds and text length run first, so the output buffer is sized only
 * from numbers already in range. The base64 text is then decoded and inflated block by block into
 * that buffer, and the floats are read out once it is exactly full. A FormatError or
 * std::invalid_argument thrown on the way becomes the failure text.
 */
#include "services/products/shakemap/shakemap_grid_decode.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/gzip_stream.h"
#include "services/feed/catalog_encoding.h"

namespace varnek {
namespace {

// The inflated grid bytes: allocated once at their final size; a block that would not fit
// stops inflating.
class GridBytes {
public:
    explicit GridBytes(std::size_t capacity) : m_bytes(capacity) {}

    void add(const char* block, qsizetype size) {
        // Compared with the room left, not as m_filled + size, so no sum can overflow; m_filled
        // never passes the capacity, so the subtraction cannot wrap.
        if (std::size_t(size) > m_bytes.size() - m_filled) {
            throw FormatError("ShakeMap grid length");
        }
        std::memcpy(m_bytes.data() + m_filled, block, std::size_t(size));
        m_filled += std::size_t(size);
    }

    bool full() const { return m_filled == m_bytes.size(); }
    const char* data() const { return m_bytes.data(); }

private:
    std::vector<char> m_bytes;
    std::size_t m_filled = 0;
};

// A grid side: a number whose whole part is checked as a double before it becomes an
// integer, so that 1e300 or NaN never reaches the conversion.
std::optional<qint64> gridSide(const nlohmann::json& grid, const char* key) {
    const auto found = grid.find(key);
    if (found == grid.end() || !found->is_number()) {
        return std::nullopt;
    }
    const double whole = std::trunc(found->get<double>());
    // A value such as -0.5 truncates to -0.0 and passes as 0; the caller's minimum of 2 refuses
    // it.
    if (!std::isfinite(whole) || whole < 0.0 || whole > double(kShakemapMaxCells)) {
        return std::nullopt;
    }
    return qint64(whole);
}

std::vector<double> numericBounds(const nlohmann::json& grid) {
    std::vector<double> bounds;
    const auto found = grid.find("bounds");
    if (found != grid.end() && found->is_array()) {
        for (const nlohmann::json& item : *found) {
            // Items that are not numbers are skipped, so [1, "x", 2, 3, 4] still counts as four
            // bounds.
            if (item.is_number()) {
                bounds.push_back(item.get<double>());
            }
        }
    }
    return bounds;
}

ShakemapGridDecode refused(QString why) {
    return ShakemapGridDecode{std::nullopt, std::move(why)};
}

}  // namespace

ShakemapGridDecode decodeShakemapGrid(ShakemapMetric metric, const nlohmann::json& grid) {
    if (!grid.is_object()) {
        return refused(QStringLiteral("grid is not an object"));
    }
    const std::optional<qint64> nx = gridSide(grid, "nx");
    const std::optional<qint64> ny = gridSide(grid, "ny");
    // Each side is at most 2,000,000 here, so the product stays within 4e12 and cannot overflow
    // qint64.
    if (!nx || !ny || *nx < 2 || *ny < 2 || *nx * *ny > kShakemapMaxCells) {
        return refused(QStringLiteral("grid size out of range"));
    }
    const std::vector<double> bounds = numericBounds(grid);
    if (bounds.size() != 4) {
        return refused(QStringLiteral("grid bounds are not four numbers"));
    }
    const auto text = grid.find("float32Gzip");
    if (text == grid.end() || !text->is_string()) {
        return refused(QStringLiteral("grid values are not text"));
    }
    const std::string& base64 = text->get_ref<const std::string&>();
    if (base64.size() > std::size_t(kShakemapMaxGridChars)) {
        return refused(QStringLiteral("grid text too long"));
    }
    const qint64 cells = *nx * *ny;
    GridBytes bytes(std::size_t(cells) * 4);
    try {
        const QByteArray gzipped =
            standardBase64Bytes(QByteArrayView(base64.data(), qsizetype(base64.size())));
        gzip_stream::inflateInto(
            gzipped, [&bytes](const char* block, qsizetype size) { bytes.add(block, size); });
    } catch (const FormatError& error) {
        return refused(error.message());
    } catch (const std::invalid_argument& error) {
        return refused(QString::fromUtf8(error.what()));
    }
    // A stream that is too long has already thrown in add(); this catches one that ended early.
    if (!bytes.full()) {
        return refused(QStringLiteral("ShakeMap grid length"));
    }
    // The bounds arrive as west, south, east, north and are handed on as west, east, south, north,
    // hence the swapped middle indexes.
    ShakemapGrid decoded{metric,    int(*nx),  int(*ny),  bounds[0],
                         bounds[2], bounds[1], bounds[3], {}};
    decoded.values.resize(qsizetype(cells));
    qFromLittleEndian<float>(bytes.data(), qsizetype(cells), decoded.values.data());
    return ShakemapGridDecode{std::move(decoded), QString()};
}

}  // namespace varnek
