#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "texts/localized_text.h"
#include "ui/shindo/collapse_button.h"

namespace varnek {

// The map card that explains the colours of the intensity areas. The card lets
// every click through to the map below; only its close button, when it has a
// close action, takes clicks. The button is a sibling kept over the card's
// top-right corner, so that the card itself can stay out of the mouse's way.
class ShindoLegend : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 214;

    struct Item {
        QString code;
        QString label;
        double side = 0;  // of the square swatch: 12 + 0.48 per rank of the tone
        QColor fill;
        QColor border;
        double borderWidth = 0;

        friend bool operator==(const Item&, const Item&) = default;
    };

    // The nine entries, class 1 to 7, in the order they are laid out.
    static QList<Item> items(TextLanguage language);

    explicit ShindoLegend(std::function<void()> closeAction = {}, QWidget* parent = nullptr);
    ~ShindoLegend() override;

    // The close button, or null without a close action.
    CollapseButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyLanguage();
    void placeCloseButton();

    TextLanguage m_language = TextLanguage::zh;
    QPointer<CollapseButton> m_close;
};

}  // namespace varnek
