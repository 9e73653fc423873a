#pragma once
// A second server list pop over a gateway server-list reply instead of the client information: the same layout,
// the header from the record at a given row, a close button that is always made (shown by a flag) and hides the
// pop. Its start button and its gateway-login reply only write an empty log line; it ignores notifications.
// Nothing in the game opens it.
//
//   Lifecycle   create, initView (reply, header row, close flag)
//   Buttons     startGame (logs), closeBtnCall (hides)
//
// It keeps its own copy of the reply, so the rows outlive the message it was given. Engine thread only.

#include <memory>

#include "src/login/ServerListPop.h"

namespace protodata {
class ServerListResponse;
}

class SelectServerPop : public ServerListPop {
public:
    static SelectServerPop* create();
    ~SelectServerPop() override;

    void initView(const protodata::ServerListResponse& reply, int headerIndex, bool showCloseButton);
    void startGame();
    void closeBtnCall();

    void onNotifyGWResp(protodata::NotifyGWResponse* response) override { (void)response; }
    void onLoginGatewayResp(protodata::LoginGatewayResponse* response) override;

protected:
    SelectServerPop();

private:
    std::unique_ptr<protodata::ServerListResponse> list;
};
