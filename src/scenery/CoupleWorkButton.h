#pragma once
// The couple-work button: an animated heart icon put on a scenery node; a tap on it opens the phone book of
// the home scene's bottom bar for the relation type the icon stands for (the icon's tag).
//
//   Creation   createButton (the only way; from main task 20 on, relation types 1, 2, 3 and 6)
//   View       initView, getBtnRect
//   Touch      onTouchBegan, onTouchMoved, onTouchEnded (through the icon's own swallowing listener)
//
// The button object is not in the node tree: its icon holds it (as its user object), so it goes with the
// icon and the scenery. Each button object registers the two heart armature files while it lives. Engine
// thread only.

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "src/store/FriendDB.h"

namespace engine {
class Armature;
}

class HomeScene;

class CoupleWorkButton : public engine::Layer {
public:
    static constexpr const char* kRedHeart = "dh_tubiao_aixin";
    static constexpr const char* kBlueHeart = "dh_tubiao_lanxin";
    // The armature files a button registers while it lives (both hearts).
    static std::vector<std::string> armatureFiles();
    static constexpr int kFirstMainTask = 20;

    // A button of relation type `type` with its icon at `position` on `parent`; nothing for another type,
    // without a parent or before main task 20. Returns the button (held by its icon), or null.
    static CoupleWorkButton* createButton(engine::Node* parent, HomeScene* scene, RelationDataType type,
                                          const engine::Vec2& position);
    // Removes the two armature registrations.
    ~CoupleWorkButton() override;

    void setMHomeScene(HomeScene* scene) { homeScene = scene; }
    // Builds the icon: its armature playing "wait", at (x, y - its height), tagged with the type, on `parent`.
    void initView(engine::Node* parent, RelationDataType type, const engine::Vec2& position);
    // The icon's touch rectangle in its anchor-relative space: origin (-w/2, h/2), size (w, h) of its
    // bounding box (the origin's y is +h/2 as the game has it); empty without an icon.
    engine::Rect getBtnRect() const;
    // The icon (a child of its parent node), or null.
    engine::Armature* getIcon() const { return icon; }

    // Claims a touch inside the rectangle.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    // A touch ending inside opens the phone book for the icon's tag.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    // Registers the two heart armature files (the layer's own init is not run).
    CoupleWorkButton();

private:
    bool inside(const engine::Touch* touch) const;

    HomeScene* homeScene = nullptr;
    engine::Armature* icon = nullptr; // a child of the parent node, which owns it
};
