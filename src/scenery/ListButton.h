#pragma once
// The small menu that fans out beside a scenery node leading to several places: one button per destination
// entry, then a close button, dropping one below the other along short bezier curves, following the node
// while the scenery scrolls.
//
//   Making     create (destination entries), createbuyList (furniture buy entries), init
//   Showing    setPointerTarget, showListBtn, initView, bezierToAction
//   Taps       btnClickHandle: a destination goes to the callback (the menu stays); the close button folds
//              the menu (packUpListBtnAction, 0.2 s) and calls back with null; a buy entry goes to the
//              callback and the menu goes at once
//   Fields     the get/set pairs
//
// The menu retains its entries and releases them when it goes. It lives in the scene graph (the scenery's
// pointer layer) and removes itself when folded; the target node is not owned. The shared action manager
// keeps the fan curves of one menu at a time. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/ui/MyActionManager.h"

class BaseButton;
class FitmentBtnData;
class SceneryBtnData;

// Stored only.
enum _ListDentDirection {
    ListDentDirection_Left = 0,
    ListDentDirection_Right = 1,
};

class ListButton : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;
    static constexpr int kCloseTag = 10000;
    // The height of one button and the step between them.
    static constexpr float kStep = 65;

    // A new destination menu of `entries` (retained) reporting to `callback`, autoreleased; null on failure.
    static ListButton* create(const std::vector<SceneryBtnData*>& entries, Callback callback);
    // The same for a furniture buy list.
    static ListButton* createbuyList(const std::vector<FitmentBtnData*>& entries, Callback callback);
    ~ListButton() override;
    // The node, then `updataPos` every frame.
    bool init() override;
    // Also remembered as `Vec2Position`.
    using engine::Node::setPosition;
    void setPosition(const engine::Vec2& position) override;

    // ---- fields ---------------------------------------------------------------------------------
    virtual Callback getM_callback() const { return M_callback; }
    virtual void setM_callback(Callback callback) { M_callback = std::move(callback); }
    // The destination entries (retained by the menu).
    virtual std::vector<SceneryBtnData*> getBtnDataes() const;
    virtual void setBtnDataes(const std::vector<SceneryBtnData*>& entries);
    virtual std::vector<FitmentBtnData*> getFitmentBtnDataes() const;
    virtual void setFitmentBtnDataes(const std::vector<FitmentBtnData*>& entries);
    virtual _ListDentDirection getDentDirection() const { return DentDirection; }
    virtual void setDentDirection(_ListDentDirection direction) { DentDirection = direction; }
    virtual bool getIsOpen() const { return IsOpen; }
    virtual void setIsOpen(bool open) { IsOpen = open; }
    virtual engine::Size getMContentSize() const { return MContentSize; }
    virtual void setMContentSize(const engine::Size& size) { MContentSize = size; }
    virtual engine::Vec2 getVec2Position() const { return Vec2Position; }
    virtual void setVec2Position(const engine::Vec2& position) { Vec2Position = position; }
    // The side the buttons fan out to: 1 right, 0 left.
    virtual _btnFront getmBtnFront() const { return mBtnFront; }
    virtual void setmBtnFront(_btnFront front) { mBtnFront = front; }

    // ---- showing --------------------------------------------------------------------------------
    // The menu sits on the point `offset` of `node` (not owned), placed there at once and every frame.
    void setPointerTarget(engine::Node* node, const engine::Vec2& offset);
    engine::Node* getTargetNode() const { return targetNode; }
    void updataPos(float dt);
    // Builds and unfolds the buttons (kind 0 destinations, 1 the buy list); nothing while open.
    void showListBtn(int kind);
    // Unfolds the current buttons again.
    void initView();
    // Runs each button's drop along its fan curve (the stored curves start anew).
    void bezierToAction(const std::vector<BaseButton*>& buttons);
    // Folds the buttons back over 0.2 s; the first to finish removes the menu.
    void packUpListBtnAction();
    void packUpListBtnEndCallback(engine::Node* sender);
    // Removes every button and forgets the curves.
    void removeAllListBtnAndChiren();

    // ---- taps -----------------------------------------------------------------------------------
    void btnClickHandle(engine::Ref* sender);

    // The buttons, destinations first and the close button last (children of the menu).
    const std::vector<BaseButton*>& getButtons() const { return buttons; }
    int getListKind() const { return listKind; }

protected:
    ListButton() = default;

private:
    // The start height and the x gap for `count` buttons (the close button included) at the menu's place.
    void startOfFan(int count, float& y, float& xGap) const;
    BaseButton* makeButton(const std::string& back, const engine::Size& frontSize, int tag);

    std::vector<BaseButton*> buttons;
    int listKind = 0;
    Callback M_callback;
    std::vector<engine::RefPtr<SceneryBtnData>> BtnDataes;
    std::vector<engine::RefPtr<FitmentBtnData>> FitmentBtnDataes;
    _ListDentDirection DentDirection = ListDentDirection_Right;
    bool IsOpen = false;
    engine::Size MContentSize;
    engine::Vec2 Vec2Position;
    _btnFront mBtnFront = BtnFront_Right;
    engine::Node* targetNode = nullptr;
    engine::Vec2 targetOffset;
};
