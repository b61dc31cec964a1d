#pragma once

#include <QWidget>

#include <array>

class QVBoxLayout;

namespace varnek {

class ProviderScope;
class RailDestination;

// The desktop window's navigation rail: the application logo, the four destinations (Map,
// Earthquake, Tsunami, Menu) and, while the policy allows accounts, the account button with
// the signed-in profile's avatar. Up and Down move between the destinations, Enter or a click
// chooses one; the rail only reports the choice, the layout decides the page.
class NavRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 80;
    static constexpr int kLogoSize = 48;
    static constexpr double kAvatarRadius = 18;

    explicit NavRail(ProviderScope& scope, QWidget* parent = nullptr);

    void setSelected(int destination);
    int selected() const { return m_selected; }
    RailDestination* destination(int index) const { return m_destinations.at(index); }
    // The account button; null while the policy does not allow accounts.
    QWidget* accountButton() const { return m_account; }
    QWidget* logo() const { return m_logo; }

Q_SIGNALS:
    void destinationChosen(int destination);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyTexts();
    void syncAccount();
    void moveFocus(int from, int step);

    ProviderScope& m_scope;
    std::array<RailDestination*, 4> m_destinations{};
    QWidget* m_logo = nullptr;
    QWidget* m_accountSlot = nullptr;
    QWidget* m_account = nullptr;
    int m_selected = 0;
};

// One destination of the rail: its icon (filled while selected) over its label, and the
// selection's pill behind the icon.
class RailDestination : public QWidget {
    Q_OBJECT
public:
    RailDestination(QString outlinedIcon, QString filledIcon, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The icon drawn now.
    const QString& icon() const { return m_selected ? m_filled : m_outlined; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen();
    void moveRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString m_outlined;
    QString m_filled;
    QString m_text;
    bool m_selected = false;
};

}  // namespace varnek
