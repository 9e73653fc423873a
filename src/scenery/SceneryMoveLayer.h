#pragma once
// The scenery layer the player moves with a finger: a drag scrolls it, a release glides on (x 0.9 a frame),
// every layer of the file shifts in proportion to its width (parallax), an eased scroll goes to a position,
// a talk centres and zooms (1.4) on its speaker, and each location reopens where it was left ("cityPosX_"
// followed by the location id). Apartments get the praise and mock buttons. The task and visit layers
// derive from it.
//
//   Set-up     init (touches, per-frame update), setScenery (build, drop anchor, restored offset)
//   Motion     locationToPostionX (at once), scollToPostionX (eased), locationSceneryNode / exitLocation
//              (the talk's locate and zoom), nodeClick (a travel list scrolls beside its menu)
//   Frame      update: locate, glide, eased scroll, then updatePos (clamp, parallax, drop anchor, markers)
//   Ends       touchLeft, touchRight (dragged past either end: menus and guide steps)
//   Praise     attentionView, setLblPriaseAndMockValue, getValueString
//
// The offset is the scenery's x: 0 shows its left end, -(W - window width) its right end at scale 1. A
// width of 0 (the scenery's or a layer's) moves that layer one to one, and a scenery narrower than the
// window does not scroll. The praise and mock buttons live on the home scene. Engine thread only.

#include <string>
#include <vector>

#include "src/scenery/SceneryLayer.h"

namespace engine {
class LabelTTF;
class Touch;
class Event;
} // namespace engine

class SceneryMoveLayer : public SceneryLayer {
public:
    static constexpr float kGlideFactor = 0.9f;
    static constexpr float kGlideStop = 0.2f;
    static constexpr float kEase = 8;
    static constexpr float kZoom = 1.4f;
    static constexpr float kZoomTime = 0.5f;
    static constexpr int kPraiseTag = 1;
    static constexpr int kMockTag = 2;
    // Location 23 always opens at this offset.
    static constexpr int kFixedLocation = 23;
    static constexpr float kFixedOffset = -600;

    // Saves the offset of the location.
    ~SceneryMoveLayer() override;

    void update(float dt) override;
    // The engine layer, a swallowing touch listener and the per-frame update.
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    // The base click, then a visible travel list scrolls to rest 200 points beside the window's centre.
    void nodeClick(engine::Ref* sender) override;
    // Dragged past the left end: outside a city street the menus fold; guide steps 9, 12, 24, 33, 35, 40.
    virtual void touchLeft();
    // Dragged past the right end: guide steps 7, 19, 31.
    virtual void touchRight();

    // ---- motion ---------------------------------------------------------------------------------
    void locationToPostionX(float x) { offset = x; }
    void scollToPostionX(float x) {
        scrolling = true;
        scrollTarget = x;
    }
    // Eases the scenery until `node` stands `offsetX` points left of the window's centre and zooms to 1.4
    // about (0.5, 0.8); nothing for a node outside the scenery's layers.
    void locationSceneryNode(SceneryNode* node, float offsetX);
    // Ends the locate and zooms back to 1.
    void exitLocation();

    // ---- praise and mock ------------------------------------------------------------------------
    // The two buttons with their counts on the home scene; with `clickable` above 0 they send praise or mock
    // for the visited house.
    void attentionView(int praise, int mock, int clickable);
    // New counts as plain digits; nothing before attentionView.
    void setLblPriaseAndMockValue(int praise, int mock);
    // 999, 1.50K, 2.50M.
    static std::string getValueString(int n);

    // ---- state, for the subclasses and tests ----------------------------------------------------
    float getOffset() const { return offset; }
    float getVelocity() const { return velocity; }
    bool getIsTouching() const { return touching; }
    bool getIsLocating() const { return locating; }
    float getLocateTarget() const { return locateTarget; }
    bool getIsScrolling() const { return scrolling; }
    float getScrollTarget() const { return scrollTarget; }
    // The empty node in the collectible layer that stays at window point (winW - 200, 200).
    SceneryNode* getDropAnchor() const { return dropAnchor; }
    engine::LabelTTF* getPraiseLabel() const { return praiseLabel; }
    engine::LabelTTF* getMockLabel() const { return mockLabel; }
    // The lowest offset at the layer's present scale.
    float lowerBound() const;

protected:
    SceneryMoveLayer() = default;

    void updatePos();
    void setFallCollectPos(const engine::Vec2& collectLayerPosition);
    void recordCity();
    void btnClickCallback(engine::Ref* sender);

private:
    std::string positionKey() const;

    bool touching = false;
    SceneryNode* dropAnchor = nullptr;
    bool locating = false;
    float locateTarget = 0;
    bool scrolling = false;
    float scrollTarget = 0;
    float offset = 0;
    float velocity = 0;
    engine::LabelTTF* praiseLabel = nullptr;
    engine::LabelTTF* mockLabel = nullptr;
};
