#pragma once

#include <QString>

#include "texts/localized_text.h"

class QWidget;

namespace varnek {

// The fixed texts of the tsunami page, its cards, detail sheet and station lines, in
// the language of the view.
class TsunamiTexts {
public:
    explicit TsunamiTexts(TextLanguage language) : m_language(language) {}
    // In the interface language of the view.
    static TsunamiTexts of(const QWidget& view);

    TextLanguage language() const { return m_language; }

    QString title() const;
    QString empty() const;
    QString drill() const;
    QString drillFrom(const QString& source) const;
    QString report(qint64 serial) const;
    QString lifted() const;
    QString moreStations(qsizetype count) const;
    QString fullBulletin() const;
    QString fullBulletinStations(qsizetype count) const;
    QString previousGradeCaption() const;
    // "MajorWarning", "Warning" or "Watch" as the interface names it.
    QString gradeLabel(const QString& grade) const;
    QString hypocenterPrefix() const;
    QString stationsTitle() const;
    QString commentsTitle() const;
    QString arrival() const;
    QString firstWave() const;
    QString maxWave() const;
    QString current() const;

private:
    QString pick(const LocalizedText& text) const { return text.in(m_language).toString(); }

    TextLanguage m_language;
};

}  // namespace varnek
