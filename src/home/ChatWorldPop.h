#pragma once
// The world chat panel that the chat bar slides up from below the screen: a dark frame (half the window wide,
// 90 % of its height) with a light inner area and the title (text 74). It prepares the addresses of the
// publisher's room chat and room action pages and keeps them; nothing shows them. A touch that begins on the
// frame is taken and swallowed; touches elsewhere pass to the nodes below.
//
// Made by `create()`; owned by the chat bar. Engine thread only.

#include <string>

#include "engine/core/Rect.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Ref;
class Scale9Sprite;
class Touch;
} // namespace engine

class ChatWorldPop : public engine::Layer {
public:
    static constexpr int kTitleTag = 6;

    static ChatWorldPop* create();
    ~ChatWorldPop() override;
    bool init() override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // (0, 0, frame width, frame height), in the frame's coordinates.
    engine::Rect getBgRect() const;
    void setIsOpenChatPop(bool open) { (void)open; }
    void runactionCallBack(engine::Ref* sender) { (void)sender; }

    // "/im/im.php?roomid=..&user=..&name=..&serid=..&ver=..&rand=.." on the publisher's web site.
    const std::string& getRoomChatUrl() const { return roomChatUrl; }
    // "/im/im.php?roomid=..&user=..&acttype=1&serid=..&ver=.." on the publisher's web site.
    const std::string& getRoomActionUrl() const { return roomActionUrl; }
    engine::Scale9Sprite* getBackground() const { return background; }

protected:
    ChatWorldPop() = default;

private:
    engine::Scale9Sprite* background = nullptr; // a child
    std::string roomChatUrl;
    std::string roomActionUrl;
};
