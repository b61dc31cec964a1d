/*
 * Builds the account page's dialogs in code and turns each one's ending into a coroutine result:
 * the typed values, the index of a choice, or mere completion. Each dialog is laid out in full
 * before its result is awaited. The dialogs delete themselves on closing, so an answer travels in
 * the result code or in data held outside the widgets. A date formatter for the interface
 * languages stands beside them.
 */
#include "ui/account/account_dialogs.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>
#include <utility>

#include "ui/account/account_security_texts.h"
#include "ui/account/cloud_center_texts.h"
#include "ui/language/view_language.h"
#include "ui/widgets/dialog_result.h"

namespace varnek::account_dialogs {
namespace {

namespace texts = cloud_center_texts;

// Leaves only through its buttons: Esc and the window's close button do nothing.
class ButtonsOnlyDialog : public QDialog {
public:
    using QDialog::QDialog;
    // QDialog sends both Esc and a close request through here, and ignores the close event if the
    // dialog is still visible afterwards. accept() takes another way, so the OK button still
    // closes it.
    void reject() override {}
};

// Fills a new dialog with its title in bold and an empty scrolling area below it; answers the
// dialog's layout and the scroll area, whose widget the caller sets.
std::pair<QVBoxLayout*, QScrollArea*> titledScrollingDialog(QDialog* dialog, const QString& name,
                                                            const QString& title) {
    // The dialog is deleted once it closes, so callers must not read its widgets after the awaited
    // result.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area is not in the layout yet: the caller sets its widget, adds it with a stretch
    // of 1 and then puts the buttons below it.
    return {layout, scroll};
}

}  // namespace

QCoro::Task<std::optional<QStringList>> askFields(QWidget& owner, QString title,
                                                  QList<DialogField> fields,
                                                  std::optional<QString> help) {
    // The owner is a reference and is used only before the await; the other parameters are values,
    // so the coroutine has its own copies.
    const TextLanguage language = viewLanguage(owner);
    auto* dialog = new QDialog(&owner);
    const auto [layout, scroll] =
        titledScrollingDialog(dialog, QStringLiteral("fieldsDialog"), title);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    if (help) {
        auto* helpText = new QLabel(*help, content);
        helpText->setObjectName(QStringLiteral("help"));
        helpText->setWordWrap(true);
        helpText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(helpText);
    }
    // The values as typed, one slot per entry; kept here, not read back from the fields.
    auto values = std::make_shared<QStringList>();
    QLineEdit* first = nullptr;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const DialogField& entry = fields.at(i);
        // An untouched field emits no textChanged, so its slot must start with the initial text.
        // Appending once per pass also makes slot i exist before the handler for field i can write
        // to it.
        values->append(entry.initial);
        column->addWidget(new QLabel(entry.label, content));
        auto* edit = new QLineEdit(entry.initial, content);
        edit->setObjectName(QStringLiteral("field%1").arg(i));
        edit->setAccessibleName(entry.label);
        edit->setEchoMode(entry.obscured ? QLineEdit::Password : QLineEdit::Normal);
        // The handler and the coroutine share the list, so the values can still be read when the
        // dialog and its fields are gone.
        QObject::connect(edit, &QLineEdit::textChanged, dialog,
                         [values, i](const QString& text) { (*values)[i] = text; });
        column->addWidget(edit);
        // Keeps the first field made, which takes the focus at the end; with no fields it stays
        // null.
        first = first != nullptr ? first : edit;
    }
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel =
        buttons->addButton(texts::kCancel.in(language).toString(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* ok =
        buttons->addButton(texts::kOk.in(language).toString(), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (first != nullptr) {
        first->setFocus();
    }
    // Cancel, Esc and closing the window all give nullopt. That differs from accepting a dialog
    // without fields, which gives an empty list.
    if (co_await dialogResult(dialog) != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *values;
}

// An ordinary function, not a coroutine: it wraps each text in a ChoiceOption, leaves the other
// members at their defaults and hands back the task of the overload below.
QCoro::Task<std::optional<int>> askChoice(QWidget& owner, QString title, QStringList options) {
    QList<ChoiceOption> choices;
    for (QString& option : options) {
        choices.append(ChoiceOption{std::move(option)});
    }
    return askChoice(owner, std::move(title), std::move(choices));
}

// Shows one flat button per option and answers the zero-based index of the one clicked. There is
// no cancel button; Esc or closing the window leaves without a choice.
QCoro::Task<std::optional<int>> askChoice(QWidget& owner, QString title,
                                          QList<ChoiceOption> options) {
    auto* dialog = new QDialog(&owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("choiceDialog"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    layout->addWidget(heading);
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto* option = new QPushButton(options.at(i).text, dialog);
        option->setObjectName(QStringLiteral("option%1").arg(i));
        option->setFlat(true);
        // A disabled option stays visible and keeps its index, so the answer still matches the
        // caller's list.
        option->setEnabled(options.at(i).enabled);
        // Result codes 0 and 1 are QDialog's own: the option's index follows them.
        QObject::connect(option, &QPushButton::clicked, dialog,
                         [dialog, i] { dialog->done(int(i) + 2); });
        layout->addWidget(option);
    }
    const int result = co_await dialogResult(dialog);
    // Esc and closing the window arrive as 0, which means no choice. The first option arrives as 2
    // and is answered as 0, the fourth as 5 and is answered as 3.
    if (result < 2) {
        co_return std::nullopt;
    }
    co_return result - 2;
}

QCoro::Task<void> showRecoveryCodes(QWidget& owner, QStringList codes) {
    namespace security = account_security_texts;
    const TextLanguage language = viewLanguage(owner);
    const QString title = security::kRecoveryCodes.in(language).toString();
    // Leaving by the OK button alone keeps the codes from being dismissed by a stray Esc.
    auto* dialog = new ButtonsOnlyDialog(&owner);
    const auto [layout, scroll] =
        titledScrollingDialog(dialog, QStringLiteral("recoveryCodesDialog"), title);
    // The codes are joined once, one per line, for both the label and the clipboard; the help text
    // goes into the label alone, so a copy holds nothing but codes.
    const QString lines = codes.join(u'\n');
    auto* content = new QLabel(
        security::kRecoveryCodesHelp.in(language).toString() + QStringLiteral("\n\n") + lines,
        scroll);
    content->setObjectName(QStringLiteral("codes"));
    content->setWordWrap(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(dialog);
    // ActionRole makes the button box emit neither accepted nor rejected, so copying leaves the
    // dialog open.
    QPushButton* copy =
        buttons->addButton(security::kCopy.in(language).toString(), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copy"));
    QObject::connect(copy, &QPushButton::clicked, dialog,
                     [lines] { QGuiApplication::clipboard()->setText(lines); });
    QPushButton* ok =
        buttons->addButton(texts::kOk.in(language).toString(), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // The result holds no choice, so it is dropped; the wait just lets the caller go on after the
    // dialog has closed.
    co_await dialogResult(dialog);
}

// Takes the day in the local time zone, so one instant can give two dates: 0 is Jan 1, 1970 in UTC
// but Dec 31, 1969 in New York. The explicit locales tie the month names to the given language,
// not to the system's settings.
QString mediumDate(qint64 epochMs, TextLanguage language) {
    const QDate date = QDateTime::fromMSecsSinceEpoch(epochMs).toLocalTime().date();
    switch (language) {
        case TextLanguage::zh:
            return QLocale(QLocale::Chinese, QLocale::China).toString(date, u"yyyy年M月d日");
        case TextLanguage::ja:
            return QLocale(QLocale::Japanese, QLocale::Japan).toString(date, u"yyyy年M月d日");
        case TextLanguage::ko:
            return QLocale(QLocale::Korean, QLocale::SouthKorea).toString(date, u"yyyy. M. d.");
        case TextLanguage::en:
            // English leaves the switch for the final return, which also answers for a value
            // outside the four languages.
            break;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, u"MMM d, yyyy");
}

}  // namespace varnek::account_dialogs
