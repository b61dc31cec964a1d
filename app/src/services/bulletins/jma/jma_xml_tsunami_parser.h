#pragma once

#include <QByteArrayView>

#include <optional>

#include "models/tsunami_alert.h"

namespace varnek {

class Clock;

// Reads one JMA tsunami telegram into a tsunami alert with the source "JMA XML".
// Holds only its clock: one constant instance may serve every caller, on any
// thread whose clock reads are safe.
class JmaXmlTsunamiParser {
public:
    // The clock tells whether a forecast without warnings has outlived its
    // valid time; it is read once per telegram.
    explicit JmaXmlTsunamiParser(const Clock& clock) : m_clock(clock) {}

    // The alert of a UTF-8 telegram; nothing when it is not a tsunami telegram.
    // Throws FormatError for a document that does not read (see
    // jma_xml_dom::Document).
    std::optional<TsunamiAlert> parse(QByteArrayView utf8) const;

private:
    const Clock& m_clock;
};

}  // namespace varnek
