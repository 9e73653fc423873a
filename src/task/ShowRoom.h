#pragma once
// The reward show: an animated window telling the player about a reward the server granted: a fixed
// heading, a title, a text and a row of reward icons with amounts, closed with one OK tap. It grants nothing:
// its owner reads `getReward` at stage 1 of the end callback and drops the amounts as collectibles.
//
//     ShowRoom* show = home->popShowRoom(title, content, "100,0,5,0");   // made, opened, on the home scene
//     show->setEndCallback([](ShowRoom* s, int stage) { ... });          // 1: OK tapped, 2: about to leave
//
// A reward text is four decimal integers joined by ",": money, premium currency, stamina and a clothing id.
// They are read by position; a missing or empty piece, or one that is no number, counts 0 and makes no item.
// States: opening (taps ignored, 1.8 s), open (waits for OK), closing (taps ignored, 0.6 s), removed.
// The show sits at (window width, 0); its pieces extend to the left. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "src/store/RewardData.h"

namespace engine {
class Label;
class Scale9Sprite;
} // namespace engine

class BaseButton;

class ShowRoom : public engine::Node {
public:
    using EndCallback = std::function<void(ShowRoom*, int)>;
    static constexpr int kHeadingText = 131;
    static constexpr int kTitleText = 132;

    static ShowRoom* create();
    bool init() override;

    // Sets the texts, builds the reward row and plays the entrance.
    void openShowRoom(const std::string& title, const std::string& content, const std::string& reward);
    void setEndCallback(EndCallback callback) { endCallback = std::move(callback); }
    // Money, premium currency and stamina of the reward text (the clothing is not recorded).
    const RewardData& getReward() const { return reward; }
    // The OK button's click: closes the show once it has opened, once.
    void okHandle(engine::Ref* sender);

    // ---- readers --------------------------------------------------------------------------------
    bool isOpened() const { return opened; }
    bool isClosing() const { return closing; }
    engine::Node* getHeadNode() const { return headNode; }
    engine::Node* getContentNode() const { return contentNode; }
    engine::Scale9Sprite* getContentBubble() const { return contentBubble; }
    engine::Label* getContentLabel() const { return contentLabel; }
    BaseButton* getOkButton() const { return okButton; }
    // The reward row (null without a reward text) and its items, in order.
    engine::Node* getRewardRow() const { return rewardRow; }

protected:
    ShowRoom() = default;

private:
    using Group = std::vector<engine::Node*>;
    void buildRewardRow(const std::string& text);
    void runOpening();
    void runClosing();
    static void fadeGroup(const Group& group, float delay, bool in);

    engine::Node* headNode = nullptr; // children, owned by the scene graph
    engine::Node* contentNode = nullptr;
    engine::Scale9Sprite* contentBubble = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* contentLabel = nullptr;
    BaseButton* okButton = nullptr;
    engine::Node* rewardRow = nullptr;
    RewardData reward;
    EndCallback endCallback;
    Group headGroup, contentGroup, buttonGroup;
    bool opened = false;
    bool closing = false;
};
