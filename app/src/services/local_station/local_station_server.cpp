/*
 * Supplies the one LAN server that the process shares.
 */
#include "services/local_station/local_station_server.h"

#include <QDir>

#include "clock/clock.h"
#include "config/data_dir.h"
#include "services/local_station/lan_local_station_server.h"

namespace varnek {

LocalStationServer& LocalStationServer::instance() {
    // Built on the first call only, so the data directory is asked for then and not again.
    static LanLocalStationServer server(
        Clock::system(),
        {.identityFolder = QDir(DataDir::writable()).filePath(QStringLiteral("lan_server"))});
    return server;
}

}  // namespace varnek
