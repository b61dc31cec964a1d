#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace varnek {

class SettingsGroupHeader;

// A section of the folded settings page: a card whose title bar opens and closes the rows under
// it. Named "settings-group-" and the title, the key its open state is kept under.
class SettingsGroup final : public QWidget {
    Q_OBJECT
public:
    SettingsGroup(const QString& title, bool expanded, QWidget* parent = nullptr);

    static QString keyOf(const QString& title);

    void addRow(QWidget* row);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void toggled(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_expanded;
    SettingsGroupHeader* m_header;
    QWidget* m_body;
    QVBoxLayout* m_rows;
};

}  // namespace varnek
