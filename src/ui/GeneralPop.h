#pragma once
// The pop that hands a reward to the player: the level-up reward or the reward of a finished point task. A
// title, an explanatory text chosen by the kind of task, the stars earned (task rewards), a row of reward
// items and one OK button; the reward reaches the player record only on OK (experience, stamina, coins,
// premium currency, in that order), then the scenery task layer is told (or the pop removes itself), and a
// level-up to level 5 offers the second resource download.
//
//   Create   createALevelPop, createATaskPop (autoreleased; shown by the scenery task layer)
//   Layout   getTitle, getContent, getCurPointType, addTaskStarNode, addRewardNode
//   OK       btnClickHandle
//
// Engine thread only.

#include <cstdint>
#include <string>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/RewardStruct.h"
#include "src/ui/BasePop.h"

namespace engine {
class Label;
class Node;
class Ref;
class Scale9Sprite;
} // namespace engine

class SceneryTaskLayer;

class GeneralPop : public BasePop {
public:
    static constexpr float kItemSpacing = 140.0f;
    static constexpr float kStarSpacing = 40.0f;
    static constexpr int kOkTag = 1;

    static GeneralPop* createALevelPop(const RewardStruct& reward, int taskId, const engine::Size& size);
    static GeneralPop* createATaskPop(const RewardStruct& reward, int starNum, int taskId, const engine::Size& size);
    ~GeneralPop() override;

    virtual bool initLevelPop(const RewardStruct& reward, const engine::Size& size);
    virtual bool initTaskPop(const RewardStruct& reward, int starNum, const engine::Size& size);
    virtual std::string getDateName() const { return DateName; }
    virtual void setDateName(const std::string& name) { DateName = name; }
    virtual int getTaskId() const { return TaskId; }
    virtual void setTaskId(int taskId) { TaskId = taskId; }

    // The layer told on OK (not owned).
    void setSceneryTaskLayer(SceneryTaskLayer* layer) { sceneryTaskLayer = layer; }
    void setShowInfo(const std::string& title, const std::string& content);

    // Text 42 whatever the kind.
    std::string getTitle(PointerTaskType type);
    // The explanatory text of a task of kind `type` (0 to 2 are resolved first); empty for an unknown kind.
    std::string getContent(PointerTaskType type);
    // Resolves 0 (main task), 1 (trigger task) and 2 (branch job) into the specific kinds 3 and 5 to 9 and
    // sets the date name on the way; -1 when the task or its point is not there. Other kinds stay.
    PointerTaskType getCurPointType(PointerTaskType type);
    void addTaskStarNode(int starNum, const engine::Vec2& position);
    void addRewardNode(const RewardStruct& reward, const engine::Vec2& position);
    // OK: grants the reward and closes.
    void btnClickHandle(engine::Ref* button);

    const RewardStruct& getRewardData() const { return rewardData; }
    bool getIsLevelPop() const { return isLevelPop; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getContentLabel() const { return contentLabel; }
    engine::Scale9Sprite* getBgSprite() const { return bgSprite; }

protected:
    GeneralPop() = default;

private:
    // The window common to both layouts: frame, icon, title, text and OK button.
    void initWindow(const engine::Size& size, const char* icon, const std::string& title, const std::string& content);

    engine::Node* rootNode = nullptr;
    engine::Scale9Sprite* bgSprite = nullptr;
    engine::Size bgSize;
    engine::Label* titleLabel = nullptr;
    engine::Label* contentLabel = nullptr;
    RewardStruct rewardData;
    bool isLevelPop = false;
    std::string DateName;
    int32_t TaskId = 0;
    SceneryTaskLayer* sceneryTaskLayer = nullptr;
};
