#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace varnek {

class Clock;
class ProgressRing;

// The captcha picture's rounded box: a small spinner while the captcha loads, else the
// picture scaled to fit, else a centred text saying there is none.
class CaptchaBox : public QWidget {
    Q_OBJECT
public:
    CaptchaBox(Clock& clock, int height, QWidget* parent = nullptr);

    void showLoading();
    // An empty picture, or bytes that do not decode, show the unavailable text.
    void showPicture(const QByteArray& bytes, const QString& unavailableText,
                     const QString& accessibleLabel);

    bool loading() const;
    bool showsPicture() const { return !m_picture.isNull(); }
    const QString& unavailableText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProgressRing* m_spinner;
    QImage m_picture;
    QString m_text;
};

}  // namespace varnek
