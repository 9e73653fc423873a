#pragma once
// The row of four buttons at the lower right of the home screen: rankings, phone book, wardrobe and goals.
// The buttons unlock with the story (main and child task ids); a locked one shows its grey picture and answers
// a press with the click and text 69. An exclamation mark ("gantanhao") over the wardrobe says the level
// changed since the wardrobe last listed the clothes.
//
//     BottomBar* bar = BottomBar::create();     // origin: the screen's lower right corner, lifted by 10
//     home->addChild(bar, 7); bar->setHomeScene(home); bar->setPosition(winWidth, 10);
//
// Index: set-up (create, init, refrushBtnEnabled) · presses (btnClick, setCanTouch) · pops (createWeiBoPop,
//        createPhonePop, createTaskPop, openPhonePop, openTaskPop, flowPopCallBack) · the mark
//        (setExclamatoryMarkClothVisible, checkCurTaskHaveCloth)
//
// The constructor adds the mark's armature file to the engine's armature data (counted per file, so a bar of
// the next scene made before this one goes keeps the file) and the destructor removes it. The goals pop is
// held from `createTaskPop` until it reports "remove"; the rankings and phone-book pops are not remembered.
// The home scene is not owned. Engine thread only.

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "src/store/FriendDB.h"

namespace engine {
class Armature;
class Scale9Sprite;
} // namespace engine

class BaseButton;
class HomeScene;
class TaskPop;

class BottomBar : public engine::Node {
public:
    static constexpr int kTaskPopZOrder = 1001;
    static constexpr int kLockedText = 69;
    static constexpr const char* kMarkArmatureFile = "animation/gantanhao.ExportJson";

    static BottomBar* create();
    ~BottomBar() override;
    bool init() override;

    virtual RelationDataType getM_RelationType() const { return M_RelationType; }
    virtual void setM_RelationType(RelationDataType type) { M_RelationType = type; }
    virtual bool getCanTouch() const { return CanTouch; }
    // False while a talk is open: presses do nothing, not even the click.
    virtual void setCanTouch(bool can) { CanTouch = can; }

    // The home scene the pops open on (not owned: the bar is its child).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    // Re-applies the unlock rules to the four buttons.
    void refrushBtnEnabled();
    // The callback of all four buttons, told apart by the sender.
    void btnClick(engine::Ref* sender);

    // ---- pops (the float is not used) -----------------------------------------------------------
    // The rankings pop on the home scene at z 1001.
    void createWeiBoPop(float unused);
    // The phone book with `getM_RelationType()` on the home scene at z 1001.
    void createPhonePop(float unused);
    // Makes the goals pop with `flowPopCallBack` as its callback, at (window width - 50, 80) on the home
    // scene at z 1001.
    void createTaskPop(float unused);
    void openPhonePop();
    void openTaskPop();
    // The goals pop's callback: a node named "remove" takes the pop away; other nodes do nothing.
    void flowPopCallBack(engine::Ref* sender);

    // ---- the wardrobe mark ----------------------------------------------------------------------
    // Shows the mark when the wardrobe button is unlocked (after re-applying the rules); never hides it.
    void setExclamatoryMarkClothVisible(bool visible);
    // Whether the current child task of the main task dresses the player (type 4).
    bool checkCurTaskHaveCloth();

    // ---- readers --------------------------------------------------------------------------------
    TaskPop* getTaskPop() const { return taskPop.get(); }
    BaseButton* getRankButton() const { return rankButton; }
    BaseButton* getPhoneButton() const { return phoneButton; }
    BaseButton* getClothesButton() const { return clothesButton; }
    BaseButton* getTaskButton() const { return taskButton; }
    engine::Armature* getClothesMark() const { return clothesMark; }
    bool getExclamatoryMarkCloth() const;

protected:
    BottomBar();

private:
    RelationDataType M_RelationType = static_cast<RelationDataType>(0);
    engine::Scale9Sprite* background = nullptr;
    BaseButton* rankButton = nullptr;
    BaseButton* phoneButton = nullptr;
    BaseButton* clothesButton = nullptr;
    BaseButton* taskButton = nullptr;
    engine::Armature* clothesMark = nullptr; // a child
    engine::RefPtr<TaskPop> taskPop;         // also a child of the home scene while open
    HomeScene* homeScene = nullptr;          // not owned
    bool CanTouch = true;
};
