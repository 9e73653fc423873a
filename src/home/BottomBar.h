#pragma once
// The home screen's bottom bar, as far as the goals pop and the home scene use it: it opens the goals pop on
// the home scene and removes it when the pop's close reaches its tab callback; the clothes mark, the phone
// book, the button refresh and the touch lock the home scene asks for are recorded. Its buttons, the rest of
// its pops and its own look come with the home screen. Engine thread only.

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"

class HomeScene;
class TaskPop;

class BottomBar : public engine::Layer {
public:
    static constexpr int kTaskPopZOrder = 1001;

    static BottomBar* create();
    // The home scene the pops open on (not owned: the bar is its child).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    // Opens the goals pop at once.
    void openTaskPop();
    // Makes the goals pop, builds it with `flowPopCallBack` as its outer tab callback, places it at
    // (window width - 50, 80) and adds it to the home scene at z-order 1001.
    void createTaskPop(float unused);
    // The goals pop's outer tab callback: a node named "remove" takes the pop away; other nodes do nothing.
    void flowPopCallBack(engine::Ref* sender);
    // The open goals pop, or null.
    TaskPop* getTaskPop() const { return taskPop.get(); }

    // ---- what the home scene asks besides (recorded) ----------------------------------------------
    void setExclamatoryMarkClothVisible(bool visible) { exclamatoryMarkCloth = visible; }
    void openPhonePop() { ++phonePops; }
    void refrushBtnEnabled() { ++refreshes; }
    void setCanTouch(bool can) { canTouch = can; }
    bool getExclamatoryMarkCloth() const { return exclamatoryMarkCloth; }
    int getPhonePops() const { return phonePops; }
    int getRefreshes() const { return refreshes; }
    bool getCanTouch() const { return canTouch; }

protected:
    BottomBar() = default;

private:
    HomeScene* homeScene = nullptr;
    engine::RefPtr<TaskPop> taskPop; // also a child of the home scene while open
    bool exclamatoryMarkCloth = false;
    int phonePops = 0;
    int refreshes = 0;
    bool canTouch = true;
};
