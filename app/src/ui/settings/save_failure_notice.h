#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <qcoro/qcorotask.h>

#include "config/settings.h"
#include "config/settings_service.h"

class QWidget;

namespace varnek {

// The texts of the notice shown when the settings file could not be written.
struct SaveFailureNoticeTexts {
    QString message;  // carries the error text
    QString retry;
    QString carryOn;
};

// The notice's first sentence, which names the error: "设置未能保存：<error>。".
QString saveFailureSentence(QStringView languageCode, const QString& error);

// The notice's texts in the language of languageCode: "en", "ja" and "ko" are themselves,
// every other code ("zhHant" included) reads as Chinese.
SaveFailureNoticeTexts saveFailureNoticeTexts(QStringView languageCode, const QString& error);

enum class SaveFailureChoice { retry, carryOn };

// Carries the notice's answer to its waiter. It lives apart from the dialog, whose own
// signals wake nobody once it is being destroyed with its parent.
class SaveFailureAnswer : public QObject {
    Q_OBJECT
public:
    void give(SaveFailureChoice choice) { Q_EMIT given(choice); }

Q_SIGNALS:
    void given(SaveFailureChoice choice);
};

// Shows the modal notice "saveFailureNotice" over parent's window with the buttons "retry" and
// "continue"; closing it (Esc) counts as Continue, and so does the parent going away meanwhile.
QCoro::Task<SaveFailureChoice> showSaveFailureNotice(QWidget& parent, QString error,
                                                     QString languageCode);

// Saves the settings; when the file cannot be written it shows the notice over parent and
// saves again on every Retry until the file is written or the user chooses Continue. Answers
// whether the file was written. Once parent is gone no notice is shown and the answer is the
// last save's. The settings stay in force for the run either way: publishing them is the
// caller's.
QCoro::Task<bool> saveOrNotify(QWidget& parent, SettingsService service, Settings settings,
                               QString languageCode);

}  // namespace varnek
