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
//   Cleaning   startCleaning, finishCleaning, removeRubish (the task and visit layers' rubbish: one cleaning
//              at a time, ended after 15 s without a reply)
//
// The offset is the scenery's x: 0 shows its left end, -(W - window width) its right end at scale 1. A
// width of 0 (the scenery's or a layer's) moves that layer one to one, and a scenery narrower than the
// window does not scroll. The praise and mock buttons live on the home scene. Engine thread only.

#include <string>
#include <vector>

#include "src/scenery/SceneryLayer.h"

namespace engine {
class Armature;
class LabelTTF;
class Touch;
class Event;
} // namespace engine
namespace protodata {
class CleanGarbageResponse;
}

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
    static constexpr float kCleanTimeout = 15.0f;
    static constexpr float kRubbishDelay = 0.1f;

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

    // ---- cleaning -------------------------------------------------------------------------------
    // Empties the cleaned rubbish node (the node stays).
    void removeRubish(float dt);
    SceneryNode* getCleaningRubbish() const { return cleaningRubbish; }
    bool getIsCleaning() const { return cleaning; }
    engine::Armature* getCleanArmature() const { return cleanArmature; }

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
    // Unless a cleaning runs: the broom sweeps on `node` and CleanGarbage goes out for its garbage in the
    // house of `uid` at the current location; without a reply in 15 s the cleaning ends, the rubbish kept.
    void startCleaning(SceneryNode* node, int uid);
    // The reply to the running cleaning (nothing when none runs): a success drops each positive amount of its
    // reward (money, premium, stamina) as a shell drop at the rubbish, at `minDropY` or higher, and adds them
    // to the reward buffer; a refusal shows text `failText` in the home scene's bubble. Either way the broom
    // goes and the rubbish 0.1 s later (a refusal may mean it was cleaned already).
    void finishCleaning(const protodata::CleanGarbageResponse& reply, float minDropY, int failText);

private:
    // Ends the cleaning: the broom goes; with `emptied` the rubbish goes 0.1 s later.
    void endCleaning(bool emptied);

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
    engine::Armature* cleanArmature = nullptr; // a child of the rubbish node
    SceneryNode* cleaningRubbish = nullptr;    // a child
    SceneryNode* rubbishToEmpty = nullptr;     // a child; emptied 0.1 s after its reply
    bool cleaning = false;
};
