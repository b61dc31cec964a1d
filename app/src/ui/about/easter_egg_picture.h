#pragma once

#include <QWidget>

namespace varnek {

// One of the hidden dialog's two pictures with rounded corners, drawn to fill the widget (the
// dialog keeps it twice as wide as it is tall).
// Screen readers meet it as an image whose name is its accessible name (the scene's title).
class EasterEggPicture final : public QWidget {
    Q_OBJECT
public:
    enum class Scene { ride, night };

    explicit EasterEggPicture(QWidget* parent = nullptr);

    Scene scene() const { return m_scene; }
    qreal phase() const { return m_phase; }
    int litStars() const { return m_lit; }
    void setContent(Scene scene, qreal phase, int litStars);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Scene m_scene = Scene::ride;
    qreal m_phase = 0;
    int m_lit = 0;
};

}  // namespace varnek
