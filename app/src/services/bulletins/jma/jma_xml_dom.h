#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace varnek::jma_xml_dom {

// One JMA XML telegram read into a tree. Telegrams come from outside (DMDATA,
// files a user hands over), so reading is guarded: no DTD is processed and no
// declared entity is expanded (only the five predefined ones and character
// references), nothing outside the text is read, and the size and nesting are
// bounded so that no later walk can blow up. The text must be UTF-8: a
// declaration of any other encoding is refused. Any refusal is a FormatError
// "JMA XML: " with the cause and the byte offset.
class Document {
public:
    // Real telegrams are tens of kilobytes; the largest sample is 400 KB.
    static constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;
    // Real telegrams nest about ten deep. Lookups search below named elements
    // that may themselves nest, so time and text grow with the depth: bound it.
    static constexpr int kMaxDepth = 64;

    // `indexed` names the elements the caller looks up below the root: they are
    // gathered in the one walk that checks the document, so that finding them
    // costs no further walk of a large telegram.
    explicit Document(QByteArrayView utf8, std::initializer_list<std::string_view> indexed = {});
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The first element child of the document.
    pugi::xml_node root() const { return m_document.document_element(); }
    // Every element below the root named `name`, in document order.
    std::vector<pugi::xml_node> below(std::string_view name) const;
    // The first element below the root named `name`; empty when none.
    pugi::xml_node firstBelow(std::string_view name) const;

private:
    class IndexingWalker;
    struct IndexedName {
        std::string_view name;
        std::vector<pugi::xml_node> elements;
    };
    const IndexedName* indexed(std::string_view name) const;

    pugi::xml_document m_document;
    std::vector<IndexedName> m_index;
};

// The element's name without a namespace prefix. Every element of a large
// telegram passes here, and names are short: one pass finds both the prefix's
// colon and the end, where a length and a search would cost two library calls.
inline std::string_view localName(pugi::xml_node element) {
    const char* const name = element.name();
    const char* local = name;
    const char* end = name;
    for (; *end != '\0'; ++end) {
        if (*end == ':' && local == name) {
            local = end + 1;
        }
    }
    return {local, static_cast<std::size_t>(end - local)};
}
// Whether two names are equal. Most names met differ in length or first
// letter, which settles them without a call to compare the bytes.
inline bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}
bool isNamed(pugi::xml_node element, std::string_view name);

// The next element after `node` in document order that still lies below `top`;
// an empty node past the end. Walks never recurse, so deep trees cost no stack.
pugi::xml_node nextElementBelow(pugi::xml_node node, pugi::xml_node top);

// Calls visit(element) for every element below `top` (top excluded) named
// `name`, in document order.
template <typename Visit>
void forEachNamed(pugi::xml_node top, std::string_view name, Visit&& visit) {
    for (pugi::xml_node node = nextElementBelow(top, top); node;
         node = nextElementBelow(node, top)) {
        if (isNamed(node, name)) {
            visit(node);
        }
    }
}

// The first direct child element of each of `names`, in one pass over the
// children: a record of many fields costs one scan, not one per field.
template <std::size_t N>
std::array<pugi::xml_node, N> directChildren(pugi::xml_node element,
                                             const std::string_view (&names)[N]) {
    std::array<pugi::xml_node, N> found{};
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view name = localName(child);
        for (std::size_t at = 0; at < N; ++at) {
            if (!found[at] && sameName(name, names[at])) {
                found[at] = child;
                break;
            }
        }
    }
    return found;
}

// The first element below `top` named `name` in document order; empty when none.
pugi::xml_node first(pugi::xml_node top, std::string_view name);
// The first direct child element named `name`; empty when none or when
// `element` is empty itself.
pugi::xml_node direct(pugi::xml_node element, std::string_view name);

// All text and CDATA below the element in document order, trimmed at both
// ends; the white space between nested elements stays inside.
QString innerText(pugi::xml_node element);
// The same text as UTF-8 bytes with only ASCII white space trimmed, for
// comparing before converting: a view of the element's only text node, else
// of `storage` where several are joined.
std::string_view innerBytes(pugi::xml_node element, std::string& storage);
// The text of such bytes, trimmed as innerText trims.
QString toText(std::string_view utf8);
// The inner text of the first direct child named `name`; "" when none.
QString text(pugi::xml_node element, std::string_view name);
// The attribute's value, matched by its full name; none when absent.
std::optional<QString> attribute(pugi::xml_node element, const char* name);

// A real as the telegrams write it: surrounding white space, an optional sign,
// then digits with an optional fraction and exponent, or exactly "NaN" or
// "Infinity". None for anything else. Too large a value reads as infinity.
std::optional<double> readNumber(const QString& text);
// readNumber of a value that has a range: NaN (JMA's "unknown") and none pass
// as they are; an infinite value, or a finite one below `least`, fails with
// FormatError "JMA XML: <what> <text> out of range".
std::optional<double> readNumberFrom(const QString& text, const char* what, double least);
// A decimal integer with optional sign and surrounding white space; 0 for
// anything else, an out-of-range value included.
qint64 readSerial(const QString& text);

}  // namespace varnek::jma_xml_dom
