/*
 * Keeps P and S travel times on a grid of depths and distances, and answers both how long a wave
 * takes and how far its front has come. Parsing gathers the lines in sorted maps, so their order
 * in the text does not matter, then flattens them depth by depth into one array per wave and
 * indexes both axes. Lookups bracket the depth and the distance and interpolate between the four
 * surrounding cells. The radius search inverts that same interpolation at a fixed depth; positions
 * beyond the grid's far edges have no answer.
 */
#include "seismology/jma_travel_table.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <variant>

#include "io/finite_number.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcTravelTable, "varnek.core.travel")

// Cells of the axis index per node: most values then land at most one node away.
constexpr std::size_t kCellsPerNode = 4;

// One line of "P <seconds> S <seconds> <depth km> <distance km>", or why not.
struct Cell {
    double p = 0;
    double s = 0;
    double depth = 0;
    double distance = 0;
};

std::variant<Cell, QString> readCell(const QStringList& tokens) {
    if (tokens.size() < 6) {
        return QStringLiteral("%1 fields, 6 needed").arg(tokens.size());
    }
    Cell cell;
    // Tokens 0 and 2 are the wave letters; they are not checked, and tokens after the sixth are
    // ignored.
    const std::pair<int, double*> fields[] = {
        {1, &cell.p}, {3, &cell.s}, {4, &cell.depth}, {5, &cell.distance}};
    for (const auto& [index, target] : fields) {
        const std::optional<double> value = finiteNumber(tokens[index]);
        if (!value) {
            return QStringLiteral("field %1 \"%2\" is not a number")
                .arg(index + 1)
                .arg(tokens[index]);
        }
        *target = *value;
    }
    return cell;
}

}  // namespace

// Stores for each equal-width cell the last node at or before the cell's start. Needs at least two
// ascending, distinct values, since the width is a divisor. For nodes 0, 2, 5, 10 there are 16
// cells of 0.625: cell 3 starts at 1.875 and gets node 0, cell 4 starts at 2.5 and gets node 1.
void JmaTravelTable::Axis::index() {
    const std::size_t cells = values.size() * kCellsPerNode;
    const double cellWidth = (values.back() - values.front()) / double(cells);
    cellsPerUnit = 1.0 / cellWidth;
    firstNode.assign(cells, 0);
    std::size_t node = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        const double start = values.front() + double(c) * cellWidth;
        // Cell starts only grow, so node never steps back and one pass over the values is enough.
        while (node + 1 < values.size() && values[node + 1] <= start) {
            ++node;
        }
        firstNode[c] = std::uint32_t(node);
    }
}

std::optional<JmaTravelTable> JmaTravelTable::parse(const QString& text) {
    static const QRegularExpression kWhitespace(QStringLiteral("\\s+"));
    std::map<double, std::map<double, std::pair<double, double>>> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList tokens = lines[i].trimmed().split(kWhitespace, Qt::SkipEmptyParts);
        if (tokens.isEmpty()) {
            continue;
        }
        const std::variant<Cell, QString> read = readCell(tokens);
        if (const auto* why = std::get_if<QString>(&read)) {
            qCWarning(lcTravelTable).noquote()
                << "JMA2001 table line" << i + 1 << "skipped:" << *why;
            // A skipped line can still cost the whole table: the hole it leaves at a deeper row is
            // refused below.
            continue;
        }
        const Cell& cell = std::get<Cell>(read);
        // A repeated depth and distance pair overwrites the earlier times.
        rows[cell.depth][cell.distance] = {cell.p, cell.s};
    }
    const auto refuse = [](const QString& why) {
        qCWarning(lcTravelTable).noquote() << "JMA2001 table refused:" << why;
        return std::nullopt;
    };
    // With fewer than two nodes an axis has no span, and index() would divide by zero.
    if (rows.size() < 2) {
        return refuse(QStringLiteral("%1 depths, at least 2 needed").arg(rows.size()));
    }
    if (rows.begin()->second.size() < 2) {
        return refuse(QStringLiteral("%1 distances at the first depth, at least 2 needed")
                          .arg(rows.begin()->second.size()));
    }
    JmaTravelTable table;
    for (const auto& [distance, times] : rows.begin()->second) {
        table.m_distances.values.push_back(distance);
    }
    for (const auto& [depth, row] : rows) {
        table.m_depths.values.push_back(depth);
        // The first depth sets the columns. Distances found only at other depths are dropped
        // silently, while a missing one refuses the table, because cell() and interpolate() rely
        // on every row having the same width.
        for (const double distance : table.m_distances.values) {
            const auto found = row.find(distance);
            if (found == row.end()) {
                return refuse(
                    QStringLiteral("depth %1 km has no line for %2 km").arg(depth).arg(distance));
            }
            table.m_pTimes.push_back(found->second.first);
            table.m_sTimes.push_back(found->second.second);
        }
    }
    // Indexing reads the first value, the last value and the count, so it has to wait until both
    // axes are complete.
    table.m_depths.index();
    table.m_distances.index();
    return table;
}

double JmaTravelTable::cell(bool sWave, std::size_t depthIndex, std::size_t distanceIndex) const {
    // Rows are depths: with 3 distances, depth 1 and distance 2 are found at 1 * 3 + 2 = 5.
    return (sWave ? m_sTimes : m_pTimes)[depthIndex * m_distances.values.size() + distanceIndex];
}

std::optional<double> JmaTravelTable::time(bool sWave, double depthKm, double distanceKm) const {
    const std::optional<DepthRows> rows = depthRows(depthKm);
    const std::optional<Axis::Bracket> columns = columnsAround(distanceKm);
    if (!rows || !columns) {
        return std::nullopt;
    }
    return interpolate(sWave ? m_sTimes : m_pTimes, *rows, *columns);
}

// The result can be passed to seconds() for many distances at one depth, so that only the column
// lookup is repeated.
std::optional<JmaTravelTable::DepthRows> JmaTravelTable::depthRows(double depthKm) const {
    if (!std::isfinite(depthKm) || depthKm < 0 || depthKm > maxDepthKm()) {
        return std::nullopt;
    }
    const Axis::Bracket d = m_depths.around(depthKm);
    return DepthRows{d.lower, d.upper, d.fraction};
}

std::optional<WaveSeconds> JmaTravelTable::seconds(const DepthRows& rows, double distanceKm) const {
    const std::optional<Axis::Bracket> columns = columnsAround(distanceKm);
    if (!columns) {
        return std::nullopt;
    }
    // Both waves share the grid, so one column bracket serves the two interpolations.
    return WaveSeconds{interpolate(m_pTimes, rows, *columns),
                       interpolate(m_sTimes, rows, *columns)};
}

std::optional<JmaTravelTable::Axis::Bracket> JmaTravelTable::columnsAround(
    double distanceKm) const {
    if (!std::isfinite(distanceKm) || distanceKm < 0 || distanceKm > maxDistKm()) {
        return std::nullopt;
    }
    return m_distances.around(distanceKm);
}

// Blends along distance in each of the two depth rows, then between the rows. With 10 and 14 s in
// the shallow row, 12 and 18 s in the deep one, a column fraction of 0.5 and a row fraction of
// 0.25, a0 is 12, a1 is 15 and the result 12.75.
double JmaTravelTable::interpolate(const std::vector<double>& times, const DepthRows& rows,
                                   const Axis::Bracket& columns) const {
    const std::size_t width = m_distances.values.size();
    const double* shallow = times.data() + rows.shallow * width;
    const double* deep = times.data() + rows.deep * width;
    const double a0 = shallow[columns.lower] +
                      (shallow[columns.upper] - shallow[columns.lower]) * columns.fraction;
    const double a1 =
        deep[columns.lower] + (deep[columns.upper] - deep[columns.lower]) * columns.fraction;
    return a0 + (a1 - a0) * rows.fraction;
}

// Zero means the front has not yet reached the first column or no time has passed, also for a
// non-finite time; nothing means it has left the table or the depth is outside it.
std::optional<double> JmaTravelTable::radiusKm(bool sWave, double depthKm,
                                               double elapsedSeconds) const {
    if (!std::isfinite(elapsedSeconds) || elapsedSeconds <= 0) {
        return 0.0;
    }
    // This also checks the depth, which the bracket lookup further down takes unchecked.
    const std::optional<double> toEdge = time(sWave, depthKm, maxDistKm());
    if (!toEdge || elapsedSeconds > *toEdge) {
        return std::nullopt;
    }
    // At one depth the bilinear time runs in straight lines between the columns: the front
    // lies on the first segment that reaches the elapsed time, found by halving the columns and
    // then solved exactly. The map asks this for every ring on every frame.
    const Axis::Bracket d = m_depths.around(depthKm);
    const auto timeAt = [&](std::size_t column) {
        const double shallow = cell(sWave, d.lower, column);
        return shallow + (cell(sWave, d.upper, column) - shallow) * d.fraction;
    };
    std::size_t before = 0;
    const std::vector<double>& distances = m_distances.values;
    std::size_t reached = distances.size() - 1;
    if (elapsedSeconds <= timeAt(before)) {
        return 0.0;
    }
    // Throughout, the time at before is less than the elapsed time and the time at reached is not,
    // so the divisor below stays positive. Landing on the first such segment depends on times that
    // rise with distance.
    while (reached - before > 1) {
        const std::size_t mid = (before + reached) / 2;
        if (elapsedSeconds <= timeAt(mid)) {
            reached = mid;
        } else {
            before = mid;
        }
    }
    const double t0 = timeAt(before);
    // Between 100 km at 15 s and 110 km at 17 s, an elapsed 16.5 s gives a share of 0.75 and a
    // radius of 107.5 km.
    const double share = (elapsedSeconds - t0) / (timeAt(reached) - t0);
    return distances[before] + (distances[reached] - distances[before]) * share;
}

}  // namespace varnek
