#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace varnek::file_picker {

// One kind of file the dialog offers, e.g. "PNG, JPEG" with {"*.png", "*.jpg"}.
struct FileFilter {
    QString name;
    QStringList patterns;
};

// Asks the user for one existing file with the toolkit's open-file dialog, modal over owner's
// window and shown without blocking the event loop, so the program keeps drawing meanwhile.
// The dialog ("openFileDialog") leaves the working folder and the recent files alone. Answers
// the chosen file's absolute path; none when the user cancelled or owner went away.
QCoro::Task<std::optional<QString>> pickFile(QWidget& owner, QString title, FileFilter filter);

}  // namespace varnek::file_picker
