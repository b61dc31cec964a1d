#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace varnek {

// A page's message in place of its list, centred one under another: a 42 px icon, a title, a
// detail in small muted type and, when given, a tonal button (object name "action") that
// reports acted(). Texts are plain text.
class CentredMessage : public QWidget {
    Q_OBJECT
public:
    CentredMessage(const QString& icon, const QString& title, const QString& detail,
                   const std::optional<QString>& action, QWidget* parent = nullptr);

Q_SIGNALS:
    void acted();
};

}  // namespace varnek
