#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace varnek {

class ClampedText;

// The body of a page whose full content is not in this build yet: a title bar with a back
// arrow and a short note that says so. Without a back action the arrow closes the page on top
// of the page stack it is shown in.
class PendingPage : public QWidget {
    Q_OBJECT
public:
    explicit PendingPage(std::function<void()> onBack = {}, QWidget* parent = nullptr);

protected:
    void setTitle(const QString& title);
    // Where subclasses add what they already offer, under the note.
    QWidget* extras() const { return m_extras; }

private:
    ClampedText* m_title;
    QWidget* m_extras;
};

}  // namespace varnek
