#include "services/local_station/local_station_server.h"

#include "services/unavailable/unavailable_station_services.h"

namespace varnek {

LocalStationServer& LocalStationServer::instance() {
    static UnavailableLocalStationServer server;
    return server;
}

}  // namespace varnek
