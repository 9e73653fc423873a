#pragma once
// The server list pop of the server choice: the gateway's servers in a table under a header naming the server
// used last, a start button that tells the gateway which server the player chose, and (when asked for) a close
// button back to role creation.
//
//   Lifecycle   create, showCloseBtn (before initView), initView (builds from ClientInfoDB's list)
//   Rows        numberOfCellsInTableView, tableCellSizeForIndex, tableCellAtIndex, tableCellTouched (selects)
//   Start       startGame (state and notice checks), startGameTip (the notification), warnPopBtnCall (close)
//   Reply       onNotifyGWResp: game-server login for exactly one role, else role creation; a refusal alerts
//   Texts       stateText, serverLabel, noticeOf (title and content of a notice)
//
// The checks and the request use the selected row's record; the row starts at the server used last, or at row 0
// when that server is not listed. The records belong to ClientInfoDB; the pop keeps pointers for its own life.
// Registered as a reply listener from construction to destruction. Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Size.h"
#include "engine/ui/TableView.h"
#include "src/net/HandlerGame.h"
#include "src/ui/BasePop.h"

namespace engine {
class Label;
class Node;
class Scale9Sprite;
} // namespace engine

namespace protodata {
class ServerInfo;
}

class BaseButton;

class ServerListPop : public BasePop,
                      public engine::TableViewDataSource,
                      public engine::TableViewDelegate,
                      public HandlerGame::Listener {
public:
    static constexpr int kStateCount = 5;
    static constexpr int kFirstStateText = 122;
    static constexpr int kServerWordText = 127;
    static constexpr int kAlertTitleText = 128;
    static constexpr int kClosedText = 129;
    static constexpr int kRefusedText = 130;
    static constexpr int kCloseTag = 1;
    static constexpr int kHeaderTextTag = 4;
    // Tags of a row's label, name and state texts.
    static constexpr int kRowLabelTag = 1;
    static constexpr int kRowNameTag = 2;
    static constexpr int kRowStateTag = 3;
    static constexpr int kStartZOrder = 12;
    static constexpr int kCloseZOrder = 50;
    static constexpr float kRowHeight = 60;
    static constexpr float kFontSize = 30;

    static ServerListPop* create();
    ~ServerListPop() override;
    bool init() override;

    // Whether initView adds the close button.
    void showCloseBtn(bool show) { showClose = show; }
    void initView();
    // The first listed record with that id, or null.
    protodata::ServerInfo* getServerInfoById(int id) const;

    // The start button: an alert for a closed server (nothing sent), the notice first when there is one (its OK
    // sends), else the notification at once.
    void startGame();
    void startGameTip();
    // The close button: a new role creation, nothing sent.
    void warnPopBtnCall(engine::Ref* sender);

    // --- table ---
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    void onNotifyGWResp(protodata::NotifyGWResponse* response) override;

    // --- texts shared with role creation ---
    // The state text of a status; a status outside 0..4 shows the text of 0.
    static std::string stateText(int status);
    // The server's id followed by the server word (text 127).
    static std::string serverLabel(int serverId);
    // An alert's title and content for a notice: its two "&" pieces; a notice of fewer pieces is the content
    // under title 128.
    static std::pair<std::string, std::string> noticeOf(const std::string& notice);

    // --- state, for the scene and tests ---
    engine::TableView* getTableView() const { return tableView; }
    BaseButton* getStartButton() const { return startButton; }
    int getSelectedIndex() const { return selectedIndex; }
    int getRowCount() const { return rowCount; }
    bool getShowClose() const { return showClose; }
    engine::Scale9Sprite* getPanel() const { return panel; }

    static const engine::Color3B kHighlight;
    static const engine::Color3B kPlain;

protected:
    ServerListPop();

    // Builds the pop over `servers` with the header from the selected row; the close button is made when
    // `showClose` is set and shown when `closeVisible` is.
    void buildLayout(bool closeVisible, std::function<void()> onStart, std::function<void()> onClose);
    // The selected row's record, or null when the list is empty.
    protodata::ServerInfo* selectedServer() const;

    int selectedIndex = 0;
    bool showClose = false;
    int rowCount = 0;
    // The rows: into `rowRecords` here, into the reply it keeps in the unused pop.
    std::vector<protodata::ServerInfo*> servers;

private:
    std::vector<std::shared_ptr<protodata::ServerInfo>> rowRecords; // the rows' own copies
    engine::Label* makeText(const std::string& text, const engine::Color3B& color) const;
    void colourRow(ssize_t idx, const engine::Color3B& color) const;
    void showAlertPop(const std::string& title, const std::string& content, PopCallback callback);

    std::vector<std::string> stateTexts;
    engine::Node* contentNode = nullptr;   // a child once set as the window
    engine::Scale9Sprite* frame = nullptr; // child of contentNode
    engine::Scale9Sprite* panel = nullptr; // child of frame
    engine::Size frameSize;
    engine::Size popSize;
    engine::Size screenSize;
    engine::TableView* tableView = nullptr; // child of panel
    BaseButton* startButton = nullptr;      // child of panel
};
