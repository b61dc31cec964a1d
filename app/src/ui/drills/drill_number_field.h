#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "texts/localized_text.h"

class QLineEdit;

namespace varnek {

class ClampedText;

// A labelled number of the drill's hypocentre. It takes only digits, "." and
// "-"; while its text is no number it says below it which value the drill will
// use instead, so a fallback never goes unnoticed.
class DrillNumberField : public QWidget {
    Q_OBJECT
public:
    DrillNumberField(const QString& label, double fallback, TextLanguage language,
                     QWidget* parent = nullptr);

    QLineEdit& edit() const { return *m_edit; }
    // The trimmed text read as a decimal number; none when it is none.
    std::optional<double> parsed() const;
    // The number, else the fallback.
    double value() const;
    // Sets the text as given, past the input filter.
    void setText(const QString& text);

    static std::optional<double> parse(const QString& text);

private:
    void showFallbackNote();

    double m_fallback;
    TextLanguage m_language;
    QLineEdit* m_edit;
    ClampedText* m_note;
};

}  // namespace varnek
