#pragma once

#include <QString>

#include <optional>

// The app's own intensity estimates and JMA class-text conversions. The two
// maximum-intensity functions are twins of the native core's exports, used when
// the core is absent; they keep their own constants.
namespace varnek::jma_intensity {

// JMA class text at a site; arv600 is the site amplification relative to Vs 600 m/s.
QString shindoAtPoint(double depthKm, double epicenterLat, double epicenterLon, double magnitude,
                      double siteLat, double siteLon, double arv600 = 1.0);

// The class expected 10 km from the epicentre on reference ground.
QString maxShindoJma(double magnitude, double depthKm);

// Intensity on the Chinese scale; 0 for a magnitude not above 0 or non-finite input.
int maxIntensityWechat(double magnitude, double depthKm);

// Class text of an instrumental intensity.
QString fmtShindoToText(double instrumental);

double arv400FromArv600(double arv600);

// Instrumental-scale value of a class text, its Japanese/Chinese/full-width
// variants, or a plain number (clamped to 0..7); nothing for anything else.
std::optional<double> shindoToValue(const QString& text);

// A sortable number for the ASCII class texts; 0 for any other text.
double parseShindoToNumber(const QString& text);

}  // namespace varnek::jma_intensity
