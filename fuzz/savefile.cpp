// The offline save file ("udata<server>_<user>.m", a fixed-size record kept across a crash), as the command
// client loads it back. An input starting with an even byte is the file as it is; otherwise the rest is
// the record's block, put in a record that names the current server and user. A record the client saved
// loads back.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/FakeWebSocket.h"
#include "fuzz/FuzzSupport.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"

namespace {

const char* const kHost = "game.fuzz";
const int kPort = 9100;
const char* const kUser = "u42";
const int kServer = 3;

void putInt32(std::string& record, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<char>(value >> (8 * i));
}

// The record layout: block, its length at 500, the server URL at 504, the user id at 554, the server at 576.
std::string recordAround(std::string_view block) {
    std::string record(HandlerGame::kSaveRecordSize, '\0');
    block = block.substr(0, HandlerGame::kSaveBlockSize);
    record.replace(0, block.size(), block);
    putInt32(record, 500, static_cast<uint32_t>(block.size()));
    const std::string url = std::string("ws://") + kHost + ":" + std::to_string(kPort);
    record.replace(504, url.size(), url);
    record.replace(554, std::string(kUser).size(), kUser);
    putInt32(record, 576, kServer);
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz::resetEngineState();
    engine::FakeWebSocketHub::install();
    GameManager::getInstance()->setIsLogin(true);
    ClientInfoDB::getInstance()->setuId(kUser);
    ClientInfoDB::getInstance()->setserverIdBefore(kServer);
    HandlerGame* client = HandlerGame::getInstance();
    client->setServerUrl(kHost, kPort);

    const std::string path = client->getSaveFileFullName(kServer, kUser);
    const std::string_view rest = fuzz::text(data + 1, size - 1);
    fuzz::check(fuzz::writeFile(path, (data[0] & 1) == 0 ? std::string(rest) : recordAround(rest)),
                "the save file is written");
    client->loadUserData();
    client->deleteSaveDataFile();

    fuzz::check(client->saveUserData(), "the current record saves");
    fuzz::check(client->loadUserData(), "a saved record loads back");
    return 0;
}
