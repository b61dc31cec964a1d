/*
 * Turns a dialog's finished or destroyed signal into a value that a coroutine can await.
 */
#include "ui/widgets/dialog_result.h"

#include <QDialog>

#include "async/deferred.h"

namespace varnek {

QCoro::Task<int> dialogResult(QDialog* dialog) {
    const auto answered = Deferred<int>::create();
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [answered](int result) { answered->resolve(result); });
    // Has no context object and captures only the shared answer, as the dialog is already being
    // destroyed when it runs.
    QObject::connect(dialog, &QObject::destroyed,
                     [answered] { answered->resolve(QDialog::Rejected); });
    dialog->open();
    co_return co_await answered->wait();
}

}  // namespace varnek
