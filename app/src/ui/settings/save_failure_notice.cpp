/*
 * Saves settings and, on failure, asks the user in a modal dialog whether to try again.
 * saveOrNotify is the loop: it awaits the save, passes an error to showSaveFailureNotice and goes
 * round again only for Retry. The dialog reports through a SaveFailureAnswer living in the
 * coroutine's frame, so the waiter does not depend on the dialog still existing. Both coroutines
 * suspend while the event loop runs, hence parent may be destroyed at each co_await.
 */
#include "ui/settings/save_failure_notice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "texts/localized_text.h"

namespace varnek {

namespace {

// The first sentence says what failed; the rest what it means for the run.
constexpr LocalizedText kSaveFailureSentence{
    u"设置未能保存：{error}。",
    u"Settings could not be saved: {error}.",
    u"設定を保存できませんでした：{error}。",
    u"설정을 저장하지 못했습니다: {error}.",
};
// This is appended straight to the first sentence, so the English and Korean texts begin with the
// space that separates them, while the Chinese and Japanese ones need none.
constexpr LocalizedText kSaveFailureConsequence{
    u"本次运行中照常生效，下次启动时会丢失。",
    u" They apply for this run but will be lost at the next start.",
    u"今回の実行中は有効ですが、次回起動時には失われます。",
    u" 이번 실행에는 적용되지만 다음 시작 시 사라집니다.",
};
constexpr LocalizedText kSaveFailureRetry{u"重试", u"Retry", u"再試行", u"다시 시도"};
constexpr LocalizedText kSaveFailureContinue{u"继续", u"Continue", u"続行", u"계속"};

}  // namespace

// The placeholder is replaced in the chosen translation, so each language may put the error where
// its grammar wants it.
QString saveFailureSentence(QStringView languageCode, const QString& error) {
    return kSaveFailureSentence.in(languageCode)
        .toString()
        .replace(QStringLiteral("{error}"), error);
}

SaveFailureNoticeTexts saveFailureNoticeTexts(QStringView languageCode, const QString& error) {
    const TextLanguage language = textLanguageOf(languageCode);
    return {
        .message = saveFailureSentence(languageCode, error) +
                   kSaveFailureConsequence.in(language).toString(),
        .retry = kSaveFailureRetry.in(language).toString(),
        .carryOn = kSaveFailureContinue.in(language).toString(),
    };
}

// The error and the language code are taken by value because the coroutine outlives the call that
// started it; references to a caller's temporaries could dangle after the first suspension.
QCoro::Task<SaveFailureChoice> showSaveFailureNotice(QWidget& parent, QString error,
                                                     QString languageCode) {
    const SaveFailureNoticeTexts texts = saveFailureNoticeTexts(languageCode, error);
    auto* dialog = new QDialog(&parent);
    dialog->setObjectName(QStringLiteral("saveFailureNotice"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto* column = new QVBoxLayout(dialog);
    auto* message = new QLabel(texts.message, dialog);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message);
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* retry = buttons->addButton(texts.retry, QDialogButtonBox::AcceptRole);
    retry->setObjectName(QStringLiteral("retry"));
    QPushButton* carryOn = buttons->addButton(texts.carryOn, QDialogButtonBox::RejectRole);
    carryOn->setObjectName(QStringLiteral("continue"));
    // Enter chooses Continue unless the focus is on another button, so a hasty key press does not
    // start another save.
    carryOn->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);

    // The dialog deletes itself once closed and dies with its parent; either way the wait
    // ends, with Continue unless Retry closed it. The destroyed relay is queued so that the
    // waiter never resumes inside a destructor.
    SaveFailureAnswer answer;
    // With answer as the context object both connections end when the coroutine's frame is
    // destroyed, so neither lambda, nor a queued call still waiting, can touch a dead answer.
    QObject::connect(dialog, &QDialog::finished, &answer, [&answer](int result) {
        answer.give(result == QDialog::Accepted ? SaveFailureChoice::retry
                                                : SaveFailureChoice::carryOn);
    });
    QObject::connect(
        dialog, &QObject::destroyed, &answer,
        [&answer] { answer.give(SaveFailureChoice::carryOn); }, Qt::QueuedConnection);
    // open() returns at once instead of running a nested event loop, so the wait below is in place
    // before the user can press a button.
    dialog->open();
    co_return co_await qCoro(&answer, &SaveFailureAnswer::given);
}

QCoro::Task<bool> saveOrNotify(QWidget& parent, SettingsService service, Settings settings,
                               QString languageCode) {
    // The reference cannot tell whether the widget still exists after a suspension; the QPointer
    // becomes null when it is destroyed.
    const QPointer<QWidget> guard(&parent);
    while (true) {
        const SettingsService::SaveFailure failure = co_await service.save(settings);
        if (!failure) {
            co_return true;
        }
        if (!guard) {
            co_return false;
        }
        const SaveFailureChoice choice =
            co_await showSaveFailureNotice(*guard, *failure, languageCode);
        // The guard is tested again because parent may have gone while the notice was open, and a
        // Retry then has no window left for a further notice.
        if (choice == SaveFailureChoice::carryOn || !guard) {
            co_return false;
        }
    }
}

}  // namespace varnek
