#pragma once
// The talk bubble every dialogue is shown in: a nine-slice bubble with a name plate (name, grade badge, star or
// heart count), the current line as rich text and a fan of choice buttons that drop out of it. It starts the
// talk on the dialogue cursor, reads each line and its choices, applies a taken choice and reports to its
// owner. `DialogueTalk` (over a character) and `DialoguePhone` (a call) derive from it and run its per-frame
// `update`.
//
//   Set-up     init, initView, setTalk_id, the get/set pairs
//   Opening    openDloguePop, createContent, getBubbleTopSprite
//   Lines      setVecVaule, setContentValue, calculateBubbleSize, updateAllNodesPoints
//   Choices    createListBtn, unfoldListBtnAction, packUpListBtnAction, removeAllListBtn, btnClickHandle
//   Closing    hideContentEnd, removeMe
//   Per frame  update (the bubble grows or shrinks toward its target size)
//
// Life of a bubble: closed (its smallest size) -> opening (grows, plate and line fade in, choices drop) ->
// open (waits for a choice, or a tap on a line without choices) -> next line (choices pulled up, the text
// replaced, new choices) -> ending (fades out, shrinks) -> closed, then "remove" to the owner, which removes
// it. The owner hears, through BtnCallBack: the content node named "open" once the bubble opened; the
// touched choice button after each choice that was taken (named "end" when it ended the talk); a new node
// named "remove", tagged NodeId, when the closed bubble may go.
//
// The game state's talk-open flag: a bubble takes it when it opens a talk (and when it is set to open by
// itself) only while no talk is open, and gives it back when its talk is over or it dies; it never clears a
// flag it did not take. A talk without a first line does not open.
//
// A choice is taken only when all its costs are covered: the money, stamina and K-value it asks for, and the
// fans its punishment takes; a short one is refused through its store (its shortage notice) before anything
// is spent. The choice records of a line live as long as their buttons. Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/dialogue/DialogueTypes.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/ui/MyActionManager.h"
#include "src/util/Field.h"

namespace engine {
class CallFuncN;
class EventListenerTouchOneByOne;
class Label;
class Node;
class RichText;
class Scale9Sprite;
class Sprite;
} // namespace engine

class AutoText;
class BaseButton;
class HomeScene;

class DialoguePop : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref*)>;
    // The choices of one line, shared with the buttons that show them.
    using Choices = std::vector<std::shared_ptr<TalkButtonData>>;

    static constexpr const char* kOpenName = "open";
    static constexpr const char* kEndName = "end";
    static constexpr const char* kRemoveName = "remove";

    ~DialoguePop() override;
    // The layer, and the home scene of the trigger-task set.
    bool init() override;
    // Moves the bubble's size one step toward its target, slides the content, closes and removes.
    void update(float dt) override;

    // ---- choices ------------------------------------------------------------------------------
    // A choice button was touched (the sender): costs, fans punishment, next main task, mood, falling
    // rewards, the cursor, then the owner.
    virtual void btnClickHandle(engine::Ref* sender);

    // ---- fields ---------------------------------------------------------------------------------
    // The drop curve of each choice shown, by index.
    GROVE_FIELD(std::vector<engine::BezierConfig>, BezierConfigVec, {})
    GROVE_FIELD(engine::Size, MinSize, engine::Size(47, 60))
    GROVE_FIELD(engine::Size, MaxSize, engine::Size(455, 60))
    // The choices of the current line.
    GROVE_FIELD(Choices, TalkBtnData, {})
    GROVE_FIELD(bool, IsOpen, false)
    GROVE_FIELD(bool, TalkEnd, false)
    GROVE_FIELD(_PersonBubbleType, personType, PersonBubble_Story)
    // A size change is running.
    GROVE_FIELD(bool, IsScaleAct, false)
    GROVE_FIELD(bool, ListBtnIsOpen, false)
    GROVE_FIELD(Callback, BtnCallBack, {})
    GROVE_FIELD(_DialogueType, M_DialogueType, DialogueType_OwnTouch)
    // The owner's node id, the tag of "remove".
    GROVE_FIELD(int, NodeId, 0)
    // Opens by itself 0.5 s after `initView`.
    GROVE_FIELD(bool, IsAutoPopDialog, false)
    // The speaker: a person id, or the uid of a temporary person.
    GROVE_FIELD(int, PersonId, 0)
    GROVE_FIELD(int, CurTaskId, 0)
    GROVE_FIELD(int, StarNum, 0)
    GROVE_FIELD(int, HeartNum, 0)
    GROVE_FIELD(int, CallPhonePeopleId, 0)
    // Where alerts show and rewards fall (not owned).
    GROVE_FIELD(HomeScene*, homeScene, nullptr)

public:
    // ---- set-up ---------------------------------------------------------------------------------
    // Builds the closed bubble on `side`: the content node, the bubble, the info mark and (own touches)
    // the touch listener; a bubble that opens by itself takes the talk-open flag and opens 0.5 s later.
    void initView(_DialogueFront side);
    // The talk shown; a talk of the current main task gets the pulsing talk icon.
    void setTalk_id(int id);
    int getTalk_id() const { return Talk_id; }

    // ---- opening --------------------------------------------------------------------------------
    // Opens the bubble (starts its talk, builds the plate and the line, grows, reports "open"); an open one
    // closes. Talk id 0 only marks it open.
    void openDloguePop(float dt);
    // The plate and the first line, once per opening; the choices drop `delay` + 0.15 s later.
    void createContent(float delay);
    // The name plate with the grade badge, name and count ("null" or empty grade: the plate image only).
    engine::Sprite* getBubbleTopSprite(const std::string& grade, const std::string& name, float delay);
    // The touch rectangle in the bubble's anchor-relative space.
    engine::Rect getCurrentRect() const;

    // ---- lines ----------------------------------------------------------------------------------
    // The next line's choices: re-anchors for the height change and pulls the old choices up.
    void setVecVaule(Choices choices);
    // Shows the cursor's line in place of the last one, sizes the bubble for it and fades the info mark.
    void setContentValue();
    // The bubble's height for a line of that text box.
    void calculateBubbleSize(const engine::Rect& textBox);
    // Re-anchors the bubble so that height changes keep its top edge; at the end of a talk of another
    // height, starts the shrink back to the first line's height.
    void updateAllNodesPoints();

    // ---- choices ------------------------------------------------------------------------------
    void createListBtn(const Choices& choices);
    void unfoldListBtnAction();
    // A drop ended: the choices may be touched 0.1 s later.
    void unfoldListEndCallback(engine::Ref* sender);
    void delaySetTouchListBtn(float dt);
    // Pulls the choices up along their drop curves; then the talk ends (`DialogueStatue_End`) or the next
    // line shows.
    void packUpListBtnAction(_DialogueStatue status);
    void packUpListBtnActionEnd();
    void packUpListBtnActionEnd01();
    void removeAllListBtn();
    engine::FiniteTimeAction* createBtnDropDownAction(int index, float height, _btnFront front,
                                                      engine::CallFuncN* callback);
    engine::FiniteTimeAction* createBtnUpwardPullAction(int index, engine::CallFuncN* callback);
    void releaseBezierConfigVec();
    void payHandle(engine::Ref* sender) { (void)sender; }

    // ---- closing --------------------------------------------------------------------------------
    // The content goes and the bubble shrinks (skipped while a shrink runs; the shrink calls it).
    void hideContentEnd(engine::Ref* sender);
    // Reports "remove" to the owner and gives the talk-open flag back.
    void removeMe(float dt);
    // The line shows and the choices drop.
    void showContentEnd();

    // The grade in upper / lower case ("a" ... "sss" and back); other texts unchanged.
    static std::string gradeUpper(const std::string& grade);
    static std::string gradeLower(const std::string& grade);
    // The cursor's choices of the current line.
    static Choices cursorChoices();

    // ---- what the bubble shows (owned by the scene graph) -----------------------------------------
    engine::Node* getContentNode() const { return contentNode; }
    engine::Scale9Sprite* getBubbleSprite() const { return bubbleSprite; }
    engine::Sprite* getInfoSprite() const { return infoSprite; }
    engine::Sprite* getTopSprite() const { return topSprite; }
    engine::Sprite* getTalkIconSprite() const { return talkIconSprite; }
    engine::Label* getTalkLabel() const { return talkLabel; }
    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getValueLabel() const { return valueLabel; }
    engine::Sprite* getRankSprite() const { return rankSprite; }
    AutoText* getAutoText() const { return autoText; }
    const std::vector<BaseButton*>& getListBtnVec() const { return listBtnVec; }
    engine::Size getBubbleSize() const { return bubbleSize; }
    engine::Size getFirstLineSize() const { return contentSize; }
    _DialogueFront getDialogueFront() const { return dialogueFront; }
    bool getListBtnTouchable() const { return listBtnTouchable; }
    float getSlideOffset() const { return slideOffset; }
    // Whether this bubble holds the talk-open flag.
    bool holdsTalkOpen() const;

protected:
    DialoguePop() = default;

    // ---- for the subclasses ---------------------------------------------------------------------
    // Refuses the choice through the store of its first cost the player cannot cover (money, stamina, then
    // K-value); `nonZero` also reads negative amounts as costs (they add). True when everything is covered.
    static bool coversCosts(const TalkButtonData& choice, bool nonZero);
    // Takes the covered costs through the stores.
    static void takeCosts(const TalkButtonData& choice, bool nonZero);
    // The choice shown on `button` and kept alive with it; null when the button shows none of this bubble.
    std::shared_ptr<TalkButtonData> shownChoice(BaseButton* button) const;
    // The choice of a touched choice button (`button` set), or null while the choices may not be touched or
    // the button is disabled.
    std::shared_ptr<TalkButtonData> touchedChoice(engine::Ref* sender, BaseButton*& button) const;
    // The bubble's tail from `frame` (an empty sprite when missing): anchor (0, 1), added to the bubble.
    engine::Sprite* addCornerMark(const std::string& frame);
    // Disables every choice button.
    void disableListBtns();
    // Starts the cursor on this bubble's talk and enters its first line; false when it has none.
    bool startTalk();
    // Calls the owner's callback with `sender` (the bubble kept alive meanwhile).
    void callBack(engine::Ref* sender);
    // Takes / gives back the talk-open flag.
    bool takeTalkOpen();
    void giveTalkOpenBack();

    engine::Sprite* infoSprite = nullptr;
    engine::Scale9Sprite* bubbleSprite = nullptr;
    engine::Size bubbleSize;
    engine::Node* contentNode = nullptr;
    float scaleFrames = 15.0f;
    engine::Sprite* topSprite = nullptr;
    engine::Label* talkLabel = nullptr;
    engine::RichText* richText = nullptr;
    AutoText* autoText = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Sprite* rankBgSprite = nullptr;
    engine::Sprite* rankSprite = nullptr;
    engine::Sprite* talkIconSprite = nullptr;
    engine::Sprite* valueIcon = nullptr;
    engine::Label* valueLabel = nullptr;
    float slideOffset = 0;
    engine::Size contentSize;
    engine::Size listBtnSize;
    bool listBtnTouchable = true;
    float heightStep = 0;
    bool isShrinking = false;
    _DialogueFront dialogueFront = DialogueFront_Right;
    std::vector<BaseButton*> listBtnVec; // children of contentNode
    Choices listBtnData;                 // the records listBtnVec shows, released with the buttons
    int Talk_id = 0;

private:
    bool touchBegan(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);
    // Applies the fans punishment: false (the alert shown) when the player has too few fans.
    bool coversFans(const TalkButtonData& choice) const;
    void postPunishmentFeed(const TalkButtonData& choice) const;
    void dropRewards(const TalkButtonData& choice, BaseButton* button) const;
};
