/*
 * Holds login and server data in two places: a protobuf record reached through forwarding getters
 * and setters, and plain fields declared by macro in the header. The bulk setters spread one group
 * of values over both by calling the single setters. The server list holds borrowed pointers, so a
 * change made through a lookup is seen by everyone who uses the same records. Three addresses are
 * not kept here but read from the key-value store on each call, with a built-in default as
 * fallback.
 */
#include "src/bridge/ClientInfoDB.h"

#include <climits>
#include <cstdlib>

#include "engine/base/ResetRegistry.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"

// Reading stops at the first character that is not a digit: "12ab" gives 12, "abc" gives 0 and
// "3000000000" gives 2147483647. Where long is 32 bits wide the two range checks never fire,
// because strtol itself already stops at the same limits.
int ClientInfoDB::parsePlatId(const std::string& text) {
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

ClientInfoDB* ClientInfoDB::getInstance() {
    return engine::processSingleton<ClientInfoDB>();
}

// The record has to exist before anything else runs, since the getters and setters of the identity
// record use it without a null check.
ClientInfoDB::ClientInfoDB() {
    resetClientInfo();
}

ClientInfoDB::~ClientInfoDB() = default;

// The old record is destroyed here, so a pointer taken earlier from getClientInfo must not be used
// afterwards. The macro fields, such as the chat id and the server list, keep their values.
void ClientInfoDB::resetClientInfo() {
    _clientInfo = std::make_unique<protodata::ClientInfo>();
    _clientInfo->set_isgost(0);
}

// ---- identity record -------------------------------------------------------------------------

void ClientInfoDB::setPlatId(int platId) {
    _clientInfo->set_platid(platId);
}
int ClientInfoDB::getPlatId() const {
    return _clientInfo->platid();
}
void ClientInfoDB::setUserName(const std::string& name) {
    _clientInfo->set_username(name);
}
std::string ClientInfoDB::getUserName() const {
    return _clientInfo->username();
}
void ClientInfoDB::setPassword(const std::string& password) {
    _clientInfo->set_password(password);
}
std::string ClientInfoDB::getPassword() const {
    return _clientInfo->password();
}
void ClientInfoDB::setotherId(const std::string& otherId) {
    _clientInfo->set_otherid(otherId);
}
std::string ClientInfoDB::getotherId() const {
    return _clientInfo->otherid();
}
void ClientInfoDB::setChannelId(const std::string& channelId) {
    _clientInfo->set_channelid(channelId);
}
std::string ClientInfoDB::getChannelId() const {
    return _clientInfo->channelid();
}
void ClientInfoDB::setOsId(int osId) {
    _clientInfo->set_osid(osId);
}
int ClientInfoDB::getOsId() const {
    return _clientInfo->osid();
}
void ClientInfoDB::setVersion(int version) {
    _clientInfo->set_version(version);
}
int ClientInfoDB::getVersion() const {
    return _clientInfo->version();
}
void ClientInfoDB::setOtherSession(const std::string& session) {
    _clientInfo->set_othersession(session);
}
std::string ClientInfoDB::getOtherSession() const {
    return _clientInfo->othersession();
}
void ClientInfoDB::setIp(const std::string& ip) {
    _clientInfo->set_ip(ip);
}
std::string ClientInfoDB::getIp() const {
    return _clientInfo->ip();
}
void ClientInfoDB::setImei(const std::string& imei) {
    _clientInfo->set_imei(imei);
}
std::string ClientInfoDB::getImei() const {
    return _clientInfo->imei();
}
void ClientInfoDB::setIsGost(int isGost) {
    _clientInfo->set_isgost(isGost);
}
int ClientInfoDB::getIsGost() const {
    return _clientInfo->isgost();
}

// ---- bulk setters ----------------------------------------------------------------------------

void ClientInfoDB::setGameIdInfo(const std::string& platId, const std::string& channelId, const std::string& firstKey,
                                 const std::string& secondKey, const std::string& ip) {
    setPlatId(parsePlatId(platId));
    setChannelId(channelId);
    setIp(ip);
    // The two keys go into fields outside the identity record, so resetClientInfo does not clear
    // them, while it does clear the platform id, channel id and IP set above.
    setumengkey(firstKey);
    setwxkey(secondKey);
}

void ClientInfoDB::setClientInfo(int version, int osId, const std::string& imei) {
    setVersion(version);
    setOsId(osId);
    setImei(imei);
}

void ClientInfoDB::setSdkInfo(const std::string& userName, const std::string& otherSession, const std::string& password,
                              const std::string& otherId) {
    setUserName(userName);
    setOtherSession(otherSession);
    setPassword(password);
    // With user name "u1" and an empty other id, the record gets "u1" for both. The fallback looks
    // only at the arguments, so an other id stored earlier is overwritten too.
    setotherId(otherId.empty() ? userName : otherId);
}

// The server list, the last server used and the resource package lists are not covered here and
// need their own setters. Several neighbouring parameters share a type, so swapped arguments
// compile without complaint.
void ClientInfoDB::setFromServer(const std::string& chatId, const std::string& uId, const std::string& netErr,
                                 int newVersion, const std::string& clientDownloadUrl,
                                 const std::string& resDownloadUrl, int resVersion, int dbVersion) {
    setchatId(chatId);
    setuId(uId);
    setnetErr(netErr);
    setnewVersion(newVersion);
    setclientDownloadUrl(clientDownloadUrl);
    setresDownloadUrl(resDownloadUrl);
    setresVersion(resVersion);
    setdbVersion(dbVersion);
}

// Clears just the name and outfit of the new role; the identity record and the other fields stay
// as they are.
void ClientInfoDB::resetNewRoleData() {
    setnewName("");
    setnewClothes("");
}

// ---- server list -----------------------------------------------------------------------------

protodata::ServerInfo* ClientInfoDB::getServerInfoById(int serverId) const {
    // Null entries are skipped, and if two records share an id the earlier one wins. The returned
    // pointer leads to the listed record itself, not to a copy.
    for (protodata::ServerInfo* server : _servers) {
        if (server != nullptr && server->serverid() == serverId) {
            return server;
        }
    }
    return nullptr;
}

void ClientInfoDB::setCreateRoleToServer() {
    if (protodata::ServerInfo* server = getServerInfoById(_serverIdBefore)) {
        // The number is set, not counted up, so a second call leaves it at 1. A higher number
        // already in the record would be replaced by 1 as well.
        server->set_rolenum(1);
    }
}

// ---- settings --------------------------------------------------------------------------------

std::string ClientInfoDB::getTestGatewayUrl() {
    // The store is asked on every call, so a changed setting counts from the next call on, without
    // a restart.
    return engine::KeyValueStore::getInstance()->getString(kTestGatewayUrlKey, kDefaultTestGatewayUrl);
}

std::string ClientInfoDB::getDnsQueryBase() {
    // The default ends with "/", and a value put in the store should do the same.
    return engine::KeyValueStore::getInstance()->getString(kDnsQueryBaseKey, kDefaultDnsQueryBase);
}

std::string ClientInfoDB::getWebSiteBase() {
    // Unlike the DNS base, this one has no "/" at the end, so a path added to it must begin with
    // one.
    return engine::KeyValueStore::getInstance()->getString(kWebSiteBaseKey, kDefaultWebSiteBase);
}
