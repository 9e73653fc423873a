#pragma once
// The client and login information of the run: the login identity record sent to the gateway and
// the game server, and what the gateway login answers (versions, download addresses, resource
// package lists, the server list, the last server used), plus a few values other steps hand over
// (chat id, the gateway address and review flag from the Java side, the new role's name and
// outfit, the test-gateway switch).
//
// Index: instance · identity record · bulk setters · server list · reply fields · settings
//
// Engine thread only: the Java bridge and the channel callbacks post their writes here.
// Created on first use, kept for the run; nothing clears it at log-out.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/util/Field.h"

namespace protodata {
class ClientInfo;
class ServerInfo;
} // namespace protodata

// One get/set pair of a reply field, in the naming the callers use (getuId/setuId, ...).
#define GROVE_CLIENT_FIELD(Type, name) GROVE_FIELD(Type, name, {})

class ClientInfoDB {
public:
    // ---- instance ----------------------------------------------------------------------------
    static ClientInfoDB* getInstance();
    ClientInfoDB();
    virtual ~ClientInfoDB();
    ClientInfoDB(const ClientInfoDB&) = delete;
    ClientInfoDB& operator=(const ClientInfoDB&) = delete;

    // ---- identity record ---------------------------------------------------------------------
    // The login identity record, owned here; the network client attaches it to LoginGW, NotifyGW
    // and LoginClient.
    protodata::ClientInfo* getClientInfo() { return _clientInfo.get(); }
    // Replaces the record with a new empty one (isGost 0).
    void resetClientInfo();

    void setPlatId(int platId);
    int getPlatId() const;
    void setUserName(const std::string& name);
    std::string getUserName() const;
    void setPassword(const std::string& password);
    std::string getPassword() const;
    void setotherId(const std::string& otherId);
    std::string getotherId() const;
    void setChannelId(const std::string& channelId);
    std::string getChannelId() const;
    void setOsId(int osId);
    int getOsId() const;
    void setVersion(int version);
    int getVersion() const;
    void setOtherSession(const std::string& session);
    std::string getOtherSession() const;
    void setIp(const std::string& ip);
    std::string getIp() const;
    void setImei(const std::string& imei);
    std::string getImei() const;
    void setIsGost(int isGost);
    int getIsGost() const;

    // ---- bulk setters ------------------------------------------------------------------------
    // Platform id (read as a decimal number, 0 when it has no leading digits), channel id, the
    // first key (umengkey), the second key (wxkey), IP.
    void setGameIdInfo(const std::string& platId, const std::string& channelId, const std::string& firstKey,
                       const std::string& secondKey, const std::string& ip);
    void setClientInfo(int version, int osId, const std::string& imei);
    // User name, other session, password, other id; an empty other id becomes the user name.
    void setSdkInfo(const std::string& userName, const std::string& otherSession, const std::string& password,
                    const std::string& otherId);
    // The gateway reply's chat id, uid, network error, newest client version, download URLs and
    // the resource and database versions, through their setters in this order.
    void setFromServer(const std::string& chatId, const std::string& uId, const std::string& netErr, int newVersion,
                       const std::string& clientDownloadUrl, const std::string& resDownloadUrl, int resVersion,
                       int dbVersion);
    void resetNewRoleData();
    // A platform id text as a number: the leading decimal digits (after blanks and a sign),
    // 0 when there are none, clamped to the int range.
    static int parsePlatId(const std::string& text);

    // ---- server list -------------------------------------------------------------------------
    // The records stay owned by the gateway reply that delivered them (kept for the run).
    // The first record with that server id, or null.
    protodata::ServerInfo* getServerInfoById(int serverId) const;
    // Marks the last server used as holding a role (roleNum 1); nothing when it is not listed.
    void setCreateRoleToServer();

    // ---- settings ----------------------------------------------------------------------------
    // The gateway the next gateway login goes to while `switchUrl` is 1: the setting
    // "testGatewayUrl" of the key-value store, else kDefaultTestGatewayUrl.
    static std::string getTestGatewayUrl();
    static constexpr const char* kTestGatewayUrlKey = "testGatewayUrl";
    static constexpr const char* kDefaultTestGatewayUrl = "ws://192.168.1.200:9090";
    // The base address of the HTTP DNS service the gateway host is looked up with (ends with "/"): the
    // setting "dnsQueryBase", else kDefaultDnsQueryBase.
    static std::string getDnsQueryBase();
    static constexpr const char* kDnsQueryBaseKey = "dnsQueryBase";
    static constexpr const char* kDefaultDnsQueryBase = "http://119.29.29.29/";
    // The publisher's web site (scheme and host, no "/" at the end) under which the settings pages and the
    // chat pages lie: the setting "webSiteBase", else kDefaultWebSiteBase.
    static std::string getWebSiteBase();
    static constexpr const char* kWebSiteBaseKey = "webSiteBase";
    static constexpr const char* kDefaultWebSiteBase = "http://www.grove.example";

    // ---- reply fields (virtual get/set pairs) ------------------------------------------------
    GROVE_CLIENT_FIELD(std::string, chatId)
    GROVE_CLIENT_FIELD(std::string, uId)
    GROVE_CLIENT_FIELD(std::string, netErr)
    GROVE_CLIENT_FIELD(int, newVersion)
    GROVE_CLIENT_FIELD(std::string, clientDownloadUrl)
    // Base address of resource downloads, as the gateway gave it (ends with "/").
    GROVE_CLIENT_FIELD(std::string, resDownloadUrl)
    GROVE_CLIENT_FIELD(int, resVersion)
    GROVE_CLIENT_FIELD(int, dbVersion)
    GROVE_CLIENT_FIELD(std::vector<std::string>, resStr)
    GROVE_CLIENT_FIELD(std::vector<std::string>, secresStr)
    GROVE_CLIENT_FIELD(std::vector<protodata::ServerInfo*>, servers)
    GROVE_CLIENT_FIELD(int, serverIdBefore)
    GROVE_CLIENT_FIELD(std::string, serverNameBefore)
    GROVE_CLIENT_FIELD(std::string, clothesStr)
    GROVE_CLIENT_FIELD(std::string, umengkey)
    GROVE_CLIENT_FIELD(std::string, wxkey)
    GROVE_CLIENT_FIELD(std::string, newName)
    GROVE_CLIENT_FIELD(std::string, newClothes)
    GROVE_CLIENT_FIELD(int, haveSign)
    GROVE_CLIENT_FIELD(std::string, reveiwing)
    GROVE_CLIENT_FIELD(std::string, gwurl)
    GROVE_CLIENT_FIELD(int, switchUrl)
    GROVE_CLIENT_FIELD(int, NextFirstResVersion)
    GROVE_CLIENT_FIELD(int, NextSecResVersion)

private:
    std::unique_ptr<protodata::ClientInfo> _clientInfo;
};

#undef GROVE_CLIENT_FIELD
