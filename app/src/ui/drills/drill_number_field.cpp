/*
 * Wraps a line edit whose text is parsed afresh on every read, so no number is stored that could
 * drift from the text. Each text change runs showFallbackNote, which relies on the same parse as
 * value(), so the note shows exactly while the fallback is in use.
 */
#include "ui/drills/drill_number_field.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

#include "ui/drills/drill_panel_texts.h"
#include "ui/text_layout/clamped_text.h"

namespace varnek {

DrillNumberField::DrillNumberField(const QString& label, double fallback, TextLanguage language,
                                   QWidget* parent)
    : QWidget(parent),
      m_fallback(fallback),
      m_language(language),
      m_edit(new QLineEdit(this)),
      m_note(new ClampedText(QString(), TextRole::bodySmall, ClampedText::Ink::error, 2, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(
        new ClampedText(label, TextRole::labelMedium, ClampedText::Ink::muted, 1, this));
    m_edit->setAccessibleName(label);
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // This limits the characters typed, not their order: "1.2.3" passes here and is refused by
    // parse.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), m_edit));
    column->addWidget(m_edit);
    m_note->setObjectName(QStringLiteral("fallbackNote"));
    column->addWidget(m_note);
    connect(m_edit, &QLineEdit::textChanged, this, [this] { showFallbackNote(); });
    // The edit starts empty and has sent no signal yet, so the first note must be set by hand.
    showFallbackNote();
}

std::optional<double> DrillNumberField::parse(const QString& text) {
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the system's settings. It also accepts
    // words such as "inf" and "nan", which can arrive through setText, hence the finite check.
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::optional<double> DrillNumberField::parsed() const {
    return parse(m_edit->text());
}

double DrillNumberField::value() const {
    return parsed().value_or(m_fallback);
}

void DrillNumberField::setText(const QString& text) {
    m_edit->setText(text);
}

void DrillNumberField::showFallbackNote() {
    const bool readable = parsed().has_value();
    m_note->setText(readable
                        ? QString()
                        : drill_texts::kNotANumber.in(m_language)
                              .toString()
                              .replace(QStringLiteral("{value}"), QString::number(m_fallback)));
    m_note->setVisible(!readable);
}

}  // namespace varnek
