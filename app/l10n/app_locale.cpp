/*
 * Turns locales into text and maps deprecated language codes to their preferred ones. The mapping
 * is a linear scan over a fixed table of pairs, deprecated code first, and the locale text joins
 * whichever codes are present. The error type builds its message from that same text, so it names
 * script and region too. The global locale starts as "zh" and is replaced during start-up once the
 * settings have been read.
 */
#include "l10n/app_locale.h"

#include <QStringList>

#include <array>
#include <string_view>
#include <utility>

namespace varnek {

namespace {

// Language subtags of the IANA language subtag registry that are deprecated in favour of a
// preferred value.
constexpr std::array<std::pair<std::string_view, std::string_view>, 78> kDeprecatedLanguages{{
    {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
    {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
    {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
    {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
    {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
    {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
    {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
    {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
    {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
    {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
    {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
    {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
    {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
}};

}  // namespace

AppLocale gCurrentAppLocale{QStringLiteral("zh"), {}, {}};

QString AppLocale::toString() const {
    // The language part goes in even when it is empty, so an empty language with country "JP"
    // gives "_JP". Empty script and country parts are left out and leave no double underscore.
    QStringList parts{languageCode};
    if (!scriptCode.isEmpty()) {
        parts.append(scriptCode);
    }
    if (!countryCode.isEmpty()) {
        parts.append(countryCode);
    }
    return parts.join(QLatin1Char('_'));
}

QString canonicalLanguageCode(const QString& languageCode) {
    // A character outside Latin-1 becomes "?" here, which matches no table entry, so such a code
    // comes back as it was given. The comparison is case-sensitive: "iw" becomes "he", but "IW"
    // stays "IW".
    const QByteArray code = languageCode.toLatin1();
    for (const auto& [deprecated, preferred] : kDeprecatedLanguages) {
        if (std::string_view(code.constData(), static_cast<std::size_t>(code.size())) ==
            deprecated) {
            // One lookup is enough because no preferred code in the table is itself listed as
            // deprecated. Keep that true when adding pairs.
            return QString::fromLatin1(preferred.data(), static_cast<qsizetype>(preferred.size()));
        }
    }
    return languageCode;
}

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale& locale)
    : std::runtime_error(
          QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\". "
                         "This is likely a fault of the tool that generated the localizations.")
              .arg(locale.toString())
              .toStdString()) {}

}  // namespace varnek
