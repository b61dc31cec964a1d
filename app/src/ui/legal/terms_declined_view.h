#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace varnek {

struct TermsText;

// The screen after "do not agree": a blocked sign, the declined title and message, and the
// buttons back to the agreement and to close the program. Centred; it scrolls when the window
// is too small for it.
class TermsDeclinedView : public QWidget {
    Q_OBJECT
public:
    explicit TermsDeclinedView(QWidget* parent = nullptr);

    void setDocument(const TermsText& document);

Q_SIGNALS:
    void reviewRequested();
    void exitRequested();

private:
    QLabel* m_title;
    QLabel* m_message;
    QPushButton* m_review;
    QPushButton* m_exit;
};

}  // namespace varnek
