#pragma once
// Role creation: the player picks a gender, a name and a starting outfit, sees the server the role will live
// on and starts. Nothing is sent from here: the start button keeps the name and outfit in ClientInfoDB and the
// gender in the player record, for the game-server login's first data load.
//
//   Lifecycle   openWhenLoaded, createGameScene, getScene (engine scene), create, init (initView: initUI,
//   initUserModel(lady),
//               initButton)
//   Figure      initUserModel (the wardrobe calls it on a new scene with the outfit chosen there)
//   Buttons     changeGrendButtonClickEvent (girl and boy), random, dress-up (wardrobe), server (server choice),
//               start (name check, then the game-server login)
//   Name box    the edit-box delegate operations, all empty
//
// The name survives re-creations through ClientInfoDB; text typed but not started with is lost when the scene
// is left. Engine thread only.

#include <string>

#include "engine/ui/EditBox.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/ui/GameScene.h"

namespace engine {
class Node;
class Ref;
} // namespace engine

namespace protodata {
class ServerInfo;
}

class BaseButton;

class NewCreateRoleScene : public GameScene, public engine::EditBoxDelegate {
public:
    static constexpr int kServerWordText = 127;
    static constexpr int kRefusedTitleText = 184;
    static constexpr int kRefusedText = 185;
    static constexpr int kServerLineTag = 4;
    static constexpr int kNameMaxChars = 14;
    static constexpr float kOtherGenderScale = 0.8f;

    static NewCreateRoleScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static NewCreateRoleScene* createGameScene();
    // Replaces the running scene with a new role creation once the figure's underwear and the decorations'
    // sheets are decoded, off the engine thread (at once when they are cached).
    static void openWhenLoaded();
    bool init() override;
    void initView();
    bool isStartUpScene() const override { return true; }

    // Builds (or rebuilds) the figure of `gender`: random free clothes for an empty string, else exactly those;
    // the outfit is stored as the new role's clothes.
    void initUserModel(UserSkeletonModel::Gender gender, const std::string& clothes);
    // Girl or boy button (`sender`): switches the figure to that gender in random free clothes.
    void changeGrendButtonClickEvent(engine::Ref* sender);
    // The first listed record with that id, or null.
    protodata::ServerInfo* getServerInfoById(int id) const;
    // Whether a name may be started with: the role-name rule (no forbidden word, not empty, under 28 bytes).
    static bool isNameAccepted(const std::string& name);

    void randomButtonClick();
    void dressButtonClick();
    void serverButtonClick();
    void startButtonClick();

    void editBoxEditingDidBegin(engine::EditBox* box) override { (void)box; }
    void editBoxEditingDidEnd(engine::EditBox* box) override { (void)box; }
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override {
        (void)box;
        (void)text;
    }
    void editBoxReturn(engine::EditBox* box) override { (void)box; }

    // --- nodes, for tests ---
    engine::EditBox* getNameBox() const { return nameBox; }
    UserSkeletonModel* getUserModel() const { return userModel; }
    BaseButton* getGirlButton() const { return girlButton; }
    BaseButton* getBoyButton() const { return boyButton; }
    BaseButton* getRandomButton() const { return randomButton; }
    BaseButton* getDressButton() const { return dressButton; }
    BaseButton* getServerButton() const { return serverButton; }
    BaseButton* getStartButton() const { return startButton; }

protected:
    NewCreateRoleScene();

private:
    void initUI();
    void initButton();
    void addDecoration(const std::string& name, const engine::Vec2& position);
    void dressRandomly();
    void scaleGenderButtons();
    std::string serverLine() const;

    // Nodes of this scene's graph, null until built.
    engine::EditBox* nameBox = nullptr;
    engine::Node* rootNode = nullptr;
    UserSkeletonModel* userModel = nullptr;
    bool wardrobeComing = false; // the wardrobe's sheet is loading; it opens when it is in place
    BaseButton* girlButton = nullptr;
    BaseButton* boyButton = nullptr;
    BaseButton* randomButton = nullptr;
    BaseButton* dressButton = nullptr;
    BaseButton* serverButton = nullptr;
    BaseButton* startButton = nullptr;
};
