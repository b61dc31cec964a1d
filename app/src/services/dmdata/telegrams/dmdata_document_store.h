#pragma once

#include <QList>
#include <QString>

#include <utility>
#include <vector>

namespace varnek {

// Received bulletins by key in the order their keys first arrived. A key sent
// again replaces its value where it stands. Past kLimit entries only the
// kKeep last inserted stay, so a long run holds a bounded number.
template <typename Document>
class DmdataDocumentStore {
public:
    static constexpr qsizetype kLimit = 80;
    static constexpr qsizetype kKeep = 40;

    void put(const QString& key, Document document) {
        for (auto& [held, value] : m_entries) {
            if (held == key) {
                value = std::move(document);
                return;
            }
        }
        m_entries.emplace_back(key, std::move(document));
        if (static_cast<qsizetype>(m_entries.size()) > kLimit) {
            m_entries.erase(m_entries.begin(), m_entries.end() - kKeep);
        }
    }

    QList<Document> values() const {
        QList<Document> documents;
        documents.reserve(static_cast<qsizetype>(m_entries.size()));
        for (const auto& entry : m_entries) {
            documents.append(entry.second);
        }
        return documents;
    }

    QList<QString> keys() const {
        QList<QString> held;
        for (const auto& entry : m_entries) {
            held.append(entry.first);
        }
        return held;
    }

private:
    std::vector<std::pair<QString, Document>> m_entries;
};

}  // namespace varnek
