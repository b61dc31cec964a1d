// Serves generated map tiles over HTTPS on 127.0.0.1 for running the program
// without the outside tile services. Prints the authority to point the
// VARNEK_TILE_*_HOST variables at and the certificate for VARNEK_EXTRA_CA.
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <exception>

#include "tile_standin.h"

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while the application object is constructed, so this must run
    // before app. An unset or empty variable becomes offscreen, which needs no display; a value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local HTTPS tile server for Varnek"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on (0: any free one)."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption caOut(QStringLiteral("ca-out"),
                                   QStringLiteral("Where to write the certificate as PEM."),
                                   QStringLiteral("path"), QStringLiteral("tile-standin-ca.pem"));
    parser.addOptions({port, caOut});
    parser.process(app);

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    QTextStream err(stderr);
    // toUInt() fails on text and negative numbers; the range test stops 65536 from wrapping to
    // port 0 in the quint16 cast below.
    if (!portOk || portNumber > 65535) {
        err << "--port takes a number from 0 to 65535\n";
        return 2;
    }
    try {
        using varnek::tile_standin::TileStandin;
        using varnek::tile_standin::TileStandinIdentity;
        // Throws when it cannot listen; the handler below turns that into exit status 1, while a
        // bad option gives 2.
        TileStandin standin(TileStandinIdentity::throwaway(), quint16(portNumber));
        QFile ca(parser.value(caOut));
        if (!ca.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            ca.write(standin.certificate().toPem()) < 0) {
            err << "cannot write " << ca.fileName() << ": " << ca.errorString() << "\n";
            return 1;
        }
        // Closing flushes the file before the ready line appears, so a script waiting for that
        // line can read the certificate at once. Qt::endl flushes the line itself, even into a
        // pipe.
        ca.close();
        QTextStream(stdout) << "tile stand-in ready on " << standin.authority() << " ca "
                            << ca.fileName() << Qt::endl;
        return app.exec();
    } catch (const std::exception& error) {
        err << error.what() << "\n";
        return 1;
    }
}
