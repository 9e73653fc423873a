#pragma once
// A falling collectible: a reward icon that pops out of a place, falls and bounces under physics, rests and
// is collected when tapped or by itself 5.0 s after `setData`. Collecting calls the creator's callback once,
// then shows a rising "+value" label and removes itself 0.5 s later.
//
//   Set-up    create, setData (starts the fall), setIsShell
//   Collect   collect (once), deleteMe, isTouchMe
//   Reading   getfallType, getfallValue, getisShell, isCollected, getBody
//
// The node lives in its parent's tree (owned by the scene graph). Its body falls in the physics world of
// the scene it is in; it leaves the world once the drop rests or is collected. The star burst of a collect
// comes with the home screen. Engine thread only.

#include <functional>

#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/scenery/FallType.h"

namespace engine {
class EventListenerTouchOneByOne;
class PhysicsBody;
class Sprite;
class Touch;
} // namespace engine

class FallCollect : public engine::Node {
public:
    using CollectCallback = std::function<void(engine::Ref*)>;

    static constexpr float kAutoCollectTime = 5.0f;
    static constexpr float kLabelRiseTime = 0.5f;
    static constexpr float kGravityY = -140.f;

    static FallCollect* create();
    ~FallCollect() override;
    // The landing check and the auto-collect count-down, every frame once `setData` ran.
    void update(float dt) override;

    virtual _FallType getfallType() const { return fallType; }
    virtual void setfallType(_FallType type) { fallType = type; }
    virtual int getfallValue() const { return fallValue; }
    virtual void setfallValue(int value) { fallValue = value; }
    bool getisShell() const { return shell; }
    void setIsShell(bool isShell) { shell = isShell; }

    // Shows the kind's icon at `position` in `parent` (z 10), gives it a falling box body with a random
    // start push and starts the count-down; `callback` hears the collect (with this drop).
    void setData(_FallType type, int value, const engine::Vec2& position, engine::Node* parent,
                 const CollectCallback& callback);
    // The first call: the body leaves the world, the callback runs, the icon goes and the "+value" label rises;
    // later calls do nothing.
    void collect();
    void deleteMe();
    // Whether the touch lies on the icon.
    bool isTouchMe(engine::Touch* touch) const;

    bool isCollected() const { return collected; }
    bool isLanded() const { return landed; }
    engine::PhysicsBody* getBody() const { return body; }
    engine::Sprite* getIcon() const { return icon; }
    // The icon frame of a kind ("ico_money.png" for a kind outside 0 to 8).
    static const char* iconOf(_FallType type);

protected:
    FallCollect() = default;

private:
    void dropBody();

    _FallType fallType = FallType_Money;
    int fallValue = 0;
    engine::EventListenerTouchOneByOne* touchListener = nullptr; // owned by the dispatcher
    engine::Sprite* icon = nullptr;                              // a child; null once collected
    bool landed = false;
    engine::Vec2 lastPosition;
    engine::PhysicsBody* body = nullptr; // retained while set
    CollectCallback collectCallback;
    float autoCollectCountdown = kAutoCollectTime;
    bool collected = false;
    bool shell = false;
};
