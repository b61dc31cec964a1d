/*
 * Reads the drill library's JSON index into samples and decides which of them a search shows.
 * Reading checks the encoding first, then parses, then converts the array's objects one by one
 * with lenient field readers, so an odd field does not cost the whole list. Category names have a
 * single table, used for reading as well as for display.
 */
#include "services/drills/jmaxml_sample.h"

#include <string>

#include <nlohmann/json.hpp>

#include "io/format_error.h"
#include "io/json/utf8_json.h"

namespace varnek::jmaxml_sample {

namespace {

QString sampleText(const nlohmann::json& element, const char* key) {
    const auto found = element.find(key);
    if (found == element.end() || found->is_null()) {
        return {};
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get<std::string>());
    }
    // A number 12 becomes "12"; an array or object keeps its JSON notation.
    return QString::fromStdString(found->dump());
}

JmaXmlSampleCategory sampleCategory(const nlohmann::json& element) {
    const auto found = element.find("category");
    if (found == element.end() || !found->is_string()) {
        return JmaXmlSampleCategory::other;
    }
    const QString name = QString::fromStdString(found->get<std::string>());
    // The comparison is exact, so "Earthquake" files under other. A category missing from
    // kJmaXmlSampleCategories would never be recognised here.
    for (const JmaXmlSampleCategory category : kJmaXmlSampleCategories) {
        if (name == categoryName(category)) {
            return category;
        }
    }
    return JmaXmlSampleCategory::other;
}

}  // namespace

QStringView categoryName(JmaXmlSampleCategory category) {
    switch (category) {
        case JmaXmlSampleCategory::earthquake:
            return u"earthquake";
        case JmaXmlSampleCategory::tsunami:
            return u"tsunami";
        case JmaXmlSampleCategory::volcano:
            return u"volcano";
        case JmaXmlSampleCategory::weather:
            return u"weather";
        case JmaXmlSampleCategory::other:
            break;
    }
    return u"other";
}

QList<JmaXmlSample> readIndex(QByteArrayView utf8) {
    utf8_json::requireUtf8(utf8, "sample index");
    nlohmann::json document;
    try {
        // Only the parser's own exceptions need translating, since the field readers check a
        // value's type before they convert it.
        document = nlohmann::json::parse(utf8.begin(), utf8.end());
    } catch (const nlohmann::json::exception& error) {
        throw FormatError(error.what());
    }
    if (!document.is_array()) {
        throw TypeError("sample index is not an array");
    }
    QList<JmaXmlSample> samples;
    for (const nlohmann::json& element : document) {
        if (!element.is_object()) {
            continue;
        }
        samples.append({sampleText(element, "path"), sampleText(element, "title"),
                        sampleText(element, "kind"), sampleText(element, "infoType"),
                        sampleCategory(element)});
    }
    return samples;
}

bool matches(const JmaXmlSample& sample, std::optional<JmaXmlSampleCategory> filter,
             const QString& query) {
    if (filter && sample.category != *filter) {
        return false;
    }
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) {
        return true;
    }
    // The three fields are searched as one text, and the query as one phrase: title "A" with kind
    // "B" matches "a b" but not "b a".
    const QString haystack = sample.title + u' ' + sample.kind + u' ' + sample.path;
    return haystack.toLower().contains(needle);
}

}  // namespace varnek::jmaxml_sample
