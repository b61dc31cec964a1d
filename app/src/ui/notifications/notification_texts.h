#pragma once

#include <QString>

#include "texts/localized_text.h"

class QWidget;

namespace varnek {

// The fixed texts of the notification centre page and its bulletin dialog.
class NotificationTexts {
public:
    explicit NotificationTexts(TextLanguage language) : m_language(language) {}
    // In the interface language of the view.
    static NotificationTexts of(const QWidget& view);

    QString pageTitle() const;
    QString back() const;
    QString clear() const;
    QString historyHeading() const;
    QString historyCount(qsizetype count) const;
    QString emptyFirst() const;
    QString emptySecond() const;
    QString bulletinHeading() const;
    QString bulletinNumber(qint64 serial) const;
    QString affectedAreas() const;
    QString close() const;

private:
    QString pick(const LocalizedText& text) const { return text.in(m_language).toString(); }

    TextLanguage m_language;
};

}  // namespace varnek
