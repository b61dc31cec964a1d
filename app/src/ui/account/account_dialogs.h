#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

#include "texts/localized_text.h"

class QWidget;

// The account page's two generic dialogs and its date text.
namespace varnek::account_dialogs {

struct DialogField {
    QString label;
    QString initial{};
    bool obscured = false;  // hides the characters, for passwords and codes
};

// A dialog of the title, the help as selectable text when given, and one single-line field per
// entry; the first field has the focus. Answers the fields' texts in entry order, as typed,
// after "OK"; none after "Cancel", Escape or any other way of closing it, or when owner goes.
QCoro::Task<std::optional<QStringList>> askFields(QWidget& owner, QString title,
                                                  QList<DialogField> fields,
                                                  std::optional<QString> help = std::nullopt);

struct ChoiceOption {
    QString text;
    bool enabled = true;
};

// A dialog of the title and one button per option: the chosen index, counted from 0; none when
// it is closed another way. A disabled option shows and cannot be chosen.
QCoro::Task<std::optional<int>> askChoice(QWidget& owner, QString title,
                                          QList<ChoiceOption> options);
QCoro::Task<std::optional<int>> askChoice(QWidget& owner, QString title, QStringList options);

// The recovery codes of a new two-step verification, selectable, over owner; "Copy" puts them
// on the clipboard, one per line, and only "OK" closes it. Ends once it is closed or owner goes.
QCoro::Task<void> showRecoveryCodes(QWidget& owner, QStringList codes);

// The local calendar date of an instant (ms since the epoch) in the language's medium format.
QString mediumDate(qint64 epochMs, TextLanguage language);

}  // namespace varnek::account_dialogs
