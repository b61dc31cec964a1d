#pragma once

#include <QWidget>

#include "products/ty_str.h"

class QPushButton;
class QSlider;

namespace varnek {

class Clock;
class ClampedText;
class IconButton;
class TyphoonPanelFrame;
struct TyphoonViewState;

// The panel above the point panel while a weather overlay is chosen: a spinner while frames
// load; the shown frame's time with play and pause, the frame slider and the notes; or the
// failure with its retry. It holds no state of its own, and its widgets stay from one rebuild
// to the next so that a slider being dragged keeps its grab while the page follows it.
class TyphoonPlaybackPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpinnerPx = 16;

    enum class Form { loading, frames, failure };

    TyphoonPlaybackPanel(Clock& clock, QWidget* parent = nullptr);

    // nowMs tells which frames are no longer recent.
    void rebuild(const TyphoonViewState& state, const TyStr& texts, qint64 nowMs);
    Form form() const { return m_form; }

Q_SIGNALS:
    void playTapped();
    // The slider moved to a frame.
    void frameChosen(int index);
    void retryTapped();

private:
    QWidget* buildLoading(Clock& clock);
    QWidget* buildFrames();
    QWidget* buildFailure();
    void showFrames(const TyphoonViewState& state, const TyStr& texts, qint64 nowMs);

    Form m_form = Form::loading;
    QWidget* m_loading = nullptr;
    ClampedText* m_loadingText = nullptr;
    QWidget* m_frames = nullptr;
    IconButton* m_play = nullptr;
    ClampedText* m_frameLine = nullptr;
    ClampedText* m_position = nullptr;
    QSlider* m_slider = nullptr;
    ClampedText* m_singleNote = nullptr;
    ClampedText* m_japanNote = nullptr;
    ClampedText* m_staleNote = nullptr;
    QWidget* m_failure = nullptr;
    ClampedText* m_failureText = nullptr;
    QPushButton* m_retry = nullptr;
};

}  // namespace varnek
