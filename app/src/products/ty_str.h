#pragma once

#include <QString>

#include <optional>

#include "products/typhoon.h"

class QWidget;

namespace varnek {

// The texts of the typhoon page family in one language: "en", "ja" and "ko" have their own, any
// other code reads as Chinese. Made afresh wherever texts are needed.
struct TyStr {
    QString lang;

    // The language of the view's localisations (of code without a view for none).
    static TyStr of(const QWidget* context);

    // Page header and its buttons.
    QString menu() const;
    QString subtitle() const;
    QString history() const;
    QString details() const;
    QString fit() const;
    QString refresh() const;
    QString layers() const;

    // Top bar.
    QString noActive() const;
    QString noActiveNothing() const;

    // Point panel.
    QString active() const;
    QString ended() const;
    QString unnamed() const;
    QString latestPos() const;
    QString pastPos() const;
    QString prevPoint() const;
    QString nextPoint() const;
    QString fPosition() const;
    QString fWind() const;
    QString fPressure() const;
    QString fMove() const;
    QString fRadius7() const;
    QString fRadius10() const;
    QString fRadius12() const;
    QString timeZoneNote() const;
    QString disclaimer() const;
    QString loadFailedDesc() const;
    QString loadFailed() const;
    QString retry() const;

    // Landfall dialog.
    QString landing() const;
    QString close() const;

    // Weather overlay panel.
    QString lSatellite() const;
    QString lRadar() const;
    QString play() const;
    QString pause() const;
    QString latestFrame() const;
    QString tzLocal() const;
    QString ovLoading() const;
    QString ovFailed() const;
    QString noteSingle() const;
    QString noteJapanOnly() const;

    // Layer sheet.
    QString lOverlay() const;
    QString lNone() const;
    QString lSource() const;
    QString srcHimawari() const;
    QString srcZjCloud() const;
    QString lProduct() const;
    QString pIr() const;
    QString pEnhanced() const;
    QString pWv() const;
    QString pVis() const;
    QString srcZjRadar() const;
    QString srcJmaNowcast() const;
    QString srcRainViewer() const;
    QString lOpacity() const;
    QString lShow() const;
    QString sForecast() const;
    QString sWind() const;
    QString sPoints() const;
    QString sLanding() const;
    QString sAgencies() const;
    QString forecastNote() const;
    QString lLegend() const;

    // History and details sheets.
    QString year() const;
    QString noHistory() const;
    QString tabTrack() const;
    QString tabForecast() const;
    QString forecastNone() const;

    QString gradeName(TyphoonGrade grade) const;
    // Wind force and m/s joined by " · "; "--" without either.
    QString windText(std::optional<int> power, std::optional<double> speed) const;
    // The smallest and largest quadrant radius in km, "180–250 km"; "--" without radii.
    QString radiusText(const std::optional<WindRadii>& radii) const;
    // The direction and km/h, "NW 15 km/h"; "--" without a speed.
    QString moveText(std::optional<double> speed, const std::optional<QString>& direction) const;
    // "1/24" for the first of 24 frames.
    QString frameLabel(int index, int count) const;
    // A forecast agency's feed name in this language; unknown names as they come.
    QString agencyName(const QString& agency) const;
    QString typhoonNo(int number) const;
    QString noActiveShowing(const QString& label) const;
    QString issued(const QString& time) const;

private:
    // The feed's Chinese direction word in this language.
    QString dir(const QString& word) const;
};

}  // namespace varnek
