/*
 * Reads the warning state and the JMA grade of a tsunami bulletin out of its Japanese text by
 * substring search, after reducing kind texts to a core without spaces or trailing digits.
 */
#include "models/tsunami_alert.h"

namespace varnek {
namespace {

bool containsWarningWord(const QString& text) {
    return text.contains(u"警報") || text.contains(u"注意報");
}

// White space removed everywhere, then a trailing run of ASCII digits.
QString kindCore(const QString& kind) {
    QString core;
    core.reserve(kind.size());
    for (const QChar c : kind) {
        if (!c.isSpace()) {
            core.append(c);
        }
    }
    qsizetype end = core.size();
    // Only digits at the end go: "津波注意報 12" has already lost its space and now becomes "津波注意報".
    while (end > 0 && core.at(end - 1) >= u'0' && core.at(end - 1) <= u'9') {
        --end;
    }
    core.truncate(end);
    return core;
}

}  // namespace

bool TsunamiAlert::hasWarning() const {
    return !cancelled && (containsWarningWord(level) || containsWarningWord(headline));
}

bool TsunamiAlert::isJmaXml() const {
    return source == u"JMA XML";
}

namespace tsunami_alert {

QString tsunamiGradeFromKind(const QString& kind) {
    const QString core = kindCore(kind);
    // Cancellations must be ruled out first, because "津波警報解除" also contains "津波警報" and would
    // otherwise receive that grade.
    if (core.isEmpty() || core.contains(u"解除") || core.contains(u"取消") ||
        core.contains(u"津波なし")) {
        return QString();
    }
    // The order matters: "大津波警報" contains "津波警報", so testing the shorter text first would
    // downgrade a major warning.
    for (const char16_t* grade : {u"大津波警報", u"津波警報", u"津波注意報"}) {
        if (core.contains(QStringView(grade))) {
            return QString::fromUtf16(grade);
        }
    }
    if (core.contains(u"津波予報")) {
        return core.contains(u"若干") ? QString() : QStringLiteral("津波予報");
    }
    return QString();
}

}  // namespace tsunami_alert
}  // namespace varnek
