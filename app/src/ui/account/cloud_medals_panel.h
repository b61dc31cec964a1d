#pragma once

#include <QWidget>

class QVBoxLayout;

namespace varnek {

class ProviderScope;
struct CloudAchievementProgress;

// The activity medals of the signed-in user on the account page: a row with
// the current medal, the level and the current streak, which opens onto the
// best streak, the way to the next medal and the grids of streak medals and
// administrator awards. Without an answer yet it shows a spinner, or after a
// failure a retry button. It asks for a fresh report once, after it is first
// shown.
class CloudMedalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CloudMedalsPanel(ProviderScope& scope, QWidget* parent = nullptr);
    ~CloudMedalsPanel() override;

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void refresh();
    QWidget* placeholderRow(bool failed);
    QWidget* progressRow(const CloudAchievementProgress& progress);
    QWidget* progressBody(const CloudAchievementProgress& progress);

    ProviderScope& m_scope;
    bool m_expanded = false;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
};

}  // namespace varnek
