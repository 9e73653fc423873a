#pragma once
// A bar with one chat button that slides the world chat panel (ChatWorldPop) up from below the screen in 0.3 s
// and back down, turning the button's arrow to 180 and back to 0 degrees. A tap while a slide runs does
// nothing. When the panel is down again any voice playback stops; the game-state holder always knows whether
// the panel is up (and hears "no chat open" when the bar goes).
//
// Made by `create()`, built by `setHomeScene`. Nothing in the game places one yet. Engine thread only.

#include "engine/core/Size.h"
#include "engine/scene/Layer.h"

namespace engine {
class Ref;
class Sprite;
} // namespace engine

class BaseButton;
class ChatWorldPop;
class HomeScene;

class ChatBar : public engine::Layer {
public:
    static constexpr int kArrowTag = 10;
    static constexpr float kSlideTime = 0.3f;
    static constexpr float kHiddenMargin = 100; // below the screen's bottom edge while closed

    static ChatBar* create();
    ~ChatBar() override;

    // Stores the home scene (not owned) and builds the bar.
    void setHomeScene(HomeScene* scene);
    // The chat button: slides the panel in or out.
    void btnChatBarClick(engine::Ref* sender);
    // The end of a slide.
    void runactionCallBack();

    // ---- state, for tests -----------------------------------------------------------------------------------
    BaseButton* getChatButton() const { return chatButton; }
    ChatWorldPop* getPanel() const { return panel; }
    engine::Sprite* getArrow() const;
    bool getIsClosed() const { return isClosed; }
    bool getIsMoving() const { return isMoving; }

protected:
    ChatBar() = default;

private:
    void initView();

    BaseButton* chatButton = nullptr; // a child
    bool isClosed = true;
    engine::Size panelSize;
    ChatWorldPop* panel = nullptr; // a child
    bool isMoving = false;
    HomeScene* homeScene = nullptr; // not owned
};
