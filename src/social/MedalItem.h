#pragma once
// One medal slot of the player card's medal table: the medal's icon (in colour when the shown player owns it,
// else gray), its name on a plate, and for the medal just awarded a colour copy pulsing over the gray icon. A
// touch on the icon shows the medal's about text as a bubble on the card's scene, except while the card's edit
// panel is open. Engine thread only.

#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Sprite;
class Touch;
} // namespace engine

class BadgePop;
class GameScene;

class MedalItem : public engine::Node {
public:
    static constexpr float kIconScale = 0.9f;
    static constexpr float kPulseTime = 0.5f;

    // A slot for the icon frame `icon`; null when `init` fails. `scene` (may be null) shows the about text.
    static MedalItem* createMedalItem(GameScene* scene, const std::string& icon, bool owned, bool isNew,
                                      const std::string& name, const std::string& about);
    using engine::Node::init;
    bool init(GameScene* scene, const std::string& icon, bool owned, bool isNew, const std::string& name,
              const std::string& about);
    ~MedalItem() override;

    // The card asked whether it is editing; not owned.
    void setBadgePop(BadgePop* pop) { _badgePop = pop; }
    // Claims a touch on the icon and shows the about text then.
    bool onTouchBegan(engine::Touch* touch);
    void creatAbout();

    // --- read by tests ---
    engine::Sprite* getIcon() const { return _icon; }
    // The pulsing copy of a just-awarded medal; null otherwise.
    engine::Sprite* getPulse() const { return _pulse; }
    bool isOwned() const { return _owned; }
    bool isNew() const { return _isNew; }

protected:
    MedalItem() = default;

private:
    GameScene* _scene = nullptr;   // not owned; the scene outlives the card
    BadgePop* _badgePop = nullptr; // not owned; the card holds the table that holds this slot
    std::string _about;
    engine::Sprite* _icon = nullptr; // children
    engine::Sprite* _pulse = nullptr;
    bool _owned = false;
    bool _isNew = false;
};
