#pragma once
// The incoming phone call: a bar that slides in from the right edge with the caller's name and head beside
// a phone icon, rings (five cycles, then it answers itself), raises the phone dialogue on the call's talk,
// applies the result code of every choice taken in it, slides back out when the talk ends and then hands
// its creator a node named "remove" tagged with the talk id (or removes itself without a creator callback).
//
//   Set-up     create, the id setters, setHomeScene, setSceneTaskLayer, setPopEntry, initData (initView)
//   Ringing    moveEnd, phoneSkakeCallBack, touchPhone, showPhone
//   Choices    dialogBtnClickCallback, initBranchData, getFansRuleId
//
// A call without a talk ends at once (logged, slid out, "remove"). At the end the bar takes off the
// pop-up queue only the entry it rang for, and only while that entry is still queued. The bar claims every
// touch that reaches it. Engine thread only.

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Layer.h"
#include "src/app/PopData.h"
#include "src/util/Field.h"

namespace engine {
class Event;
class Label;
class Scale9Sprite;
class Sprite;
class Touch;
} // namespace engine

class DialoguePhone;
class HomeScene;
class SceneryTaskLayer;
class TalkButtonData;

class IncomingTelegramBar : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref*)>;
    static constexpr const char* kRemoveName = "remove";
    static constexpr int kSuffixText = 96;
    static constexpr int kFixedCallerText = 97;
    static constexpr int kBranchNameText = 98;

    static IncomingTelegramBar* create();
    ~IncomingTelegramBar() override;
    bool init() override;

    GROVE_FIELD(bool, IsOpen, false)
    GROVE_FIELD(Callback, BtnCallBack, {})
    GROVE_FIELD(int, Talk_id, 0)
    GROVE_FIELD(int, PersonId, 0)
    GROVE_FIELD(int, CurTaskId, 0)

public:
    // Keeps the end-of-call callback and builds the bar, which starts sliding in.
    void initData(Callback callback);
    void initView();
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    void setSceneTaskLayer(SceneryTaskLayer* layer) { sceneTaskLayer = layer; }
    // The pop-up queue entry this call was rung for; none for a call-back rung at scenery set-up.
    void setPopEntry(const PopData& entry) { popEntry = entry; }

    // The end of every slide: ring after the slide-in (unless a tap answered already), the end-of-call notice
    // after the slide-out.
    void moveEnd();
    // After each ring cycle: an answered call stops ringing.
    void phoneSkakeCallBack();
    // Answers: the phone dialogue rises and opens (once).
    void touchPhone();
    void showPhone();
    // After every choice the phone dialogue applied: the choice's result code.
    void dialogBtnClickCallback(engine::Ref* sender);
    // Writes the "BR" record of a taken branch job.
    void initBranchData(TalkButtonData* choice);
    // The id of the first grading rule with that time and grade, as text; "" when none.
    std::string getFansRuleId(int time, int grade) const;
    // The caption: the caller's name (text 97 for callers 5 and 40, a pending call-back's stored name for
    // its own caller), then text 96.
    std::string captionText() const;
    // The head picture's frame for the caller.
    std::string headFrame() const;
    // The phone icon's touch area in its anchor-relative space.
    engine::Rect getCurrentRect() const;
    void runMyAction() {}

    // ---- read-outs --------------------------------------------------------------------------------
    engine::Label* getCaption() const { return caption; }
    engine::Sprite* getPhoneIcon() const { return phoneIcon; }
    engine::Sprite* getHead() const { return head; }
    engine::Node* getContainer() const { return container; }
    DialoguePhone* getPhone() const { return phone; }

protected:
    IncomingTelegramBar() = default;

private:
    // Takes the phone dialogue away and slides out.
    void endCall();
    void applyCode(int code, TalkButtonData* choice);
    void takeOwnPopEntry();

    engine::Node* container = nullptr; // children of the scene graph
    engine::Scale9Sprite* background = nullptr;
    engine::Label* caption = nullptr;
    engine::Sprite* phoneIcon = nullptr;
    engine::Sprite* head = nullptr;
    DialoguePhone* phone = nullptr;
    HomeScene* homeScene = nullptr;
    SceneryTaskLayer* sceneTaskLayer = nullptr;
    std::optional<PopData> popEntry;
    bool pressed = false;
    bool ending = false;
};
