#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

#include "products/shakemap.h"

class QWidget;

namespace varnek {

struct LocalizedText;

// The texts of the USGS ShakeMap pages in one language: "en", "ja" and "ko" have their own, any
// other code reads as Chinese. Made afresh wherever texts are needed.
struct SmStr {
    QString lang;

    // The language of the view's localisations (of code without a view for none).
    static SmStr of(const QWidget* context);

    // Search page.
    QString menu() const;
    QString subtitle() const;
    QString filter() const;
    QString refresh() const;
    QString pDay() const;
    QString pWeek() const;
    QString pMonth() const;
    QString pMajor() const;
    QString pAlerts() const;
    QString pagerAlert() const;
    QString noResult() const;
    QString noResultDesc() const;
    QString loadFailed() const;
    QString loadFailedDesc() const;
    QString retry() const;
    QString truncated() const;
    QString unknownPlace() const;
    QString tsunamiFlag() const;

    // Filter sheet.
    QString fMinMag() const;
    QString fMinAlert() const;
    QString fAny() const;
    QString fSort() const;
    QString fByTime() const;
    QString fByMag() const;
    QString reset() const;
    QString apply() const;

    // Details sheet.
    QString dDetails() const;
    QString tOriginTime() const;
    QString tPagerFatal() const;
    QString tPagerEcon() const;
    QString tTitle() const;
    QString tArea() const;
    QString tPop() const;
    QString tAreaNote() const;
    QString tPopNote() const;
    QString tNoPager() const;
    QString tPeaks() const;
    QString tModel() const;
    QString tTectonic() const;
    QString tMechanism() const;
    QString tStations() const;
    QString tProcessed() const;
    QString tHistory() const;
    QString tAttribution() const;

    // Event map page.
    QString dFit() const;
    QString dLayers() const;
    QString dGridFailed() const;
    QString dNoShakemap() const;
    QString dEpicenter() const;
    QString back() const;
    QString tVersion() const;
    QString legendTipLog() const;

    // Station popup.
    QString sSeismic() const;
    QString sDyfi() const;
    QString sMmi() const;
    QString sDistance() const;
    QString sNetwork() const;
    QString sResponses() const;
    QString sFlagged() const;

    // Layer sheet.
    QString lHeat() const;
    QString lContours() const;
    QString lStations() const;
    QString lDyfi() const;
    QString lFault() const;
    QString lHighRes() const;
    QString lHighResHint() const;

    // "12 events".
    QString countText(qint64 n) const;
    QString alertName(ShakemapAlert alert) const;
    // The observation counts of a ShakeMap run.
    QString stationsLine(qint64 stations, qint64 reports) const;
    // The felt description of an MMI class, clamped to 1..10.
    QString mmiFeel(int mmiClass) const;
    // The product's map status in any case; "released" reads as reviewed, none as "—", any
    // other status lower-cased.
    QString mapStatus(const std::optional<QString>& status) const;
    // The depth rounded to whole kilometres, halves away from zero.
    QString depthLabel(std::optional<double> depthKm) const;
    QString metricName(ShakemapMetric metric) const;
    // A peak value text with its prefix; the value is inserted unchanged.
    QString peakLabel(const QString& value) const;
    // "12 felt".
    QString feltLabel(qint64 n) const;

private:
    QString in(const LocalizedText& text) const;
};

}  // namespace varnek
