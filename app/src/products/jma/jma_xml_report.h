#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

#include "io/enum_names.h"

namespace varnek {

enum class JmaXmlReportCategory { earthquake, volcano, weather };

template <>
struct EnumNames<JmaXmlReportCategory> {
    static constexpr QStringView kType = u"JmaXmlReportCategory";
    static constexpr std::array<QStringView, 3> kNames{u"earthquake", u"volcano", u"weather"};
};

// One station line of a bulletin.
struct JmaXmlStationObservation {
    QString name{};
    QString code{};       // may be empty
    QString intensity{};  // JMA class text
};

// One JMA XML bulletin, built whole. The field names are also the keys of its
// feed form.
struct JmaXmlReport {
    QString title{};
    QString infoKind{};
    QString infoType{};
    QString reportTime{};
    QString headline{};
    JmaXmlReportCategory category = JmaXmlReportCategory::earthquake;
    QString eventId{};
    qint64 serial = 0;
    QStringList facts{};
    QStringList areas{};
    QStringList areaCodes{};
    QStringList comments{};
    std::optional<double> latitude{};
    std::optional<double> longitude{};
    std::optional<double> depthKm{};
    std::optional<double> magnitude{};
    QString maxIntensity{};
    QString originTime{};
    QList<JmaXmlStationObservation> stations{};
};

}  // namespace varnek
