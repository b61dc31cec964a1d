#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace varnek {

// One city of the shipped catalogue. Tier 0 is the most important, 2 the
// least; other tiers stay as the file has them.
struct CityEntry {
    QString name;
    double latitude = 0.0;
    double longitude = 0.0;
    int tier = 2;

    friend bool operator==(const CityEntry&, const CityEntry&) = default;
};

// The cities of a catalogue file, immutable once read: in file order, and
// ordered by importance (tier 0 and below, then 1, then 2 and above, each
// group in file order) so that a walk can stop at the first city of a tier it
// does not show.
class CityCatalog {
public:
    CityCatalog() = default;

    // Reads {"cities": [[name, latitude, longitude, tier, population, ...], ...]}.
    // Rows that are no list, have fewer than 5 cells, a name that is empty
    // after trimming or a null coordinate are skipped; a null tier is 2 and a
    // fractional one is cut to a whole number. Throws FormatError for text that
    // is no JSON and for a cell 1 to 4 that is neither a number nor null: the
    // whole file is then unreadable. Anything but a JSON object, and an object
    // whose "cities" is no list, gives an empty catalogue.
    static CityCatalog parse(QByteArrayView utf8Json);

    const QList<CityEntry>& cities() const { return m_cities; }
    const QList<CityEntry>& byTier() const { return m_byTier; }
    bool isEmpty() const { return m_cities.isEmpty(); }

private:
    explicit CityCatalog(QList<CityEntry> cities);

    static QList<CityEntry> stableByTier(const QList<CityEntry>& cities);

    QList<CityEntry> m_cities;
    QList<CityEntry> m_byTier;
};

}  // namespace varnek
