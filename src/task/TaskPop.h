#pragma once
// The goals and achievements pop: the goals tab lists the goal entries of the task menu model (main task,
// branch job, triggered tasks, dates, work) with their checklists, counters and rewards in a scroll view;
// the achievements tab lists every achievement with its level and percentage in a table, and a touched row
// slides in an info card with the rule and the rewards of the target. It only shows data: no request, no
// reward, no stored change.
//
//     TaskPop* pop = TaskPop::create();
//     pop->initData({}, outerTabCallback);   // the bottom bar removes the pop on a node named "remove"
//
// Index: set-up (create, init, initData, flowPopCallBack) · goals (createLayerCellGoals,
//        createTableViewCellGoals) · achievements (createTableViewCellAchive, tableCellTouched,
//        createAchievementsInfo) · the table's virtuals
//
// The lists are taken once at init (not refreshed while the pop is open): the goal entries are shared with
// the menu model, the achievements copied. Engine thread only.

#include <functional>
#include <memory>
#include <vector>

#include "src/home/InterflowPop.h"
#include "src/store/MainAchieveData.h"
#include "src/task/MenuTask.h"

class SceneryBtnData;

class TaskPop : public InterflowPop {
public:
    static constexpr float kPanelHeight = 350;
    static constexpr uint8_t kUnselectedOpacity = 178;

    static TaskPop* create();
    bool init() override;

    // Keeps the outer tab callback and builds the panel, which opens on the goals tab.
    void initData(const std::vector<SceneryBtnData*>& buttons, std::function<void(engine::Ref*)> callback);
    // Every tab click and the close: the outer callback first, then the goals tab rebuilds its list.
    void flowPopCallBack(engine::Ref* node);

    // ---- goals ----------------------------------------------------------------------------------
    void createLayerCellGoals();
    engine::Node* createTableViewCellGoals(ssize_t idx);

    // ---- achievements ---------------------------------------------------------------------------
    engine::Node* createTableViewCellAchive(ssize_t idx);
    engine::Node* createAchievementsInfo(const engine::Vec2& position);

    // ---- table ----------------------------------------------------------------------------------
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::Node* createTableCell(ssize_t idx) override;

    // ---- readers --------------------------------------------------------------------------------
    const MenuTaskList& getGoals() const { return goals; }
    const std::vector<MainAchieveData>& getAchievements() const { return achievements; }

protected:
    TaskPop() = default;

    // Taken at init.
    std::vector<MainAchieveData> achievements;
    MenuTaskList goals;

private:
    static int percentOf(const MainAchieveData& achievement);

    int goalOffset = 0;
    std::function<void(engine::Ref*)> outerCallback;
};
