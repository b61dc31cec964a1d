#pragma once

#include <QString>
#include <QStringView>

class QWidget;

namespace varnek {

// The texts of the JMA intensity database pages in one language: "en", "ja" and "ko" have their
// own, any other code reads as Chinese. The four texts built around a value read English for any
// language but Chinese, Japanese and Korean. Made afresh wherever texts are needed.
struct JsStr {
    QString lang;

    // The language of the view's localisations (of code without a view for none).
    static JsStr of(const QWidget* context);

    // The text of a table key; a key the table lacks comes back as it is. The sort and bucket
    // choices ("sNew" .. "sMag", "cAuto" .. "cYear") are read only through here.
    QString t(QStringView key) const;

    // Page frame and common actions.
    QString menu() const;
    QString title() const;
    QString refresh() const;
    QString filter() const;
    QString retry() const;
    QString back() const;
    QString search() const;
    QString reset() const;
    QString cancel() const;
    QString ok() const;
    QString clear() const;
    QString listMode() const;
    QString countMode() const;

    // States of the database page.
    QString loadFailed() const;
    QString loadFailedDesc() const;
    QString noResult() const;
    QString noResultDesc() const;
    QString truncated() const;
    QString masterFailed() const;

    // Event list entries.
    QString unknownPlace() const;
    QString dPref() const;

    // Presets.
    QString pWeek() const;
    QString pMonth3() const;
    QString pYear5() const;
    QString pRankInt() const;
    QString pRankMag() const;
    QString p7() const;
    QString p6w() const;
    QString pM7() const;
    QString pYearly() const;

    // Filter sheet and pick dialog.
    QString fDate() const;
    QString fFrom() const;
    QString fTo() const;
    QString fAllPeriod() const;
    QString fMag() const;
    QString fDepth() const;
    QString fMaxInt() const;
    QString fSort() const;
    QString fComp() const;
    QString fEpi() const;
    QString fPref() const;
    QString fCity() const;
    QString fStation() const;
    QString fObsInt() const;
    QString fObsIntHint() const;
    QString fNone() const;
    QString fSearchHint() const;
    QString fPickCount() const;
    QString fAndAbove() const;

    // Counts table.
    QString cTotal() const;
    QString cRow() const;
    QString cOldNote() const;

    // Event map page.
    QString dMinLevel() const;
    QString dFailed() const;
    QString dEmpty() const;
    QString dSubHypo() const;
    QString dSurvey() const;
    QString dBackToView() const;
    QString dStationList() const;
    QString dOldScale() const;
    QString dSurveySeven() const;
    QString dManyMarkers() const;

    // "12 个观测点", "12 stations" (no singular in English).
    QString stationCount(qsizetype count) const;
    // "Depth 10 km" for "10 km".
    QString depthLabel(const QString& depth) const;
    // "Max Shindo 5弱" for "5弱".
    QString maxShindoChip(const QString& label) const;
    // The page's subtitle with the newest date the database holds.
    QString subtitleRange(const QString& lastDate) const;
};

}  // namespace varnek
