/*
 * Shows an open-file dialog without a nested event loop and suspends the caller on a deferred that
 * the dialog's signals resolve.
 */
#include "platform/file_picker.h"

#include <QFileDialog>

#include "async/deferred.h"

namespace varnek::file_picker {

QCoro::Task<std::optional<QString>> pickFile(QWidget& owner, QString title, FileFilter filter) {
    auto* dialog = new QFileDialog(&owner, title);
    dialog->setObjectName(QStringLiteral("openFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The dialog reads the patterns from the parentheses: "PNG, JPEG" with two patterns becomes
    // "PNG, JPEG (*.png *.jpg)".
    dialog->setNameFilter(filter.name + QStringLiteral(" (") + filter.patterns.join(u' ') +
                          QStringLiteral(")"));
    const auto answered = Deferred<std::optional<QString>>::create();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answered](int result) {
        const QStringList chosen = dialog->selectedFiles();
        answered->resolve(result == QDialog::Accepted && !chosen.isEmpty()
                              ? std::optional(chosen.constFirst())
                              : std::nullopt);
    });
    // Deleting owner deletes its child dialog, and this ends the wait then. It also fires after a
    // normal finish, because of WA_DeleteOnClose, so it must come after the real answer. The
    // lambda holds only the deferred, as the dialog is already being torn down.
    QObject::connect(dialog, &QObject::destroyed, [answered] { answered->resolve(std::nullopt); });
    dialog->open();
    co_return co_await answered->wait();
}

}  // namespace varnek::file_picker
