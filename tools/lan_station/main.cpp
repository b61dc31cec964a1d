// varnek_lan_station --data-dir DIR [--ports A-B]
// Runs the phone station's LAN server with its identity kept under DIR/lan_server, prints the
// one-time address to open on a phone, then the status answer once a second until stopped.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include "clock/clock.h"
#include "services/local_station/lan_local_station_server.h"

namespace {

// Returns 2 so that main can report a bad argument and leave in one statement; the start-up
// failure below ignores this value and exits with 1.
int fail(const QString& message) {
    QTextStream(stderr) << "varnek_lan_station: " << message << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs the phone station's LAN server."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("the folder that keeps lan_server/"),
                                     QStringLiteral("folder"));
    const QCommandLineOption ports(QStringLiteral("ports"),
                                   QStringLiteral("the ports to try, first-last (8787-8796)"),
                                   QStringLiteral("range"));
    parser.addOptions({dataDir, ports});
    parser.process(app);
    if (parser.value(dataDir).isEmpty()) {
        return fail(QStringLiteral("--data-dir names the data folder"));
    }
    varnek::LanLocalStationServer::Setup setup;
    setup.identityFolder = QDir(parser.value(dataDir)).filePath(QStringLiteral("lan_server"));
    // Without the switch, the ports that Setup starts with stay in force.
    if (parser.isSet(ports)) {
        const QStringList bounds = parser.value(ports).split(QLatin1Char('-'));
        bool firstOk = false;
        bool lastOk = false;
        // value() gives an empty string for a missing part, and that fails to convert, so "8787"
        // alone is refused without reading past the list. "8787-8787" is a valid range of one
        // port.
        const uint first = bounds.value(0).toUInt(&firstOk);
        const uint last = bounds.value(1).toUInt(&lastOk);
        // The limits are checked while the numbers are still uint; narrowed to quint16 first,
        // 65536 would wrap to 0.
        if (bounds.size() != 2 || !firstOk || !lastOk || first == 0 || first > last ||
            last > 65535) {
            return fail(QStringLiteral("--ports must be a range such as 8787-8796"));
        }
        setup.firstPort = quint16(first);
        setup.lastPort = quint16(last);
    }
    varnek::LanLocalStationServer server(varnek::Clock::system(), setup);
    QTimer status;
    QObject::connect(&status, &QTimer::timeout,
                     [&] { QTextStream(stdout) << server.statusJson() << Qt::endl; });
    // The lambda object is gone once this statement ends, while the coroutine may resume later, so
    // it takes references as parameters instead of captures. Both objects live in main until exec
    // returns.
    [](varnek::LanLocalStationServer& started, QTimer& ticker) -> QCoro::Task<void> {
        co_await started.start();
        if (!started.isRunning()) {
            fail(started.error().value_or(QStringLiteral("not started")));
            QCoreApplication::exit(1);
            co_return;
        }
        QTextStream(stdout) << started.url() << Qt::endl;
        // Started only now, so the address is printed before the first status line.
        ticker.start(1'000);
    }(server, status);
    return app.exec();
}
