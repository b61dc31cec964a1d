#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace varnek {

// A notice in the middle of the page: a large muted icon, a title, a centred description and,
// when an action is given, a tonal button under them.
class ShakemapMessage : public QWidget {
    Q_OBJECT
public:
    ShakemapMessage(const QString& icon, const QString& title, const QString& description,
                    QWidget* parent = nullptr);

    // Adds the button; it runs action when pressed.
    void setAction(const QString& label, std::function<void()> action);
    QPushButton* actionButton() const { return m_action; }

private:
    QPushButton* m_action = nullptr;
};

// A push button in the theme's colours: filled in primary, or tonal in the secondary container.
enum class ShakemapButtonKind { filled, tonal, text };
QPushButton* makeShakemapButton(const QString& label, ShakemapButtonKind kind, QWidget* parent);

}  // namespace varnek
