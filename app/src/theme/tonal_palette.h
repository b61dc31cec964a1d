#pragma once

#include <QColor>

namespace varnek {

// A colour in CIE LCh(ab) under D65: lightness 0..100, chroma, hue in degrees.
struct LchColor {
    double lightness = 0;
    double chroma = 0;
    double hue = 0;

    static LchColor fromColor(const QColor& color);
};

// The tones of one hue and chroma, as a Material tonal palette holds them. Qt has no tonal
// scheme generator, so tones are made in CIELAB LCh: a tone is the lightness L*, the hue stays,
// and the chroma is kept unless the tone cannot show it in sRGB, where it is reduced just enough.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}

    // The opaque sRGB colour of lightness `tone` (0 black .. 100 white).
    QColor tone(double tone) const;

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

}  // namespace varnek
