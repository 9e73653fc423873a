#pragma once
// The friend search of the chat window: a numeric field for a player id, a search button, and the found player's
// row with an add button that stays disabled until the add-friend reply comes.
//
//   Build    create, init (initView), setHomeScene
//   Actions  btnCallBack (search tag 1, add tag 2), onPlayerInfo, onAddFriendResp, createPlayerInfo
//
// Every player-record reply reaches every listener: the layer takes only the reply to its own search (a found
// player of another id is someone else's answer). A command-client listener for its lifetime. Warnings show only
// when a home scene was given. Engine thread only.

#include <memory>

#include "engine/scene/Layer.h"
#include "src/net/HandlerGame.h"

namespace engine {
class EditBox;
}

namespace protodata {
class PlayerDataPro;
}

class BaseButton;
class HomeScene;

class SearchFriendLayer : public engine::Layer, public HandlerGame::Listener {
public:
    static constexpr int kSearchTag = 1;
    static constexpr int kAddTag = 2;
    static constexpr int kPlaceholderText = 208;
    static constexpr int kEmptyText = 209;
    static constexpr int kNotFoundText = 210;
    static constexpr int kAddedText = 211;

    static SearchFriendLayer* create();
    ~SearchFriendLayer() override;
    bool init() override;
    void setHomeScene(HomeScene* scene) { homeScene = scene; }

    void btnCallBack(engine::Ref* sender);
    void onPlayerInfo(protodata::PlayerInfoResponse* response) override;
    void onAddFriendResp(protodata::AddFriendResponse* response) override;
    void createPlayerInfo();

    engine::EditBox* getEditBox() const { return editBox; }
    BaseButton* getSearchButton() const { return searchButton; }
    BaseButton* getAddButton() const { return addButton; }
    engine::Node* getResultLayer() const { return resultLayer; }
    const protodata::PlayerDataPro* getFoundPlayer() const { return found.get(); }
    int getAwaitingUid() const { return awaitingUid; }

protected:
    SearchFriendLayer();

private:
    void initView();
    void warn(int textId);

    HomeScene* homeScene = nullptr; // not owned
    engine::EditBox* editBox = nullptr;
    engine::Node* resultLayer = nullptr;
    BaseButton* searchButton = nullptr;
    BaseButton* addButton = nullptr;
    std::shared_ptr<protodata::PlayerDataPro> found;
    int awaitingUid = 0; // the id searched for, until its reply; 0 when none is out
};
