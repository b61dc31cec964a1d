#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

#include "products/jma/jma_xml_report.h"

namespace varnek {

// Reads one JMA earthquake or volcano telegram into a bulletin record. Holds
// nothing: one constant instance may serve every caller, on any thread.
class JmaXmlGeophysicalParser {
public:
    // The report of a UTF-8 telegram; nothing for documents it does not handle
    // (another root, a scheduled or statistics bulletin, neither earthquake nor
    // volcano words). Throws FormatError for a document that does not read
    // (see jma_xml_dom::Document).
    std::optional<JmaXmlReport> parseReport(QByteArrayView utf8) const;
};

// A JMA intensity written with kanji or full-width characters as the program's
// class text: "５弱" gives "5-", "6強" gives "6+"; "" stays "".
QString normalizeJmaIntensity(const QString& text);

}  // namespace varnek
