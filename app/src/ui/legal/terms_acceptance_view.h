#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace varnek {

class Clock;
class ClampedText;
class ProgressRing;
class TermsDocumentView;
class TermsNoticeBox;

// What the acceptance screen shows; the gate hands a new one on every change.
struct TermsAcceptanceState {
    bool agreed = false;
    bool crashReporting = false;
    bool busy = false;  // the acceptance is being saved: every control is disabled
    QString language = QStringLiteral("zh");  // a code of TermsDocument::languageCodes
    bool canAccept = false;
    bool canDecline = true;
};

// The screen that asks for the terms: a header with the title and the language choice, the
// important notice, the document, the agreement and diagnostics boxes and the Decline and
// Accept buttons, in the texts of the chosen language. Below 760 pixels of window width the
// title is smaller and the language choice takes a line of its own.
class TermsAcceptanceView : public QWidget {
    Q_OBJECT
public:
    TermsAcceptanceView(Clock& clock, QWidget* parent = nullptr);

    void setState(const TermsAcceptanceState& state);
    const TermsAcceptanceState& state() const { return m_state; }
    bool isCompactLayout() const { return m_compact; }
    // Puts the keyboard focus in the document, where reading starts.
    void focusDocument();

Q_SIGNALS:
    void agreedChanged(bool agreed);
    void crashReportingChanged(bool crashReporting);
    void languageChosen(const QString& language);
    void acceptRequested();
    void declineRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLanguage(const QString& language);
    void applyLayout();
    void fixTabOrder();

    TermsAcceptanceState m_state;
    QString m_shownLanguage;
    bool m_compact = false;
    QGridLayout* m_header;
    QVBoxLayout* m_column;
    ClampedText* m_title;
    QComboBox* m_language;
    TermsNoticeBox* m_notice;
    TermsDocumentView* m_document = nullptr;
    QCheckBox* m_agree;
    ClampedText* m_agreeLabel;
    QCheckBox* m_diagnostics;
    ClampedText* m_diagnosticsLabel;
    QPushButton* m_decline;
    QPushButton* m_accept;
    ProgressRing* m_acceptProgress;
};

}  // namespace varnek
