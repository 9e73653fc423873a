#pragma once
// A falling collectible: one reward icon that pops out of a place, falls and bounces on the scenery's
// physics edges, comes to rest and bobs, and is collected when tapped or by itself 5.0 s after `setData`.
// Collecting calls the creator's callback once (which credits the reward), shows a star burst and a rising
// "+value" label with a sound, and removes the node 0.5 s later.
//
//   Set-up    create, setData, setIsShell
//   Reading   getfallType, getfallValue, getisShell, getIcon, getBody, isLanded, isCollected
//   Collect   collect (by tap, by the count-down or by the creator), deleteMe, isTouchMe
//
// The body is a box in the running scene's physics world (gravity (0, -140)); it leaves the world as soon as
// the drop rests or is collected. A tap on the icon is claimed and swallowed; any other touch passes.
// States: falling -> landed -> collected -> removed. Engine thread only.

#include <functional>

#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/scenery/FallType.h"

namespace engine {
class Armature;
class Event;
class EventListenerTouchOneByOne;
class PhysicsBody;
class Sprite;
class Touch;
} // namespace engine

class FallCollect : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;
    using CollectCallback = Callback;
    static constexpr int kZOrder = 10;
    static constexpr float kAutoCollectTime = 5.0f;
    static constexpr float kGravityY = -140;
    static constexpr float kMass = 1000;
    static constexpr float kImpulseStep = 10000;
    static constexpr float kBobHeight = 10;
    static constexpr float kBobTime = 1.5f;
    static constexpr float kLabelRise = 40;
    static constexpr float kLabelTime = 0.5f;
    static constexpr float kLabelRiseTime = kLabelTime;

    // A new collectible with no data, autoreleased.
    static FallCollect* create();
    ~FallCollect() override;

    virtual _FallType getfallType() const { return fallType; }
    virtual void setfallType(_FallType type) { fallType = type; }
    virtual int getfallValue() const { return fallValue; }
    virtual void setfallValue(int value) { fallValue = value; }

    // Takes the kind, the amount and the callback, shows the kind's icon, joins `parent` at z-order 10 at
    // `position` (in the parent's space) and starts the flight with a random impulse; a null parent leaves it
    // unattached (it then waits for a physics scene).
    void setData(_FallType type, int value, const engine::Vec2& position, engine::Node* parent, Callback callback);
    // A shell drop's value was granted already (the reward buffer holds it); false on construction.
    bool getisShell() const { return isShell; }
    void setIsShell(bool shell) { isShell = shell; }

    // Collects at once, the first time only: the callback with this collectible, the burst, the label and the
    // sound; the node leaves its parent 0.5 s later (a caller walking a list of collectibles may go on).
    void collect();
    bool getCollected() const { return collected; }
    bool isCollected() const { return collected; }
    // Removes the node from its parent with clean-up.
    void deleteMe();
    // Whether the touch lies on the icon.
    bool isTouchMe(engine::Touch* touch) const;
    void update(float dt) override;

    // The sprite-frame name of a kind's icon ("ico_money.png" for a kind that is none).
    static const char* iconOf(_FallType type);

    // ---- state, for tests -----------------------------------------------------------------------
    engine::Sprite* getIcon() const { return icon; }
    engine::PhysicsBody* getBody() const { return body; }
    bool getLanded() const { return landed; }
    bool isLanded() const { return landed; }
    float getAutoCollectCountdown() const { return autoCollectCountdown; }

protected:
    FallCollect() = default;

private:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void dropBody();

    _FallType fallType = FallType_Money;
    int fallValue = 0;
    bool isShell = false;
    engine::EventListenerTouchOneByOne* touchListener = nullptr; // held by the dispatcher
    engine::Sprite* icon = nullptr;                              // a child
    bool landed = false;
    engine::Vec2 lastPosition;
    engine::PhysicsBody* body = nullptr; // retained while set
    Callback collectCallback;
    float autoCollectCountdown = kAutoCollectTime;
    bool collected = false;
    engine::Armature* starArmature = nullptr; // a child
};
