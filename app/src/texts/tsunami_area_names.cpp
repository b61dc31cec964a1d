/*
 * Translates names found in tsunami bulletins by exact lookup in fixed tables, one row per source
 * name with its text in four languages. A line with several names is split at its dots, and each
 * piece goes through the same single-name lookup before the line is put together again. That
 * lookup tries the tables in a fixed order and hands the name back when none has it, so callers
 * get readable text and no error signal. The two tables here are constants, and nothing is changed
 * between calls.
 */
#include "texts/tsunami_area_names.h"

#include <QStringList>

#include <array>
#include <span>

#include "texts/jma_tsunami_areas.h"
#include "texts/localized_text.h"

namespace varnek::tsunami_area_names {
namespace {

// Forecast points of NMEFC bulletins, keyed by their Chinese names.
constexpr std::array<LocalizedName, 35> kNmefcPoints{{
    {u"万宁", {u"万宁", u"Wanning", u"万寧", u"만녕"}},
    {u"三亚", {u"三亚", u"Sanya", u"三亜", u"삼아"}},
    {u"上海", {u"上海", u"Shanghai", u"上海", u"상해"}},
    {u"东方", {u"东方", u"Dongfang", u"東方", u"동방"}},
    {u"东沙", {u"东沙", u"Dongsha", u"東沙", u"동사"}},
    {u"东莞", {u"东莞", u"Dongguan", u"東莞", u"동관"}},
    {u"东营", {u"东营", u"Dongying", u"東営", u"동영"}},
    {u"中山", {u"中山", u"Zhongshan", u"中山", u"중산"}},
    {u"临高", {u"临高", u"Lingao", u"臨高", u"림고"}},
    {u"丹东", {u"丹东", u"Dandong", u"丹東", u"단동"}},
    {u"乐东黎族自治县", {u"乐东黎族自治县", u"Ledong", u"楽東黎族自治県", u"락동려족자치현"}},
    {u"云林", {u"云林", u"Yunlin", u"雲林", u"운림"}},
    {u"儋州", {u"儋州", u"Danzhou", u"儋州", u"담주"}},
    {u"北海", {u"北海", u"Beihai", u"北海", u"북해"}},
    {u"南沙", {u"南沙", u"Nansha", u"南沙", u"남사"}},
    {u"南通", {u"南通", u"Nantong", u"南通", u"남통"}},
    {u"厦门", {u"厦门", u"Xiamen", u"厦門", u"하문"}},
    {u"台东北", {u"台东北", u"N. Taitung", u"台東北", u"태동북"}},
    {u"台东南", {u"台东南", u"S. Taitung", u"台東南", u"태동남"}},
    {u"台中", {u"台中", u"Taichung", u"台中", u"태중"}},
    {u"台北东", {u"台北东", u"E. Taipei", u"台北東", u"태북동"}},
    {u"台北西", {u"台北西", u"W. Taipei", u"台北西", u"태북서"}},
    {u"台南", {u"台南", u"Tainan", u"台南", u"태남"}},
    {u"台州", {u"台州", u"Taizhou", u"台州", u"태주"}},
    {u"台湾", {u"中国台湾", u"Taiwan, China", u"中国台湾", u"중국 타이완"}},
    {u"唐山", {u"唐山", u"Tangshan", u"唐山", u"당산"}},
    {u"嘉义", {u"嘉义", u"Chiayi", u"嘉義", u"가의"}},
    {u"嘉兴", {u"嘉兴", u"Jiaxing", u"嘉興", u"가흥"}},
    {u"基隆", {u"基隆", u"Keelung", u"基隆", u"기륭"}},
    {u"大连南", {u"大连南", u"S. Dalian", u"大連南", u"대련남"}},
    {u"大连西", {u"大连西", u"W. Dalian", u"大連西", u"대련서"}},
    {u"天津", {u"天津", u"Tianjin", u"天津", u"천진"}},
    {u"威海北", {u"威海北", u"N. Weihai", u"威海北", u"위해북"}},
    {u"威海南", {u"威海南", u"S. Weihai", u"威海南", u"위해남"}},
    {u"宁德", {u"宁德", u"Ningde", u"寧徳", u"녕덕"}},
}};

// Keys are compared as whole strings, so a term is translated only when it makes up an entire
// part. A part such as "海啸警报解除" does not match the rows "海啸警报" and "解除". Different keys may share
// a translation: the orange warning and the plain warning both read "Tsunami warning" in English.
constexpr std::array<LocalizedName, 14> kTerms{{
    {u"海啸红色警报", {u"海啸红色警报", u"Major tsunami warning", u"大津波警報", u"대쓰나미 경보"}},
    {u"海啸橙色警报", {u"海啸橙色警报", u"Tsunami warning", u"津波警報", u"쓰나미 경보"}},
    {u"海啸黄色警报", {u"海啸黄色警报", u"Tsunami advisory", u"津波注意報", u"쓰나미 주의보"}},
    {u"海啸蓝色警报", {u"海啸蓝色警报", u"Tsunami forecast", u"津波予報", u"쓰나미 예보"}},
    {u"海啸警报", {u"海啸警报", u"Tsunami warning", u"津波警報", u"쓰나미 경보"}},
    {u"海啸信息", {u"海啸信息", u"Tsunami information", u"津波情報", u"쓰나미 정보"}},
    {u"海啸消息", {u"海啸消息", u"Tsunami information", u"津波情報", u"쓰나미 정보"}},
    {u"解除", {u"解除", u"cancelled", u"解除", u"해제"}},
    {u"取消", {u"取消", u"cancelled", u"取消", u"취소"}},
    {u"厘米", {u"厘米", u"centimeters", u"センチメートル", u"센티미터"}},
    {u"预报点", {u"预报点", u"forecast point", u"予報点", u"예보 지점"}},
    {u"预计抵达", {u"预计抵达", u"estimated arrival", u"予想到達", u"예상 도착"}},
    {u"最大波幅", {u"最大波幅", u"maximum wave amplitude", u"最大波幅", u"최대 파고"}},
    {u"已失效", {u"已失效", u"expired", u"失効", u"만료"}},
}};

// Scans from the top, so the first of two rows with the same key wins. The result points into the
// table's own row, not to a copy, and is null when no row matches.
const LocalizedText* find(std::span<const LocalizedName> table, QStringView key) {
    for (const LocalizedName& row : table) {
        if (row.key == key) {
            return &row.text;
        }
    }
    return nullptr;
}

}  // namespace

QString localizedTsunamiArea(const QString& name, QStringView languageCode) {
    // The tables hold no padded keys, so spaces around the name would defeat the exact comparison.
    const QString key = name.trimmed();
    // The order decides when a key stands in more than one table: the earlier table's text is
    // used.
    for (const std::span<const LocalizedName> table :
         {jmaTsunamiAreaNames(), std::span<const LocalizedName>(kNmefcPoints),
          std::span<const LocalizedName>(kTerms)}) {
        if (const LocalizedText* text = find(table, key)) {
            return text->in(languageCode).toString();
        }
    }
    return key;
}

QString localizedTsunamiRegionLine(const QString& line, QStringView languageCode) {
    // Split and join would give the same result for a single part; this branch just saves building
    // the list.
    if (!line.contains(u'·')) {
        return localizedTsunamiArea(line, languageCode);
    }
    // Empty parts are kept, so the number of separators stays the same.
    QStringList parts = line.split(u'·');
    // Each part is replaced in place. The lookup also trims it, so "上海 · 台州" in English becomes
    // "Shanghai · Taizhou" without doubled spaces around the dot.
    for (QString& part : parts) {
        part = localizedTsunamiArea(part, languageCode);
    }
    return parts.join(QStringLiteral(" · "));
}

}  // namespace varnek::tsunami_area_names
