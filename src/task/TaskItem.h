#pragma once
// One folding entry of the task bar: a header picture that unfolds into a panel with the entry's title and
// one row per line (a box ticked when the line is done, the text with its done/needed count, a live
// count-down for timed lines, a call button for some).
//
//   Making     create, initView (header, background, title, arrow, touches), setTitle, setChildrenTask (rows,
//              then the stored fold state)
//   Folding    btnClick (toggle with fades; stores "open" / "close"), closeCurMenu, getIsOpen, getBarH
//   Refresh    refreshItemState (newly done lines unfold the item or fade their ticks in)
//   Texts      getMainCountTime, setMainContent, getBranchRemainingInfo, setBranchContent,
//              setContentCompleteNum
//   Timers     update (the background eases to its size every frame), updateMainCountTime,
//              updateContentTime (every 1.0 s)
//   Calls      callPhoneCallBack (the pending phone call), callPhoneMainCallBack (a main or trigger task's)
//   Touch      getCurrentRect, getBtnCallPhoneRect, onTouchBegan / onTouchMoved / onTouchEnded
//
// Coordinates are the item's own with y up; its origin is the top-left corner of the panel. The item's
// touches are claimed without swallowing, so the layers below still get them; a call button swallows the
// touches it takes.
//
// A count-down that runs out shows text 133; its action (main task 78 completes its current child while one
// is left, main task 44 nothing, any other main or trigger task places its call) fires once, from the
// one-second tick only; the phone-call entry places its call once when its hour is over, also from its tick.
// Building, folding and refreshing only format texts. A call may rebuild the whole bar: the item stays alive
// until its handler returns.
//
// The item is made and owned by the task bar (it never changes its entry, only its lines on refresh) and
// shares its entry and lines with the menu model. Engine thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/task/MenuTask.h"

namespace engine {
class Label;
class Scale9Sprite;
class Sprite;
} // namespace engine

class TaskBar;

class TaskItem : public engine::Layer {
public:
    static TaskItem* create();
    // A plain layer initialisation.
    bool init() override;
    ~TaskItem() override;

    // ---- entry (set by the task bar before initView) --------------------------------------------
    virtual _taskType getCurTaskType() const { return CurTaskType; }
    virtual void setCurTaskType(_taskType type) { CurTaskType = type; }
    virtual std::shared_ptr<MenuTask> getMenu() const { return Menu; }
    virtual void setMenu(std::shared_ptr<MenuTask> menu) { Menu = std::move(menu); }
    // A line kept for the accessor pair; the item never uses it.
    virtual std::shared_ptr<MenuItemTask> getCurItemTask() const { return CurItemTask; }
    virtual void setCurItemTask(std::shared_ptr<MenuItemTask> line) { CurItemTask = std::move(line); }
    // The owner (not owned).
    void setTaskBar(TaskBar* bar) { taskBar = bar; }

    // ---- making -------------------------------------------------------------------------------
    // Header, background (nine-slice) and arrow by kind, the title label, the touch listener on the
    // background; schedules the per-frame update.
    void initView();
    // An empty title is never shown.
    void setTitle(const std::string& title);
    // Stores the lines, builds the rows for the kind and shows the item open at once when its stored fold
    // state is "open".
    void setChildrenTask(const std::vector<std::shared_ptr<MenuItemTask>>& childTasks);

    // ---- folding ------------------------------------------------------------------------------
    // Toggles open / folded with fades and stores the new state; the sender is ignored (may be null).
    void btnClick(engine::Ref* sender);
    // Folds the item when it is open.
    void closeCurMenu();
    bool getIsOpen() const { return isOpen; }
    // The background's current height + 30, truncated.
    int getBarH() const;

    // ---- refresh ------------------------------------------------------------------------------
    // Takes a fresh list from the menu model (handed to the task bar too) and shows the newly done lines of
    // the entry of that kind and task id; an entry gone from the list leaves the item as it is.
    void refreshItemState(_taskType type, int taskId);

    // ---- texts --------------------------------------------------------------------------------
    // "(" + text 137 + the time left + ")" of a main or trigger line; text 133 once it has run out, when
    // `callAtEnd` also firing the end-of-count-down action (once per item).
    std::string getMainCountTime(int limit, bool callAtEnd);
    // Rewrites a timed main or trigger row; `callAtEnd` from the one-second tick only, which stops once the
    // count-down has run out.
    void setMainContent(engine::Node* row, const MenuItemTask& line, bool callAtEnd = false);
    // The phone call's line for a limit of `hours`; at its end, with `callAtEnd`, places the pending call
    // (once per item).
    std::string getBranchRemainingInfo(int hours, bool callAtEnd = false);
    // Rewrites the phone-call row (the empty text on other kinds).
    void setBranchContent(engine::Node* row, bool callAtEnd = false);
    // A counted row's text with the placeholder "~N" as done/needed (when both counts are above 0).
    void setContentCompleteNum(engine::Node* row, const MenuItemTask& line, int needNum);

    // ---- timers -------------------------------------------------------------------------------
    // Eases the background toward the open or folded size; the arrow follows its right edge.
    void update(float dt) override;
    // Every 1.0 s: the first timed line / the phone-call row.
    void updateMainCountTime(float dt);
    void updateContentTime(float dt);

    // ---- calls (the sender is ignored) ----------------------------------------------------------
    // Queues the pending phone call (pop request 0, kind 3).
    void callPhoneCallBack(engine::Ref* sender);
    // Main entry at child 0: the main task's call (kind 1). Trigger entry at child 0: its call (kind 2), or,
    // when its first child is of kind 7, its runner completes that child. Other kinds: nothing.
    void callPhoneMainCallBack(engine::Ref* sender);

    // ---- touch --------------------------------------------------------------------------------
    // The tap area in the background's space from its top-left corner: the header (folded) or the panel
    // (open), widened by a third of the header picture.
    engine::Rect getCurrentRect() const;
    // A call button's area in its own space from its anchor.
    engine::Rect getBtnCallPhoneRect(engine::Node* button) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // ---- reading (tests, the bar) ---------------------------------------------------------------
    const std::vector<std::shared_ptr<MenuItemTask>>& getLines() const { return lines; }
    // One row node per line, in line order (children of the item).
    const std::vector<engine::Node*>& getRows() const { return rows; }
    bool getIsAnimating() const { return isAnimating; }
    const engine::Size& getOpenSize() const { return openSize; }
    engine::Scale9Sprite* getBackground() const { return background; }
    engine::Label* getTitleLabel() const { return title; }
    engine::Sprite* getArrow() const { return arrow; }

protected:
    TaskItem() = default;

private:
    // The rows of each kind; each returns the open height.
    float buildInfoRows();
    float buildPhoneCallRows();
    float buildNormalRows();
    // A row node at x = 40 and its text label (named "content").
    engine::Node* addRow(float y);
    engine::Label* addContentLabel(engine::Node* row, const std::string& text);
    // The call button of a row (placed by the caller), with its own touch listener.
    engine::Sprite* addCallButton(engine::Node* row, bool phoneCallRow);
    // Whether a timed normal row of this entry gets a call button.
    bool timedRowHasCallButton() const;
    // The text of a normal row at build.
    std::string normalRowText(const MenuItemTask& line);
    // Shows the item open at once (stored state "open").
    void showOpen();
    // The fold state of this entry in its store, and a new one.
    std::string foldState() const;
    void storeFoldState(const std::string& state);
    // Done lines unfold a folded item, or fade their ticks in when it is open.
    void showDoneLines();
    static void fadeInTick(engine::Node* row);
    // Seconds left of a main or trigger line's count-down (0 for other kinds).
    int remainingSeconds(int limit) const;
    // The action at the end of a main or trigger count-down, once per item.
    void countDownEnded();

    _taskType CurTaskType = TaskType_Main;
    std::shared_ptr<MenuTask> Menu;
    std::shared_ptr<MenuItemTask> CurItemTask;
    TaskBar* taskBar = nullptr; // the owner

    std::vector<std::shared_ptr<MenuItemTask>> lines;
    std::vector<engine::Node*> rows; // children of the item
    bool isOpen = false;
    bool isAnimating = false;
    bool pressed = false;
    bool countDownOver = false;
    bool countDownFired = false;
    bool phoneCallFired = false;
    engine::Size openSize{280, 100};
    engine::Size foldedSize{79, 40};

    // Children of the item, made by initView.
    engine::Sprite* header = nullptr;
    engine::Label* title = nullptr;
    engine::Scale9Sprite* background = nullptr;
    engine::Sprite* arrow = nullptr;
};
