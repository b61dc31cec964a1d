#pragma once

#include <QWidget>

#include "texts/localized_text.h"

class QLabel;

namespace varnek {

// The card at the top of the settings list: a verified mark, the program's name and version,
// and the release track. The full form adds the track's line and a small filled "LTS" badge;
// the small form shows "LTS" under the title.
class VersionBanner final : public QWidget {
    Q_OBJECT
public:
    enum class Form { full, small };

    VersionBanner(TextLanguage language, Form form, QWidget* parent = nullptr);

    // "Dovran防灾 2.5.47+86" in the language.
    static QString title(TextLanguage language);
    // The line under the title of the full form.
    static QString track(TextLanguage language);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace varnek
