#pragma once

#include <qcoro/qcorotask.h>

class QDialog;

namespace varnek {

// Opens the dialog and waits for its result code; a dialog destroyed with its owner answers
// QDialog::Rejected.
QCoro::Task<int> dialogResult(QDialog* dialog);

}  // namespace varnek
