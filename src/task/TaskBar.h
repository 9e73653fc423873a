#pragma once
// The task bar: the column of folding task entries in the top-left corner of the home screen, one TaskItem
// per entry of the menu model's task-bar list, stacked under each other every frame while they ease open
// and shut.
//
//   Building   create (init builds at once), createTaskBarShow (throws the items away, builds them anew),
//              createMenu (one item)
//   Requests   openTaskItem (delayed unfold), callItemBtnBack, openMenu (unfold at once), refreshTaskItem,
//              closeAllMenu, openTaskPop (the goals pop, through the home scene)
//   Reading    getMenuVec / setMenuVec (the list last taken), getItems
//
// Places: 3, or 4 when the list starts with the info hint; a longer list shows its first places - 1 entries
// and a goals entry (kind 8) that opens the goals pop. A null position uses up its place. Entries never
// folded or unfolded by the player ("opening") unfold by themselves 0.015 s + 0.01 s per place above them
// after the build, one after another from the top; the delay runs on the item, so an item thrown away by
// a rebuild never opens. Fold states live in MenuStatueManager and survive rebuilds.
//
// The home scene owns the bar in its tree and forwards the rest of the game's requests to it; the bar owns
// its items (children, z-order 0, in bar order) and shares the entries with the menu model. Engine thread
// only.

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "src/task/MenuTask.h"

class HomeScene;
class TaskItem;

class TaskBar : public engine::Node {
public:
    static TaskBar* create();
    // Builds the items and schedules the per-frame stacking.
    bool init() override;
    ~TaskBar() override;

    // ---- building -----------------------------------------------------------------------------
    // Removes every item, then builds them from a fresh task-bar list (first fold states once per log-in).
    void createTaskBarShow();
    // Makes, fills and appends the item of one entry; opens it after the delay when its state is "opening".
    void createMenu(const std::shared_ptr<MenuTask>& entry);

    // ---- requests (on the first matching item: its kind and its entry's task id) -----------------
    // Unfolds the first matching folded item after 0.015 s + 0.01 s per place above it.
    void openTaskItem(_taskType type, int taskId);
    // The end of that delay: unfolds the item unless it is open.
    void callItemBtnBack(TaskItem* item);
    // Unfolds the first matching item at once unless it is open.
    void openMenu(_taskType type, int taskId);
    // The first matching item shows its newly done lines.
    void refreshTaskItem(_taskType type, int taskId);
    // Folds every open item.
    void closeAllMenu();
    // Asks the home scene for the goals pop (the goals entry's tap); nothing without a home scene.
    void openTaskPop();
    // The host (not owned; may be null).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

    // ---- reading ------------------------------------------------------------------------------
    // The list last taken from the menu model (an item's refresh replaces it).
    virtual MenuTaskList getMenuVec() const { return MenuVec; }
    virtual void setMenuVec(MenuTaskList list) { MenuVec = std::move(list); }
    // The items, top to bottom.
    const std::vector<engine::RefPtr<TaskItem>>& getItems() const { return items; }

    // Places item i at y = -(the heights of the items above it).
    void update(float dt) override;

protected:
    TaskBar() = default;

private:
    // The first matching item (folded only, when `foldedOnly`), and its place; null when none.
    TaskItem* findItem(_taskType type, int taskId, bool foldedOnly, size_t* place = nullptr) const;

    std::vector<engine::RefPtr<TaskItem>> items;
    MenuTaskList MenuVec;
    HomeScene* homeScene = nullptr;
};
