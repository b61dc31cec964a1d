#include "models/station.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <vector>

namespace varnek {
namespace {

// Every NaN counts as the same value, above all numbers, so the order is total.
std::strong_ordering compareIntensity(double a, double b) {
    return std::strong_order(std::isnan(a) ? std::abs(a) : a, std::isnan(b) ? std::abs(b) : b);
}

bool paintsBefore(const Station& a, const Station& b) {
    if (a.shindo.has_value() != b.shindo.has_value()) {
        return !a.shindo.has_value();
    }
    if (a.shindo.has_value()) {
        const std::strong_ordering byIntensity = compareIntensity(*a.shindo, *b.shindo);
        if (byIntensity != 0) {
            return byIntensity < 0;
        }
    }
    return a.id < b.id;
}

}  // namespace

bool Station::supportsWaveform() const {
    return kind == u"knet" && !id.trimmed().isEmpty();
}

namespace models {

QList<Station> sortStationsForPainting(const QList<Station>& stations) {
    // Order pointers, then copy each station once into the new list.
    std::vector<const Station*> order;
    order.reserve(static_cast<std::size_t>(stations.size()));
    for (const Station& station : stations) {
        order.push_back(&station);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Station* a, const Station* b) { return paintsBefore(*a, *b); });
    QList<Station> sorted;
    sorted.reserve(stations.size());
    for (const Station* station : order) {
        sorted.append(*station);
    }
    return sorted;
}

}  // namespace models
}  // namespace varnek
