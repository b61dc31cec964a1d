/*
 * Writes a one-region table into the fixture's temporary directory, at the path the region lookup
 * was built with.
 */
#include "aggregation/aggregation_fixture.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace varnek::aggregation_test {

void AggregationTest::writeRegionTable() {
    // The outline gives longitude before latitude: 141,43 then 142,43, 142,44 and 141,44 go round
    // the corners of a one-degree square.
    const nlohmann::json table = {{"regions",
                                   {{{"id", 100},
                                     {"ja", "石狩地方北部"},
                                     {"zh", "石狩地方北部"},
                                     {"en", "Northern Ishikari"},
                                     {"ko", "이시카리 북부"},
                                     {"p", {{{141, 43, 142, 43, 142, 44, 141, 44}}}}}}}};
    QFile file(m_dir.filePath(QStringLiteral("regions.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(table.dump()));
}

}  // namespace varnek::aggregation_test
