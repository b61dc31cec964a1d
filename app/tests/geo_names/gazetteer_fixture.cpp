/*
 * Builds the input files of the gazetteer tests and waits for loads that report through a future.
 * smallGazetteer assembles the document, with box shaping its polygons; the caller dumps it and
 * passes the text through gzip and writeFile before asking for a load. Compression and writing
 * throw on failure, so a broken fixture is not mistaken for a failed lookup. The coordinates
 * depend on each other and on positions used in the tests, so moving one box can change several
 * expected names.
 */
#include "geo_names/gazetteer_fixture.h"

#include <QFile>
#include <QTest>

#include <zlib.h>

#include <stdexcept>

#include "support/eventually.h"

namespace varnek::testing {

using nlohmann::json;

QByteArray gzip(const QByteArray& bytes) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound needs the initialised stream and gives an upper limit for the output, so a
    // single deflate call with Z_FINISH can complete.
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))),
                   '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // Released before the status is checked, so the throw below does not leak the state; total_out
    // is a plain field and stays readable.
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    out.resize(static_cast<qsizetype>(stream.total_out));
    return out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

json box(double minLon, double minLat, double maxLon, double maxLat) {
    // Corners run counter-clockwise from the south-west, longitude first, and the first corner is
    // not repeated at the end.
    return json::array(
        {json::array({minLon, minLat, maxLon, minLat, maxLon, maxLat, minLon, maxLat})});
}

json smallGazetteer() {
    // Wherever four names stand together they run Chinese, English, Japanese, Korean.
    json countries = {
        {"CL", {"智利", "Chile", "チリ", "칠레"}},
        {"AU", {"澳大利亚", "Australia", "オーストラリア", "오스트레일리아"}},
        {"TW", {"台湾", "Taiwan", "台湾", "대만"}},
        {"CN", {"中国", "China", "中国", "중국"}},
        {"WS", {"萨摩亚", "Samoa", "サモア", "사모아"}},
    };
    // Valparaíso is 2 by 2 degrees: tall and wide enough for sectors at the
    // seismic threshold of 120 km. Western Australia is about 200 km across:
    // sectors only at 120 km, not at the quiet threshold of 300 km.
    json admin1 = json::array({
        json::array({"CL", "瓦尔帕莱索大区", "Valparaíso", "バルパライソ州", "발파라이소 주",
                     "瓦尔帕莱索大区", json::array({box(-72, -34, -70, -32)})}),
        json::array({"AU", "西澳大利亚州", "Western Australia", "西オーストラリア州",
                     "웨스턴오스트레일리아주", "西澳大利亚州",
                     json::array({box(115, -26, 117, -24)})}),
        json::array({"TW", "台湾", "Taiwan", "台湾", "대만", "花莲县",
                     json::array({box(120.5, 22.5, 121.5, 25)})}),
        json::array({"CN", "四川省", "Sichuan", "四川省", "쓰촨성", "四川省",
                     json::array({box(100, 26, 108, 34)})}),
        json::array({"WS", "萨摩亚", "Samoa", "サモア", "사모아", "萨摩亚",
                     json::array({box(-172.5, -14.1, -171.5, -13.4)})}),
    });
    // Narrow strips belong to neither land nor sea: 120.4 to 120.5 E west of Taiwan and 121.5 to
    // 121.6 E east of it. The Solomon Sea box has to keep covering regions 950 and 906 of the
    // region table, 150 to 153 E and 7 to 5 S.
    json seas = json::array({
        json::array({"台湾海峡", "Taiwan Strait", "台湾海峡", "대만 해협",
                     json::array({box(118, 22, 120.4, 26)})}),
        json::array({"南太平洋", "South Pacific Ocean", "南太平洋", "남태평양",
                     json::array({box(-100, -60, -72.5, -10)})}),
        json::array({"菲律宾海", "Philippine Sea", "フィリピン海", "필리핀해",
                     json::array({box(121.6, 15, 130, 30)})}),
        json::array({"所罗门海", "Solomon Sea", "ソロモン海", "솔로몬해",
                     json::array({box(148, -12, 156, -4)})}),
    });
    // Places give latitude before longitude, the reverse of polygons and lines.
    json places = json::array({
        json::array({-33.05, -71.6, "CL", "比尼亚德尔马", "Viña del Mar", "ビニャ・デル・マール",
                     "비냐델마르"}),
        json::array({-31.95, 115.86, "AU", "珀斯", "Perth", "パース", "퍼스"}),
        json::array({23.98, 121.6, "TW", "花莲", "Hualien", "花蓮", "화롄"}),
        json::array({30.66, 104.07, "CN", "成都", "Chengdu", "成都", "청두"}),
    });
    // The first line, at 71.8 W, runs inside the Valparaíso box (72 to 70 W); the second, at 122
    // E, inside the Philippine Sea box.
    json plates = {
        {"names",
         {{"NZ", {"纳斯卡", "Nazca", "ナスカ", "나스카"}},
          {"SA", {"南美洲", "South America", "南米", "남아메리카"}},
          {"PS", {"菲律宾海", "Philippine Sea", "フィリピン海", "필리핀해"}},
          {"EU", {"欧亚", "Eurasia", "ユーラシア", "유라시아"}}}},
        {"lines", json::array({json::array({"NZ", "SA", json::array({-71.8, -40, -71.8, -25})}),
                               json::array({"PS", "EU", json::array({122.0, 20, 122.0, 27})})})},
    };
    json features = json::array({
        json::array({"安第斯山脉", "Andes", "アンデス山脈", "안데스 산맥",
                     json::array({box(-71.5, -34, -70, -32)})}),
        json::array({"大沙沙漠", "Great Sandy Desert", "グレートサンディー砂漠",
                     "그레이트샌디 사막", json::array({box(115, -26, 117, -24)})}),
    });
    // json::array is spelled out because bare braces around a pair that starts with a string would
    // build an object.
    json cn = json::array({json::array({"汶川县", json::array({box(103, 30.5, 104, 31.5)})})});
    json faults = json::array(
        {json::array({"龙门山断裂带", json::array({json::array({103.3, 30.5, 103.8, 31.5})})})});
    return {{"countries", countries}, {"admin1", admin1}, {"cn", cn},
            {"seas", seas},           {"places", places}, {"plates", plates},
            {"features", features},   {"faults", faults}};
}

bool waitFor(const QFuture<void>& future) {
    // Only the end of the work is awaited: a future that ended in an exception also gives true, so
    // callers check the result themselves.
    return QTest::qWaitFor([&] { return future.isFinished(); }, kSlowWorkMs);
}

}  // namespace varnek::testing
