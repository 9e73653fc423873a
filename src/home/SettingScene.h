#pragma once
// The settings screen, opened as the location -300: on one centred panel the music and effect switches (kept
// in "usekey4" and "usekey5", applied at once), the player's name, login id, last server, channel and client
// version, the about, help and feedback pages (a SettingPop with the app's web view), log-out or, after a
// guest login, account binding, an exit button beside the panel and a gift-code row; a close button back to
// where the player came from. A small button in the background's corner switches the next gateway logins to
// the test gateway once it has been tapped `getTestGatewayTaps()` times.
//
//   Make       create, createGameScene (a new engine scene without physics; getScene)
//   Screen     initView, btnClick (one callback, by the sender's tag), cornerClick
//   Replies    onReceivePackageResp (the gift code's three alerts), onBindAccountResp (binding done)
//   Editing    the edit-box notices: a click is dropped, without sound, from the start of an edit of the
//              gift-code box until its first text change, end or return
//
// Registered with the command client from construction to destruction. Every settings write is flushed at
// once. Engine thread only.

#include <string>

#include "engine/ui/EditBox.h"
#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

namespace engine {
class Node;
class Ref;
class Scale9Sprite;
class Sprite;
} // namespace engine

class BaseButton;

class SettingScene : public GameScene, public HandlerGame::Listener, public engine::EditBoxDelegate {
public:
    // Button tags of the panel.
    enum Tag {
        Tag_Close = 100,
        Tag_MusicOff = 101, // shown while music plays: switches it off
        Tag_MusicOn = 102,
        Tag_EffectOff = 103, // shown while effects play: switches them off
        Tag_EffectOn = 104,
        Tag_Help = 105,
        Tag_About = 106,
        Tag_Feedback = 107,
        Tag_Logout = 108,
        Tag_Bind = 111,
        Tag_Exit = 112,
        Tag_Redeem = 115,
    };
    // Settings keys ("usekey%d").
    static constexpr int kMusicOffKey = 4;
    static constexpr int kEffectOffKey = 5;
    static constexpr int kLoginModeKey = 8;
    static constexpr int kBindingKey = 12;
    static constexpr int kGuestLogin = 1;
    static constexpr int kAccountBound = 2;
    static constexpr int kGiftCodeLength = 30;
    // The sprite sheet of the screen's pictures (and of its web page pop), loaded when the screen is built.
    static constexpr const char* kSheet = "ui/setting.plist";

    // Taps on the corner button that switch to the test gateway: the setting "testGatewayTaps" when it is 1 or
    // more, else kDefaultTestGatewayTaps.
    static int getTestGatewayTaps();
    static constexpr const char* kTestGatewayTapsKey = "testGatewayTaps";
    static constexpr int kDefaultTestGatewayTaps = 5;

    static SettingScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static SettingScene* createGameScene();
    ~SettingScene() override;
    bool init() override;

    // Builds the screen.
    void initView();
    // The click callback of every panel button.
    void btnClick(engine::Ref* sender);
    // The corner button: counts, and from the threshold on switches the gateway logins to the test gateway.
    void cornerClick(engine::Ref* sender);

    void onBindAccountResp(protodata::BindAccountResponse* response) override;
    void onReceivePackageResp(protodata::ReceivePackageResponse* response) override;

    void editBoxEditingDidBegin(engine::EditBox* box) override;
    void editBoxEditingDidEnd(engine::EditBox* box) override;
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

    // ---- state, for tests -----------------------------------------------------------------------------------
    engine::Scale9Sprite* getPanel() const { return panel; }
    engine::EditBox* getGiftBox() const { return giftBox; }
    BaseButton* getCornerButton() const { return cornerButton; }
    // The panel's button of that tag, or null.
    BaseButton* getButton(int tag) const;
    bool getIsEditing() const { return isEditing; }
    int getCornerTapCount() const { return cornerTapCount; }

protected:
    SettingScene();

private:
    BaseButton* addButton(int tag, const std::string& picture, float x, float y, int zOrder = 10);
    void addInfoLabel(const std::string& text, float anchorX, float x, float y, bool yellow);
    // A switch button's key, its partner shown in its place.
    void swapSwitch(engine::Node* button, int partnerTag, int key, bool value);
    void openPage(int type);
    void alert(int titleId, int contentId);

    engine::Size windowSize;
    engine::Scale9Sprite* panel = nullptr; // a child of the root
    engine::EditBox* giftBox = nullptr;    // a child of the panel
    bool isEditing = false;
    int cornerTapCount = 0;
    BaseButton* cornerButton = nullptr; // a child of the background
};
