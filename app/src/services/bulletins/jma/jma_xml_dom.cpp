#include "services/bulletins/jma/jma_xml_dom.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "io/format_error.h"

namespace varnek::jma_xml_dom {
namespace {

// The next node of any type after `node` in document order below `top`.
pugi::xml_node nextNodeBelow(pugi::xml_node node, pugi::xml_node top) {
    if (pugi::xml_node child = node.first_child()) {
        return child;
    }
    while (node && node != top) {
        if (pugi::xml_node sibling = node.next_sibling()) {
            return sibling;
        }
        node = node.parent();
    }
    return {};
}

[[noreturn]] void refuseDocument(const std::string& cause, std::ptrdiff_t offset) {
    throw FormatError("JMA XML: " + cause + " at offset " + std::to_string(offset));
}

// QChar::isSpace's ASCII members.
bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimAsciiSpace(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isAsciiSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a decimal text that from_chars found out of range is too large (as
// opposed to too small). The decade of its first significant digit plus the
// exponent decides: the two limits lie hundreds of decades apart.
bool overflowsUpward(std::string_view number) {
    std::size_t at = 0;
    long long decade = 0;
    bool significant = false;
    for (; at < number.size() && isAsciiDigit(number[at]); ++at) {
        significant = significant || number[at] != '0';
        decade += significant ? 1 : 0;
    }
    if (!significant && at < number.size() && number[at] == '.') {
        for (++at; at < number.size() && number[at] == '0'; ++at) {
            --decade;
        }
    }
    at = number.find_first_of("eE", at);
    long long exponent = 0;
    if (at != std::string_view::npos) {
        const bool negative = number[at + 1] == '-';
        for (++at; at < number.size(); ++at) {
            if (isAsciiDigit(number[at])) {
                exponent = std::min<long long>(exponent * 10 + (number[at] - '0'), 1'000'000);
            }
        }
        exponent = negative ? -exponent : exponent;
    }
    return decade + exponent > 0;
}

}  // namespace

// Checks the nesting and gathers the indexed elements in one walk. pugixml's
// own walk follows its node links directly, where a loop of ours pays an
// out-of-line call for every step between the hundred thousand nodes of a large
// intensity report.
class Document::IndexingWalker final : public pugi::xml_tree_walker {
public:
    explicit IndexingWalker(std::vector<IndexedName>& index) : m_index(index) {
        for (const IndexedName& entry : m_index) {
            m_lengths |= lengthBit(entry.name);
        }
    }

    // The first element nested deeper than kMaxDepth; empty when none.
    pugi::xml_node tooDeep() const { return m_tooDeep; }

    bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) {
            return true;
        }
        // The root element has depth 0.
        const int depth = this->depth();
        if (depth >= kMaxDepth) {
            m_tooDeep = node;
            return false;
        }
        if (depth > 0) {
            const std::string_view name = localName(node);
            // Most elements differ in length from every looked-up name,
            // which one bit test settles.
            if ((m_lengths & lengthBit(name)) == 0) {
                return true;
            }
            for (IndexedName& entry : m_index) {
                if (sameName(entry.name, name)) {
                    entry.elements.push_back(node);
                }
            }
        }
        return true;
    }

private:
    // Bit n stands for names n bytes long; the last bit for all longer ones.
    static std::uint64_t lengthBit(std::string_view name) {
        return std::uint64_t{1} << std::min<std::size_t>(name.size(), 63);
    }

    std::vector<IndexedName>& m_index;
    // The bits of the looked-up names' lengths.
    std::uint64_t m_lengths = 0;
    pugi::xml_node m_tooDeep;
};

Document::Document(QByteArrayView utf8, std::initializer_list<std::string_view> indexed) {
    m_index.reserve(indexed.size());
    for (const std::string_view name : indexed) {
        m_index.push_back({name, {}});
    }
    if (utf8.size() > kMaxBytes) {
        refuseDocument("document larger than " + std::to_string(kMaxBytes) + " bytes", kMaxBytes);
    }
    // parse_default reads no DTD and expands no declared entity; parse_ws_pcdata
    // keeps the white space between nested elements in inner texts.
    const pugi::xml_parse_result result = m_document.load_buffer(
        utf8.data(), static_cast<std::size_t>(utf8.size()),
        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration, pugi::encoding_utf8);
    if (!result) {
        refuseDocument(result.description(), result.offset);
    }
    // Read as UTF-8 whatever it declares, a Shift_JIS text would give no error and no record.
    if (const pugi::xml_node declaration = m_document.first_child();
        declaration.type() == pugi::node_declaration) {
        const QLatin1String encoding(declaration.attribute("encoding").value());
        if (!encoding.isEmpty() &&
            encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
            // A declaration stands at the very start.
            refuseDocument("unsupported encoding " + std::string(encoding.data(), encoding.size()),
                           0);
        }
    }
    // The reader takes several top-level elements; XML allows one.
    for (pugi::xml_node node = root().next_sibling(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            refuseDocument("a second root element", node.offset_debug());
        }
    }
    IndexingWalker walker(m_index);
    m_document.traverse(walker);
    if (const pugi::xml_node tooDeep = walker.tooDeep()) {
        refuseDocument("elements nested deeper than " + std::to_string(kMaxDepth),
                       tooDeep.offset_debug());
    }
}

const Document::IndexedName* Document::indexed(std::string_view name) const {
    for (const IndexedName& entry : m_index) {
        if (sameName(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<pugi::xml_node> Document::below(std::string_view name) const {
    if (const IndexedName* entry = indexed(name)) {
        return entry->elements;
    }
    std::vector<pugi::xml_node> elements;
    forEachNamed(root(), name, [&](pugi::xml_node element) { elements.push_back(element); });
    return elements;
}

pugi::xml_node Document::firstBelow(std::string_view name) const {
    if (const IndexedName* entry = indexed(name)) {
        return entry->elements.empty() ? pugi::xml_node() : entry->elements.front();
    }
    return first(root(), name);
}

bool isNamed(pugi::xml_node element, std::string_view name) {
    return element.type() == pugi::node_element && sameName(localName(element), name);
}

pugi::xml_node nextElementBelow(pugi::xml_node node, pugi::xml_node top) {
    do {
        node = nextNodeBelow(node, top);
    } while (node && node.type() != pugi::node_element);
    return node;
}

pugi::xml_node first(pugi::xml_node top, std::string_view name) {
    for (pugi::xml_node node = nextElementBelow(top, top); node;
         node = nextElementBelow(node, top)) {
        if (isNamed(node, name)) {
            return node;
        }
    }
    return {};
}

pugi::xml_node direct(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (isNamed(child, name)) {
            return child;
        }
    }
    return {};
}

QString innerText(pugi::xml_node element) {
    std::string storage;
    return toText(innerBytes(element, storage));
}

std::string_view innerBytes(pugi::xml_node element, std::string& storage) {
    if (!element) {
        return {};
    }
    // Most elements hold one text and nothing else: read it without collecting.
    const pugi::xml_node only = element.first_child();
    if (only && !only.next_sibling() &&
        (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata)) {
        return trimAsciiSpace(only.value());
    }
    storage.clear();
    for (pugi::xml_node node = nextNodeBelow(element, element); node;
         node = nextNodeBelow(node, element)) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            storage += node.value();
        }
    }
    return trimAsciiSpace(storage);
}

QString toText(std::string_view utf8) {
    // QString::trimmed finishes the byte trim: it also knows the wider Unicode
    // spaces, and costs nothing when none is there.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).trimmed();
}

QString text(pugi::xml_node element, std::string_view name) {
    return innerText(direct(element, name));
}

std::optional<QString> attribute(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute found = element.attribute(name);
    if (!found) {
        return std::nullopt;
    }
    return QString::fromUtf8(found.value());
}

std::optional<double> readNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray bytes = trimmed.toLatin1();
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const bool negative = rest.front() == '-';
    if (rest.front() == '-' || rest.front() == '+') {
        rest.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (rest == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (rest == "Infinity") {
        return sign * std::numeric_limits<double>::infinity();
    }
    std::size_t at = 0;
    std::size_t digits = 0;
    for (; at < rest.size() && isAsciiDigit(rest[at]); ++at) {
        ++digits;
    }
    if (at < rest.size() && rest[at] == '.') {
        for (++at; at < rest.size() && isAsciiDigit(rest[at]); ++at) {
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (at < rest.size() && (rest[at] == 'e' || rest[at] == 'E')) {
        ++at;
        if (at < rest.size() && (rest[at] == '-' || rest[at] == '+')) {
            ++at;
        }
        const std::size_t exponentStart = at;
        while (at < rest.size() && isAsciiDigit(rest[at])) {
            ++at;
        }
        if (at == exponentStart) {
            return std::nullopt;
        }
    }
    if (at != rest.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error == std::errc::result_out_of_range) {
        value = overflowsUpward(rest) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    return sign * value;
}

std::optional<double> readNumberFrom(const QString& text, const char* what, double least) {
    const std::optional<double> value = readNumber(text);
    if (value && !std::isnan(*value) && (std::isinf(*value) || *value < least)) {
        throw FormatError("JMA XML: " + std::string(what) + " " + text.trimmed().toStdString() +
                          " out of range");
    }
    return value;
}

qint64 readSerial(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    const std::string_view digits = !rest.empty() && rest.front() == '-' ? rest.substr(1) : rest;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        return 0;
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    return error == std::errc() && end == rest.data() + rest.size() ? value : 0;
}

}  // namespace varnek::jma_xml_dom
