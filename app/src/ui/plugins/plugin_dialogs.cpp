/*
 * Builds the three plugin dialogs and turns the outcome of each into the result of a coroutine.
 * They share one path: titledDialog() makes the column, the function adds its own texts,
 * addButtons() closes the column, and the coroutine waits in dialogResult(). The language is read
 * from the owner once, before the dialog is built. consentLines() is kept apart from its dialog,
 * so the list can be had without opening one.
 */
#include "ui/plugins/plugin_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "plugins/runtime/plugin_template.h"
#include "ui/language/view_language.h"
#include "ui/plugins/plugin_page_texts.h"
#include "ui/widgets/dialog_result.h"

namespace varnek::plugin_dialogs {

namespace {

namespace texts = plugin_page_texts;

// Wide enough for a command with its arguments on a line or two, where a dialog sized to its
// wrapped texts would stack the words of every line.
constexpr int kConsentDialogWidth = 520;

QLabel* dialogText(const QString& text, QWidget* parent, bool bold = false) {
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise guess the format, and a plugin name containing tags would be drawn as
    // rich text. As plain text the tags show as they were written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// A dialog with its title in bold at the top; answers its column.
QVBoxLayout* titledDialog(QDialog* dialog, const QString& name, const QString& title) {
    // The dialog frees itself on closing, so the functions below do not delete it and must not
    // touch it or its children after their co_await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    QLabel* heading = dialogText(title, dialog, true);
    heading->setObjectName(QStringLiteral("title"));
    column->addWidget(heading);
    return column;
}

// Cancel and the confirming button, which is the default.
void addButtons(QDialog* dialog, QVBoxLayout* column, TextLanguage language,
                const QString& confirm) {
    auto* buttons = new QDialogButtonBox(dialog);
    // The roles tie the buttons to accepted and rejected. They also let the platform's style order
    // them, so adding Cancel first does not place it first.
    QPushButton* cancel =
        buttons->addButton(texts::kCancel.in(language).toString(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    QPushButton* ok = buttons->addButton(confirm, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("confirm"));
    // Enter in the path field therefore confirms the dialog.
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
}

}  // namespace

QCoro::Task<std::optional<QString>> askPackagePath(QWidget& owner) {
    const TextLanguage language = viewLanguage(owner);
    auto* dialog = new QDialog(&owner);
    QVBoxLayout* column = titledDialog(dialog, QStringLiteral("packagePathDialog"),
                                       texts::kInstall.in(language).toString());
    column->addWidget(dialogText(texts::kInstallHelp.in(language).toString(), dialog));
    const QString label = texts::kPathLabel.in(language).toString();
    column->addWidget(dialogText(label, dialog));
    auto* field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("path"));
    field->setAccessibleName(label);
    field->setPlaceholderText(texts::kPathHint.toString());
    column->addWidget(field);
    // Kept here: the field goes with the dialog.
    auto typed = std::make_shared<QString>();
    // textChanged covers typing, pasting and changes made by code, so the copy matches the field
    // up to the moment of closing.
    QObject::connect(field, &QLineEdit::textChanged, dialog,
                     [typed](const QString& text) { *typed = text; });
    addButtons(dialog, column, language, texts::kInstallConfirm.in(language).toString());
    field->setFocus();
    // Escape and closing the window end here as well as the Cancel button.
    if (co_await dialogResult(dialog) != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // Confirming a blank field gives an empty string, not nullopt, so a caller can tell it from a
    // cancel but has to handle it.
    co_return typed->trimmed();
}

// The name is taken by value, which gives the coroutine its own copy for as long as the dialog is
// open.
QCoro::Task<bool> confirmUninstall(QWidget& owner, QString name) {
    const TextLanguage language = viewLanguage(owner);
    auto* dialog = new QDialog(&owner);
    QVBoxLayout* column = titledDialog(dialog, QStringLiteral("uninstallDialog"),
                                       texts::kUninstallTitle.in(language).toString());
    // There is one arg() call, so a "%1" inside the plugin's name stays as it is.
    column->addWidget(dialogText(texts::kUninstallText.in(language).toString().arg(name), dialog));
    addButtons(dialog, column, language, texts::kUninstall.in(language).toString());
    co_return co_await dialogResult(dialog) == QDialog::Accepted;
}

// The network line is present in every case, the other three only when they apply. A manifest
// without process, alerts, hosts or environment variables gives a single line, the network label
// followed by the word for none.
QStringList consentLines(const PluginManifest& manifest, TextLanguage language) {
    const auto text = [language](const LocalizedText& localized) {
        return localized.in(language).toString();
    };
    QStringList lines;
    const PluginPermissions& permissions = manifest.permissions;
    if (permissions.process) {
        // The command and its arguments are joined with spaces: the command "tool" with "-v" and
        // "run" is listed as tool -v run. A missing command counts as an empty first word.
        QStringList program{manifest.transport.command.value_or(QString())};
        program.append(manifest.transport.args);
        lines.append(text(texts::kConsentProcess) + program.join(u' '));
    }
    if (permissions.alerts) {
        lines.append(text(texts::kConsentAlerts));
    }
    lines.append(text(texts::kPermissionsNetwork) +
                 (permissions.hosts.isEmpty() ? text(texts::kNoHosts)
                                              : permissions.hosts.join(QStringLiteral(", "))));
    // These are the names of the variables, not their values.
    const QStringList environment = plugin_template::environmentNames(manifest.transport);
    if (!environment.isEmpty()) {
        lines.append(text(texts::kConsentEnvironment) + environment.join(QStringLiteral(", ")));
    }
    return lines;
}

QCoro::Task<bool> askConsent(QWidget& owner, PluginManifest manifest) {
    const TextLanguage language = viewLanguage(owner);
    auto* dialog = new QDialog(&owner);
    dialog->setMinimumWidth(kConsentDialogWidth);
    QVBoxLayout* column = titledDialog(dialog, QStringLiteral("consentDialog"),
                                       texts::kConsentTitle.in(language).toString());
    // A manifest may lack a name; the id then tells the user which plugin is asking.
    const QString name = manifest.name.isEmpty() ? manifest.id : manifest.name;
    column->addWidget(dialogText(texts::kConsentAsks.in(language).toString().arg(name), dialog));
    QLabel* lines = dialogText(consentLines(manifest, language).join(u'\n'), dialog);
    lines->setObjectName(QStringLiteral("asks"));
    // Lets the user select and copy the listed command, by mouse or keyboard, without being able
    // to edit it.
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(lines);
    addButtons(dialog, column, language, texts::kConsentAllow.in(language).toString());
    // True for Accepted alone, so closing the dialog in another way grants nothing.
    co_return co_await dialogResult(dialog) == QDialog::Accepted;
}

}  // namespace varnek::plugin_dialogs
