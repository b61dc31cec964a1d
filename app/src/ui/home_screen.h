#pragma once

#include <QWidget>

namespace varnek {

class MapView;
class ProviderScope;

// The main window: the innermost view of the root view's gate chain. Until its panels exist it
// shows the map full size; once shown, it starts the server-time synchronisation without
// waiting for it.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(ProviderScope& scope, QWidget* parent = nullptr);

    MapView& map() const { return *m_map; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    MapView* m_map;
    bool m_started = false;
};

}  // namespace varnek
