#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

namespace varnek {

class HomeWidgetService;
class ProviderScope;

// The first element of the application's root: it shows its child unchanged and keeps the
// home-screen summary in step with the live state. This platform sends it no life-cycle
// notices and it starts no timer, so nothing calls push on its own here.
class HomeWidgetSync : public QWidget {
    Q_OBJECT
public:
    HomeWidgetSync(ProviderScope& scope, std::unique_ptr<QWidget> child, HomeWidgetService& sink,
                   QWidget* parent = nullptr);

    // The application came back to the foreground.
    void appResumed() { push(true); }
    // Builds the summary of the current state and hands it to the sink, unless the state is
    // empty or (without force) nothing but the build time changed since the last push.
    void push(bool force = false);

    // The last pushed summary as JSON text, without its build time.
    const std::optional<std::string>& lastPayload() const { return m_lastPayload; }

private:
    ProviderScope& m_scope;
    HomeWidgetService& m_sink;
    std::optional<std::string> m_lastPayload;
};

}  // namespace varnek
