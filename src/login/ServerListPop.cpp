/*
 * Shows the server list and takes the player from a chosen row to the next scene. initView copies
 * the listed servers and preselects the one used last; buildLayout then makes the header, table
 * and buttons from that state. Touching a row moves selectedIndex, which startGame and
 * startGameTip read when they check the server and send its id to the gateway. The answer arrives
 * in onNotifyGWResp, through the listener registration held from constructor to destructor, and
 * leads to login, role creation or a refusal alert.
 */
#include "src/login/ServerListPop.h"

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginClientScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {
const char* const kTag = "ServerListPop";
const char* const kPassGuideKey = "passGuide";

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

std::string fontFile() {
    return gameFontFile();
}

// A nine-slice of the named frame at `size`; without the frame an empty one of that size, so the layout holds.
Scale9Sprite* nineSlice(const std::string& frameName, const Rect& insets, const Size& size) {
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrameName(frameName, insets);
    if (!sprite)
        sprite = Scale9Sprite::create();
    sprite->setPreferredSize(size);
    return sprite;
}

void addFrame(Node* parent, const std::string& frameName, const Vec2& position) {
    // A missing frame adds nothing, and the rest of the layout does not depend on it.
    if (Sprite* sprite = Sprite::createWithSpriteFrameName(frameName)) {
        sprite->setPosition(position);
        parent->addChild(sprite);
    }
}
} // namespace

const Color3B ServerListPop::kHighlight(37, 95, 120);
const Color3B ServerListPop::kPlain(0, 0, 0);

ServerListPop* ServerListPop::create() {
    return createWithInit(new ServerListPop);
}

ServerListPop::ServerListPop() {
    for (int i = 0; i < kStateCount; ++i)
        stateTexts.push_back(text(kFirstStateText + i));
    HandlerGame::getInstance()->registerListener(this);
}

ServerListPop::~ServerListPop() {
    // Asks for an existing handler, so closing the pop after the handler is gone simply has
    // nothing to leave.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool ServerListPop::init() {
    return BasePop::init();
}

// --- texts ---

std::string ServerListPop::stateText(int status) {
    // A status outside the known states, such as -1, shows the text of state 0 and does not reach
    // into unrelated text ids.
    return text(kFirstStateText + (status >= 0 && status < kStateCount ? status : 0));
}

std::string ServerListPop::serverLabel(int serverId) {
    return std::to_string(serverId) + text(kServerWordText);
}

std::pair<std::string, std::string> ServerListPop::noticeOf(const std::string& notice) {
    // "Title&Body" gives the alert its title and content; pieces after the second are ignored. A
    // notice without "&" is shown whole under the standard title.
    const std::vector<std::string> pieces = Tools::getDelimitedVec(notice, "&");
    if (pieces.size() >= 2)
        return {pieces[0], pieces[1]};
    return {text(kAlertTitleText), notice};
}

// --- building ---

Label* ServerListPop::makeText(const std::string& content, const Color3B& color) const {
    Label* label = Label::createWithTTF(content, fontFile(), kFontSize, Size::ZERO, TextHAlignment::CENTER);
    label->setColor(color);
    return label;
}

void ServerListPop::initView() {
    // Copies: the next gateway reply frees the records the client information points into.
    rowRecords.clear();
    // servers holds raw pointers into rowRecords, so both are cleared and refilled together and
    // keep the same order.
    servers.clear();
    for (const protodata::ServerInfo* server : ClientInfoDB::getInstance()->getservers()) {
        // A null record stays in the list as a null entry, so row numbers keep matching list
        // positions; code that reads a row has to allow for it.
        std::shared_ptr<protodata::ServerInfo> copy =
            server ? std::make_shared<protodata::ServerInfo>(*server) : nullptr;
        servers.push_back(copy.get());
        rowRecords.push_back(std::move(copy));
    }
    rowCount = static_cast<int>(servers.size());
    const int lastId = ClientInfoDB::getInstance()->getserverIdBefore();
    selectedIndex = 0;
    for (int i = 0; i < rowCount; ++i) {
        // The loop runs to the end, so if the id is listed twice the later row is preselected.
        if (servers[i] && servers[i]->serverid() == lastId)
            selectedIndex = i;
    }
    // The header names the preselected row: the server used last, or row 0 when it is not listed.
    if (!getServerInfoById(lastId))
        ENGINE_LOGW(kTag, "last server %d is not listed; starting from row 0", lastId);
    buildLayout(
        true, [this] { startGame(); }, [this] { warnPopBtnCall(nullptr); });
}

// Call it after servers, rowCount and selectedIndex are set: the header is read at once, and
// reloadData asks for the rows before this method returns.
void ServerListPop::buildLayout(bool closeVisible, std::function<void()> onStart, std::function<void()> onClose) {
    const protodata::ServerInfo* header = selectedServer();

    setTouchEnabled(true);
    screenSize = Director::getInstance()->getWinSize();
    popSize = Size(screenSize.width * 0.8f, screenSize.height * 0.8f);

    contentNode = Node::create();
    contentNode->setPosition(screenSize.width / 2, screenSize.height / 2);
    frame = nineSlice("bar_bk.png", Rect::ZERO, popSize);
    contentNode->addChild(frame);
    frameSize = frame->getContentSize();

    // Sized from the screen, not from the frame: on a screen 1000 wide the frame takes 800 and the
    // panel 750, which leaves 25 on either side.
    panel = nineSlice("bg_prop.png", Rect(30, 30, 2, 2), Size(screenSize.width * 0.75f, screenSize.height * 0.75f));
    panel->setPosition(frameSize.width / 2, frameSize.height / 2);
    frame->addChild(panel);
    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;

    addFrame(panel, "zuijindeng.png", Vec2(w / 2, h - 50));
    // Without a selected record, as with an empty list, the header texts are left out. They are
    // filled once here; touching a row later recolours rows and leaves the header as it is.
    if (header) {
        const std::string headerTexts[] = {serverLabel(header->serverid()), header->servername(),
                                           stateText(header->status())};
        // Three columns for number, name and state: a panel 800 wide puts them at 220, 400 and
        // 600.
        const Vec2 headerPositions[] = {Vec2(w / 4 + 20, h - 90), Vec2(w / 2, h - 90), Vec2(w / 4 * 3, h - 90)};
        for (int i = 0; i < 3; ++i) {
            Label* label = makeText(headerTexts[i], kHighlight);
            label->setTag(kHeaderTextTag);
            label->setPosition(headerPositions[i]);
            panel->addChild(label);
        }
    }
    addFrame(panel, "suoyoufuwu.png", Vec2(w / 2, h / 4 * 3 - 20));

    // The panel must exist by now, because the row size and the columns in the cells are worked
    // out from its width.
    tableView = TableView::create(this, Size(w / 4 * 3, h / 2));
    tableView->setDirection(ScrollView::Direction::VERTICAL);
    tableView->setAnchorPoint(Vec2(0, 0.5f));
    tableView->setPosition(w / 4 - 20, h / 6);
    tableView->setDelegate(this);
    panel->addChild(tableView);
    tableView->reloadData();

    startButton = BaseButton::createButton(ButtonType_Scale, "startgame.png", "", [onStart](Ref*) { onStart(); });
    startButton->setPosition(w / 2, h / 9);
    panel->addChild(startButton, kStartZOrder);

    // Two separate switches: showClose decides whether the button is made at all, closeVisible
    // whether a made one is seen.
    if (showClose) {
        BaseButton* close =
            BaseButton::createButton(ButtonType_Scale, "btn_close.png", "", [onClose](Ref*) { onClose(); });
        // The frame's far corner, so the button sits half over the edge; it is a child of the
        // frame, not of the panel.
        close->setPosition(frameSize.width, frameSize.height);
        close->setTag(kCloseTag);
        close->setVisible(closeVisible);
        frame->addChild(close, kCloseZOrder);
    }
    setNode(contentNode);
}

protodata::ServerInfo* ServerListPop::getServerInfoById(int id) const {
    // Looks in the client information, not in the copied rows. The record belongs to that store
    // and is freed by the next gateway reply, so use it at once and do not keep it.
    return ClientInfoDB::getInstance()->getServerInfoById(id);
}

protodata::ServerInfo* ServerListPop::selectedServer() const {
    // Covers the empty list, where selectedIndex is 0 and rowCount is 0 too. The result may also
    // be null for a row whose record is null.
    if (selectedIndex < 0 || selectedIndex >= rowCount)
        return nullptr;
    return servers[selectedIndex];
}

// --- rows ---

ssize_t ServerListPop::numberOfCellsInTableView(TableView* table) {
    (void)table;
    return rowCount;
}

Size ServerListPop::tableCellSizeForIndex(TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    const float w = panel ? panel->getContentSize().width : 0;
    return Size(w / 4 * 3, kRowHeight);
}

TableViewCell* ServerListPop::tableCellAtIndex(TableView* table, ssize_t idx) {
    (void)table;
    TableViewCell* cell = TableViewCell::create();
    // A row without a record gets a blank cell, which keeps the later rows at their own index.
    if (idx < 0 || idx >= rowCount || !servers[idx])
        return cell;
    const protodata::ServerInfo& server = *servers[idx];
    const float w = panel ? panel->getContentSize().width : 0;
    if (Sprite* back = Sprite::createWithSpriteFrameName("xuanfutiao.png")) {
        back->setAnchorPoint(Vec2(0, 0.5f));
        back->setPosition(0, 60);
        cell->addChild(back);
    }
    // The colour comes from selectedIndex while the cell is built, so a row scrolled out of view
    // is right again when its cell is made anew.
    const Color3B& color = idx == selectedIndex ? kHighlight : kPlain;
    Label* label = makeText(serverLabel(server.serverid()), color);
    label->setTag(kRowLabelTag);
    label->setPosition(40, 30);
    cell->addChild(label);
    Label* name = makeText(server.servername(), color);
    name->setTag(kRowNameTag);
    name->setAnchorPoint(Vec2(0.415f, 0.5f));
    name->setPosition(w / 4, 30);
    cell->addChild(name);
    Label* state = makeText(stateText(server.status()), color);
    state->setTag(kRowStateTag);
    state->setPosition(w / 2, 30);
    cell->addChild(state);
    return cell;
}

void ServerListPop::colourRow(ssize_t idx, const Color3B& color) const {
    // A row that has no cell at the moment needs no recolouring; tableCellAtIndex picks its colour
    // later.
    TableViewCell* cell = tableView ? tableView->cellAtIndex(idx) : nullptr;
    if (!cell)
        return;
    for (int tag : {kRowLabelTag, kRowNameTag, kRowStateTag}) {
        if (Node* node = cell->getChildByTag(tag))
            node->setColor(color);
    }
}

void ServerListPop::tableCellTouched(TableView* table, TableViewCell* cell) {
    (void)table;
    if (!cell)
        return;
    ENGINE_LOGI(kTag, "----------------tableCellTouched-----------------%d", static_cast<int>(cell->getIdx()));
    // The old row goes plain before the new one is highlighted. Touching the selected row again
    // therefore ends highlighted; in the other order it would end plain.
    colourRow(selectedIndex, kPlain);
    selectedIndex = static_cast<int>(cell->getIdx());
    colourRow(selectedIndex, kHighlight);
}

// --- starting ---

void ServerListPop::showAlertPop(const std::string& title, const std::string& content, PopCallback callback) {
    BaseScene* scene = getParentScene();
    if (!scene) {
        ENGINE_LOGW(kTag, "the pop is on no scene; alert \"%s\" not shown", title.c_str());
        return;
    }
    AlertPop::showOn(scene, title, content, std::move(callback), 1, true);
}

void ServerListPop::startGame() {
    // The checks read the server the request will name: the selected row.
    const protodata::ServerInfo* server = selectedServer();
    if (!server) {
        ENGINE_LOGW(kTag, "no server listed; nothing to start");
        return;
    }
    const std::string& notice = server->noticestr();
    const bool hasNotice = !notice.empty();
    std::pair<std::string, std::string> texts(text(kAlertTitleText), text(kClosedText));
    if (hasNotice)
        texts = noticeOf(notice);
    // A status of 0 or below stops the start here: the alert has no callback, so no request
    // follows. It shows the server's own notice if there is one, else the standard closed text.
    if (server->status() <= 0) {
        showAlertPop(texts.first, texts.second, nullptr);
        return;
    }
    if (!hasNotice) {
        startGameTip();
        return;
    }
    // An open server with a notice is requested after the alert calls back, not before, so the
    // player sees the notice first.
    showAlertPop(texts.first, texts.second, [this](BasePop*, _PopEventType) { startGameTip(); });
}

void ServerListPop::startGameTip() {
    // Reads the selection afresh, since this may run from the alert's callback, some time after
    // the checks in startGame. The reply comes back through onNotifyGWResp.
    if (const protodata::ServerInfo* server = selectedServer())
        HandlerGame::getInstance()->requestNotifyGW(server->serverid());
}

void ServerListPop::warnPopBtnCall(Ref* sender) {
    (void)sender;
    // Closing the list does not just hide it: it goes on to role creation, without a request to
    // the gateway.
    NewCreateRoleScene::openWhenLoaded();
}

void ServerListPop::onNotifyGWResp(protodata::NotifyGWResponse* response) {
    if (!response)
        return;
    // The accepted server's id and name come from one record; an id the list does not hold is a refusal.
    const protodata::ServerInfo* server = response->isverify() == 1 ? getServerInfoById(response->serverid()) : nullptr;
    if (!server) {
        if (response->isverify() == 1)
            ENGINE_LOGW(kTag, "gateway accepted server %d, which is not listed", response->serverid());
        showAlertPop(text(kAlertTitleText), text(kRefusedText), nullptr);
        return;
    }
    ClientInfoDB* info = ClientInfoDB::getInstance();
    // Saved before the scene changes; this id is what initView preselects the next time the list
    // is built.
    info->setserverIdBefore(server->serverid());
    info->setserverNameBefore(server->servername());
    // Exactly 1 leads to the login scene; any other count goes on to role creation below.
    if (server->rolenum() == 1) {
        if (LoginClientScene* scene = LoginClientScene::createGameScene())
            Director::getInstance()->replaceScene(scene->getScene());
        return;
    }
    // Cleared just on the way to a new role, so an existing role's login leaves the stored value
    // alone.
    KeyValueStore::getInstance()->setBool(kPassGuideKey, false);
    NewCreateRoleScene::openWhenLoaded();
}
