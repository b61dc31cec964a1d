#pragma once

#include <QStringView>
#include <QWidget>

#include <array>
#include <functional>

namespace varnek {

class Clock;
class PushedPage;

// Whose data the program shows, with the public page of each.
struct Attribution {
    QStringView name;
    QStringView detail;
    QStringView address;
};

inline constexpr std::array<Attribution, 3> kAttributions{{
    {u"GeoNet", u"NHC, Earth Sciences NZ, LINZ, NEMA, MBIE · CC BY 3.0 NZ",
     u"https://www.geonet.org.nz/policy"},
    {u"EMSC-CSEM SeismicPortal", u"FDSN Earthquake Parameters · CC BY 4.0",
     u"https://www.seismicportal.eu/fdsn-ws-event.html"},
    {u"Central Weather Administration (CWA)", u"ExpTech Studio", u"https://docs.exptech.dev/"},
}};

// The about page: the logo, name and version, the release notes, the components the program
// is built from with their licences, the data sources with their attributions, and the build
// details, whose version line hides the easter egg.
class AboutPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // onBack: the title bar's back arrow. animationsDisabled: handed to the easter egg.
    AboutPage(Clock& clock, std::function<void()> onBack, QWidget* parent = nullptr,
              std::function<bool()> animationsDisabled = {});

private:
    QWidget* buildContent(Clock& clock, std::function<bool()> animationsDisabled);
    QWidget* buildDetails(Clock& clock, std::function<bool()> animationsDisabled, QWidget* parent);
    void openLicenses();
};

}  // namespace varnek
