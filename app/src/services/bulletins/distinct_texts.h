#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace varnek {

// A list that keeps each text once, in order of first appearance. Telegram
// lists can be long, so membership is a hash lookup, not a scan.
class DistinctTexts {
public:
    // False when the text was there already.
    bool add(const QString& text) {
        if (m_seen.contains(text)) {
            return false;
        }
        m_seen.insert(text);
        m_list.append(text);
        return true;
    }
    const QStringList& list() const { return m_list; }

private:
    QSet<QString> m_seen;
    QStringList m_list;
};

}  // namespace varnek
