#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace varnek {

// The shelves of the drill library, in the order the browser lists them.
enum class JmaXmlSampleCategory { earthquake, tsunami, volcano, weather, other };

inline constexpr std::array kJmaXmlSampleCategories{
    JmaXmlSampleCategory::earthquake, JmaXmlSampleCategory::tsunami, JmaXmlSampleCategory::volcano,
    JmaXmlSampleCategory::weather, JmaXmlSampleCategory::other};

// One telegram of the drill library, as its index lists it.
struct JmaXmlSample {
    QString path;  // its entry in the samples archive
    QString title;
    QString kind;
    QString infoType;
    JmaXmlSampleCategory category = JmaXmlSampleCategory::other;

    friend bool operator==(const JmaXmlSample&, const JmaXmlSample&) = default;
};

namespace jmaxml_sample {

// The index's name of a category: "earthquake" ... "other".
QStringView categoryName(JmaXmlSampleCategory category);

// The samples of an index file: a UTF-8 JSON array whose object elements are
// samples; other elements are skipped, a value that is not text is kept in its
// JSON text form, an unknown category files the sample under other. Fails with
// FormatError (Utf8Error, TypeError for a top level that is no array).
QList<JmaXmlSample> readIndex(QByteArrayView utf8);

// Whether the browser shows the sample: of the filter's category (any without
// one) and, for a query that is not blank, whose title, kind and path contain
// it in any case. The information type is shown, not searched.
bool matches(const JmaXmlSample& sample, std::optional<JmaXmlSampleCategory> filter,
             const QString& query);

}  // namespace jmaxml_sample
}  // namespace varnek
