#pragma once

#include <QComboBox>
#include <QImage>

#include <span>
#include <vector>

#include "hazard/shindo_choice.h"

namespace varnek {

// A choice among intensity thresholds (the alert-sound ones unless told otherwise), each item a
// tone badge and its label. The stored value selects its own choice, else the nearest one;
// showing that nearest choice writes nothing: only a choice the user makes is reported.
class IntensityDropDown : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kBadgeSide = 14;
    static constexpr double kBadgeRadius = 3.0;

    static constexpr int kLabelledBadgeSide = 18;

    enum class Badge { plain, labelled };

    // title: the name assistive tools read for the control.
    explicit IntensityDropDown(const QString& title, QWidget* parent = nullptr);
    // A labelled badge carries the tone's short label.
    IntensityDropDown(const QString& title, std::span<const ShindoChoice> choices, Badge look,
                      QWidget* parent = nullptr);

    // Shows the stored value without reporting it.
    void showValue(double stored);
    // The value of the choice shown.
    double shownValue() const;

    // The badge of a choice: a square filled with its class tone and outlined in the tone's
    // ink, as wide as the tone's border; transparent for a value below every class.
    static QImage badge(const ShindoChoice& choice, double devicePixelRatio,
                        Badge look = Badge::plain);

Q_SIGNALS:
    void chosen(double value);

private:
    std::vector<ShindoChoice> m_choices;
};

}  // namespace varnek
