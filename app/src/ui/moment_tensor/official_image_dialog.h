#pragma once

#include <QDialog>
#include <QImage>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

namespace varnek {

class Clock;
class MomentTensorService;
class QStackedLayout;

// The catalogue's own beachball of one solution, for comparison with the one drawn here. Each
// dialog makes a request of its own when it opens (nothing is kept between presses); a reply
// that comes after the dialog closed is dropped. Every failure, and bytes that are no image,
// read "Official reference image unavailable". Close, Escape and a press outside close it.
class OfficialImageDialog : public QDialog {
    Q_OBJECT
public:
    enum class State { loading, shown, unavailable };

    static constexpr int kContentWidth = 220;
    static constexpr int kImageBox = 200;

    // Opens at once over parent and deletes itself when closed.
    static OfficialImageDialog* open(MomentTensorService& service, qint64 mtId, Clock& clock,
                                     QWidget& parent);

    State state() const { return m_state; }
    // The picture as shown: within kImageBox × kImageBox.
    const QImage& image() const { return m_image; }

private:
    OfficialImageDialog(Clock& clock, QWidget& parent);

    QCoro::Task<void> load(MomentTensorService& service, qint64 mtId);
    void replaceContent(QWidget* shown);
    void show(const QImage& image);
    void showUnavailable();

    State m_state = State::loading;
    QImage m_image;
    QWidget* m_content;
    QWidget* m_shown = nullptr;
};

}  // namespace varnek
