/*
 * Packages and database bytes are only collected until start, which brings up the three servers,
 * turns the collected data into HTTP routes and writes matching names, versions and URLs into the
 * world. The world is then attached to the gateway and game servers, so both answer from the same
 * account and server list. Routes and reply text are built once, so packages or a database set
 * afterwards are neither served nor announced.
 */
#include "standin/LoginRoad.h"

namespace standin {

namespace {

// Joins the package names in insertion order: "a" and "b" give "a,b", and an empty list gives an
// empty string.
std::string joined(const std::vector<std::pair<std::string, std::string>>& packages) {
    std::string text;
    for (const auto& package : packages)
        text += (text.empty() ? "" : ",") + package.first;
    return text;
}

} // namespace

LoginRoad::LoginRoad(double lifetimeSeconds)
    : httpServer(lifetimeSeconds), gatewayServer(lifetimeSeconds), gameServer(lifetimeSeconds) {}

void LoginRoad::addPackage(bool second, const std::string& name, std::string zipBytes) {
    (second ? secondPackages : firstPackages).emplace_back(name, std::move(zipBytes));
}

void LoginRoad::setDatabase(int version, std::string bytes) {
    databaseVersion = version;
    databaseBytes = std::move(bytes);
}

bool LoginRoad::start() {
    // Stops at the first failure; peers already started keep running until their lifetime ends or
    // this object is destroyed.
    if (!httpServer.start() || !gatewayServer.start() || !gameServer.start())
        return false;
    // The port is read only after a successful start; until then gatewayAddress gives
    // "localhost:0".
    gatewayPort = gatewayServer.server().port();
    httpServer.routeDnsLookup({{kGatewayHost, "127.0.0.1,60"}});
    for (const auto* list : {&firstPackages, &secondPackages}) {
        for (const auto& package : *list) {
            loopback::HttpRoute route;
            route.body = package.second;
            // The route adds ".zip", while the list sent to the client holds the bare name.
            httpServer.route("/res/" + package.first + ".zip", route);
        }
    }
    loopback::HttpRoute database;
    database.body = databaseBytes;
    httpServer.route("/res/data_" + std::to_string(databaseVersion) + ".db3", database);

    const std::string base = resourceBase();
    const std::string first = joined(firstPackages);
    const std::string second = joined(secondPackages);
    const ChannelIdentity user = identity;
    const int version = databaseVersion;
    const std::string client = httpServer.url("/client.apk");
    gameWorld.edit([&](WorldData& data) {
        // The channel callback stores the product code as the user name and the channel id as the password.
        data.userName = user.productCode;
        data.password = user.channelId;
        data.resStr = first;
        data.secResStr = second;
        data.newFirVersion = 1;
        data.newSecVersion = 1;
        data.dbVersion = version;
        data.resDownloadUrl = base;
        data.clientDownloadUrl = client;
        // A new account: no role on any server and no server used before.
        data.serverIdBefore = 0;
        // Drops any servers the world already holds, so the list has exactly the three below.
        data.servers.clear();
        const struct {
            int id;
            const char* name;
            int status;
            const char* notice;
        } servers[] = {{1, "Maple", 1, ""}, {2, "Birch", 2, ""}, {3, "Cedar", 0, "Closed&Cedar opens again soon."}};
        for (const auto& entry : servers) {
            protodata::ServerInfo server;
            server.set_serverid(entry.id);
            server.set_servername(entry.name);
            server.set_status(entry.status);
            server.set_rolenum(0);
            server.set_noticestr(entry.notice);
            data.servers.push_back(server);
        }
    });
    // The photo storage the profile's credentials name lives on the same HTTP server.
    gameWorld.servePhotos(httpServer);
    gameWorld.serveGateway(gatewayServer);
    // Must follow the edit above: serving the game gives its address to the servers listed, and
    // these entries are created without one.
    gameWorld.serveGame(gameServer);
    return true;
}

std::string LoginRoad::gatewayAddress() const {
    return std::string(kGatewayHost) + ":" + std::to_string(gatewayPort);
}

std::string LoginRoad::dnsQueryBase() const {
    return httpServer.url("/");
}

std::string LoginRoad::resourceBase() const {
    return httpServer.url("/res/");
}

} // namespace standin
