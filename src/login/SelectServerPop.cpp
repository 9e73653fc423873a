/*
 * Fills the inherited server list from a private copy of a reply and hands its own start and close
 * actions to the shared layout.
 */
#include "src/login/SelectServerPop.h"

#include "engine/base/Log.h"
#include "proto/game.pb.h"

namespace {
const char* const kTag = "SelectServerPop";
}

SelectServerPop* SelectServerPop::create() {
    return engine::createWithInit(new SelectServerPop);
}

SelectServerPop::SelectServerPop() : list(std::make_unique<protodata::ServerListResponse>()) {}

SelectServerPop::~SelectServerPop() = default;

void SelectServerPop::initView(const protodata::ServerListResponse& reply, int headerIndex, bool showCloseButton) {
    *list = reply;
    // The row pointers lead into the copy just made, so they are rebuilt whenever it is replaced.
    servers.clear();
    for (protodata::ServerInfo& server : *list->mutable_servers())
        servers.push_back(&server);
    rowCount = static_cast<int>(servers.size());
    // A header row outside the list falls back to row 0: index 5 of three rows gives 0.
    selectedIndex = headerIndex >= 0 && headerIndex < rowCount ? headerIndex : 0;
    showClose = true;
    buildLayout(
        showCloseButton, [this] { startGame(); }, [this] { closeBtnCall(); });
}

void SelectServerPop::startGame() {
    ENGINE_LOGI(kTag, "%s", "");
}

void SelectServerPop::closeBtnCall() {
    hide(true);
}

void SelectServerPop::onLoginGatewayResp(protodata::LoginGatewayResponse* response) {
    (void)response;
    ENGINE_LOGI(kTag, "%s", "");
}
