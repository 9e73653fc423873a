#pragma once
// The peers of the start-up road, from the channel login to the server choice, in-process: a loopback HTTP server
// answering the gateway lookup and serving the resource packages and the resource database, the gateway stand-in
// and the game-server stand-in it lists, both answering from one world set up for the road.
//
//   set up      LoginRoad(lifetime), addPackage, setDatabase, then start
//   addresses   gatewayAddress (what the Java side hands the game), dnsQueryBase (the lookup base setting),
//               resourceBase (the gateway's download base)
//   identity    channelUser: the channel login the gateway's account stands for
//   peers       http, gateway, game, world
//
// The gateway host is "localhost"; the lookup answers it with "127.0.0.1,60", so the gateway addresses are the
// literal first and the host name after it. Packages are served under "/res/<name>.zip" and the database as
// "/res/data_<version>.db3", with ranges; the photo storage the profile's credentials name is on the same server
// (`GameWorld::servePhotos`). Thread-safe as its peers are; set up before `start`.

#include <string>
#include <utility>
#include <vector>

#include "standin/GameServerStandIn.h"
#include "standin/GameWorld.h"
#include "standin/LoopbackHttpServer.h"

namespace standin {

// The channel login's answer: the record the channel SDK hands back.
struct ChannelIdentity {
    std::string productCode = "grove";
    std::string channelId = "road-channel";
    std::string userId = "player-1";
    std::string token = "road-token";
};

class LoginRoad {
public:
    static constexpr const char* kGatewayHost = "localhost";

    // Every peer stops by itself after `lifetimeSeconds`, and at destruction.
    explicit LoginRoad(double lifetimeSeconds = 120.0);
    LoginRoad(const LoginRoad&) = delete;
    LoginRoad& operator=(const LoginRoad&) = delete;

    // A package of the first list (`second` false) or of the second list, in list order, with its zip bytes.
    void addPackage(bool second, const std::string& name, std::string zipBytes);
    // The resource database the gateway names, with its bytes.
    void setDatabase(int version, std::string bytes);
    // Starts the three peers and sets the world's reply: the channel identity as its account, the lists and
    // versions (1 for both package lists), the database version and the download bases, and a new account's
    // server list (Maple open, Birch busy, Cedar closed with a notice; no roles, no server used before). False
    // when one fails.
    bool start();

    std::string gatewayAddress() const;
    std::string dnsQueryBase() const;
    std::string resourceBase() const;
    const ChannelIdentity& channelUser() const { return identity; }

    loopback::LoopbackHttpServer& http() { return httpServer; }
    GameServerStandIn& gateway() { return gatewayServer; }
    GameServerStandIn& game() { return gameServer; }
    GameWorld& world() { return gameWorld; }

private:
    ChannelIdentity identity;
    std::vector<std::pair<std::string, std::string>> firstPackages;
    std::vector<std::pair<std::string, std::string>> secondPackages;
    int databaseVersion = 1;
    int gatewayPort = 0;
    std::string databaseBytes;
    loopback::LoopbackHttpServer httpServer;
    GameServerStandIn gatewayServer;
    GameServerStandIn gameServer;
    GameWorld gameWorld;
};

} // namespace standin
