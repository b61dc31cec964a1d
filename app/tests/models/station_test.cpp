/*
 * Checks the order in which stations are painted, with the strongest reading drawn last, and the
 * condition for offering a waveform. Both tests build their stations through one small helper,
 * which makes a knet station unless told otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "models/station.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

Station at(const char* id, std::optional<double> shindo, const char* kind = "knet") {
    Station station;
    station.id = QString::fromUtf8(id);
    station.kind = QString::fromUtf8(kind);
    station.shindo = shindo;
    return station;
}

QStringList idsOf(const QList<Station>& stations) {
    QStringList ids;
    for (const Station& station : stations) {
        ids.append(station.id);
    }
    return ids;
}

TEST(Station, PaintingOrderPutsUnknownFirstAndStrongestLast) {
    struct Case {
        QList<Station> input;
        QStringList order;
    };
    // Equal readings fall back to id order, so x comes before z. -0.0 sorts below 0.0 even though
    // == calls them equal: d precedes c, where a tie broken by id would put c first.
    const Case cases[] = {
        {{at("b", 4.0), at("a", {}), at("c", 4.0)}, {"a", "b", "c"}},
        {{at("z", {}), at("y", 1.0), at("x", {})}, {"x", "z", "y"}},
        {{at("a", 6.1), at("b", -1.0), at("c", 0.0), at("d", -0.0)}, {"b", "d", "c", "a"}},
        // Unknown readings sort above every number rather than scrambling the order.
        {{at("n", std::nan("")), at("h", 7.0), at("l", -3.0)}, {"l", "h", "n"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.join(u',').toStdString());
        const QList<Station> before = c.input;
        EXPECT_EQ(idsOf(models::sortStationsForPainting(c.input)), c.order);
        EXPECT_EQ(c.input, before);
    }
}

TEST(Station, OnlyKnetStationsWithACodeOfferTheWaveform) {
    struct Case {
        const char* id;
        const char* kind;
        bool supported;
    };
    const Case cases[] = {
        {"HKD001", "knet", true},  {"  ", "knet", false},     {"", "knet", false},
        {"HKD001", "KNET", false}, {"HKD001", "snet", false}, {"plug:1", "插件:p", false},
    };
    // The kind must match knet exactly, case included, and the id must hold more than blanks.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.id);
        EXPECT_EQ(at(c.id, {}, c.kind).supportsWaveform(), c.supported);
    }
}

}  // namespace
}  // namespace varnek
