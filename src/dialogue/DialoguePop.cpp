/*
 * Drives a talk bubble from opening to removal. Opening claims a game-wide talk-open flag, moves
 * the shared talk cursor to the first line and builds plate, text and choice buttons; taking a
 * choice or tapping a plain line moves the cursor again and swaps the line in place. Methods set
 * targets such as the open state, the maximum size and the slide, and update walks the sprite
 * toward them frame by frame. The owner hears of opening, choices and removal through one callback
 * and can tell them apart by the sender's name.
 */
#include "src/dialogue/DialoguePop.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/text/RichText.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/TalkDB.h"
#include "src/home/HomeScene.h"
#include "src/store/BranchData.h"
#include "src/store/DateAndWorkMaster.h"
#include "src/store/FeedDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PeopleDB.h"
#include "src/store/TextDB.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/AutoText.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "DialoguePop";
constexpr float kBtnMoveTime = 0.2f;
constexpr int kFeedPlaceId = 1001;

// The bubble whose talk holds the game state's talk-open flag; null when none does.
DialoguePop* g_talkOpenHolder = nullptr;

void fadeInAfter(Node* node, float delay, float duration) {
    // Plate parts are optional, so callers pass their pointers without testing them. The opacity
    // is cleared at once because the node would otherwise show during the delay.
    if (!node)
        return;
    node->setOpacity(0);
    node->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeIn::create(duration)));
}

void fadeOut(Node* node) {
    if (node)
        node->runAction(engine::FadeOut::create(0.2f));
}

// Moves `value` one step toward `target`; true once it is there (it snaps when within one step).
bool stepToward(float& value, float target, float step) {
    // With value 100, target 130 and step 20, the first call gives 120 and false, the second 130
    // and true. A step of zero, as when the minimum and maximum are equal, lands on the target at
    // once, so the animation cannot hang.
    const float gap = target - value;
    if (step <= 0 || std::fabs(gap) <= step) {
        value = target;
        return true;
    }
    value += gap > 0 ? step : -step;
    return false;
}

// The balance a cost is taken from and the store operation that takes it.
struct Cost {
    // Signed: above zero is a price, below zero a gain for the player.
    int amount;
    int balance;
    bool (UserDB::*take)(int);
};

// Pairs each amount with the balance read at this moment. The order matters on a shortage:
// coversCosts stops at the first one, so missing money is reported before missing stamina or
// K-value.
std::vector<Cost> costsOf(const TalkButtonData& choice) {
    const UserData* user = UserDB::getInstance()->getUserData();
    return {{choice.getmoney(), user->getmoney(), &UserDB::delMoney},
            {choice.getstamina(), user->getstamina(), &UserDB::delStamina},
            {choice.getkValue(), user->getkValue(), &UserDB::delKValue}};
}

// With nonZero set, gains pass through the store's take operation as negative amounts. Without it
// they are skipped here, and dropRewards hands them out instead.
bool isCost(int amount, bool nonZero) {
    return nonZero ? amount != 0 : amount > 0;
}

// The duration text of a choice's time in seconds: minutes below an hour, else hours and remaining minutes.
std::string durationText(int seconds) {
    TextDB* texts = TextDB::getInstance();
    // Remainders are dropped: 5400 seconds gives 1 hour and 30 minutes, 7200 shows the hours
    // alone, and 59 shows 0 minutes.
    if (seconds < 3600)
        return std::to_string(seconds / 60) + texts->getStringById(135);
    std::string text = std::to_string(seconds / 3600) + texts->getStringById(134);
    const int minutes = (seconds % 3600) / 60;
    if (minutes > 0)
        text += std::to_string(minutes) + texts->getStringById(135);
    return text;
}

// The magnitude of a negative reward, held inside the int range.
int rewardOf(int amount) {
    // Negating INT_MIN would overflow an int, so that one value becomes INT_MAX; -50 simply gives
    // 50.
    return amount == INT_MIN ? INT_MAX : -amount;
}

} // namespace

DialoguePop::~DialoguePop() {
    // A bubble destroyed in the middle of a talk would otherwise leave the flag set, with a holder
    // pointer to a dead object, and other bubbles would be refused.
    giveTalkOpenBack();
    // The records go with this bubble; a button someone still holds must not read them afterwards.
    for (BaseButton* button : listBtnVec)
        button->setTalkBtnData(nullptr);
}

bool DialoguePop::init() {
    if (!engine::Layer::init())
        return false;
    // Read once at start-up and possibly null, so the methods that use the scene test it first.
    sethomeScene(TriggerTaskVecManager::getInstance()->getHomeScene());
    return true;
}

// ---- talk-open flag ----------------------------------------------------------------------------------

bool DialoguePop::holdsTalkOpen() const {
    return g_talkOpenHolder == this;
}

// Claims the game-wide flag for this bubble. It succeeds again for a bubble that already holds it,
// and fails when the flag was set by another bubble or by other code, which leaves no holder
// recorded here.
bool DialoguePop::takeTalkOpen() {
    GameManager* game = GameManager::getInstance();
    if (g_talkOpenHolder != this) {
        if (game->getTalkOpen())
            return false;
        g_talkOpenHolder = this;
    }
    game->setTalkOpen(true);
    return true;
}

// Does nothing for a bubble that is not the holder, so closing or destroying a waiting bubble
// cannot end the talk of another one. It may therefore be called on every closing path, even
// twice.
void DialoguePop::giveTalkOpenBack() {
    if (g_talkOpenHolder != this)
        return;
    g_talkOpenHolder = nullptr;
    if (GameManager* game = GameManager::getExisting())
        game->setTalkOpen(false);
}

// ---- set-up ------------------------------------------------------------------------------------------

void DialoguePop::initView(_DialogueFront side) {
    dialogueFront = side;
    // Parent of the bubble, the plate, the text and the buttons, so that update can slide them
    // together by moving one node.
    contentNode = Node::create();
    addChild(contentNode);

    bubbleSprite = engine::Scale9Sprite::createWithSpriteFrameName("bubble_small.png", Rect(29, 29, 1, 1));
    if (!bubbleSprite) {
        ENGINE_LOGW(kTag, "no frame bubble_small.png; the bubble has no picture");
        // An empty sprite stands in for the missing picture, so the code below can go on using
        // bubbleSprite without a test.
        bubbleSprite = engine::Scale9Sprite::create();
    }
    // The anchor is the corner that stays put while the size changes: a right-side bubble grows
    // right and up from the origin, a left-side one left and up.
    bubbleSprite->setAnchorPoint(side == DialogueFront_Right ? Vec2(0, 0) : Vec2(1, 0));
    bubbleSize = bubbleSprite->getContentSize();
    // The picture's own size is the closed size, the one update shrinks back to.
    setMinSize(bubbleSize);
    contentNode->addChild(bubbleSprite);

    infoSprite = frameSprite("ico_info.png");
    const Size mark = infoSprite->getContentSize();
    // Starts transparent; it is faded in when a line has no choices and a tap reads on.
    infoSprite->setOpacity(0);
    infoSprite->setPosition(bubbleSize.width - mark.width / 2 - 10, mark.height / 2 + 10);
    bubbleSprite->addChild(infoSprite, 11);

    // Other dialogue types get no listener here. The priority is tied to bubbleSprite, so this has
    // to follow the sprite's creation.
    if (getM_DialogueType() == DialogueType_OwnTouch) {
        engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return touchBegan(touch); };
        listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { touchEnded(touch); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                      bubbleSprite);
    }

    // The flag is claimed now, half a second before the opening, so no other bubble can start a
    // talk in between. openDloguePop then finds this bubble to be the holder and carries on.
    if (getIsAutoPopDialog()) {
        // It opens by itself only while no other talk is open; otherwise it waits for a tap.
        if (takeTalkOpen())
            scheduleOnce([this](float dt) { openDloguePop(dt); }, 0.5f, "openDloguePop");
        else
            ENGINE_LOGI(kTag, "a talk is open; talk %d waits for a tap", Talk_id);
    }
}

engine::Sprite* DialoguePop::addCornerMark(const std::string& frame) {
    engine::Sprite* mark = frameSprite(frame);
    // Anchored at its top-left corner, so the mark hangs below the position the caller gives it.
    mark->setAnchorPoint(Vec2(0, 1));
    mark->setLocalZOrder(1);
    // Before initView there is no bubble, and the mark is returned without a parent.
    if (bubbleSprite)
        bubbleSprite->addChild(mark, 10);
    return mark;
}

// Stores the id in any case, but adds the pulsing icon just for a main-task talk and once initView
// has made contentNode. An id set before initView therefore brings no icon.
void DialoguePop::setTalk_id(int id) {
    Talk_id = id;
    if (id <= 0 || !contentNode)
        return;
    const std::vector<int> mainTalks = MainTaskManagement::getInstance()->mainTalkId();
    if (std::find(mainTalks.begin(), mainTalks.end(), id) == mainTalks.end())
        return;
    // A second main talk id would otherwise stack a new icon on the old one.
    if (talkIconSprite)
        talkIconSprite->removeFromParent();
    talkIconSprite = frameSprite("talk_icon.png");
    const float height = talkIconSprite->getContentSize().height;
    talkIconSprite->setPosition(10 - height / 2, height / 2);
    contentNode->addChild(talkIconSprite);
    talkIconSprite->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(0.7f, 1.1f), engine::ScaleTo::create(0.85f, 1.0f))));
}

// ---- opening -----------------------------------------------------------------------------------------

bool DialoguePop::startTalk() {
    TalkDB* cursor = TalkDB::getInstance();
    // Two moves open a talk: the first goes to the talk itself, the second to its first line. If
    // the text is empty after both, the cursor is ended again so that it does not rest on a talk
    // that no bubble shows.
    cursor->gotoTalk(Talk_id, false);
    cursor->gotoTalk(0, false);
    if (!cursor->getCurTalk().empty())
        return true;
    ENGINE_LOGW(kTag, "talk %d has no first line; the bubble stays closed", Talk_id);
    cursor->endTalk();
    return false;
}

void DialoguePop::openDloguePop(float dt) {
    (void)dt;
    // The owner's callback below may remove this bubble, yet setIsOpen still has to run on it
    // afterwards.
    engine::RefPtr<DialoguePop> keep(this);
    // Acts as a toggle: an open bubble gets the closed state as its target and gives up the flag,
    // and update does the shrinking.
    if (getIsOpen()) {
        bubbleSize = getMinSize();
        setIsOpen(false);
        giveTalkOpenBack();
        return;
    }
    if (!takeTalkOpen()) {
        ENGINE_LOGI(kTag, "a talk is open; talk %d stays closed", Talk_id);
        return;
    }
    // With talk id 0 the cursor is left untouched and no content is built; the bubble merely
    // changes to its open state.
    if (Talk_id != 0) {
        TalkDB* cursor = TalkDB::getInstance();
        cursor->endTalk();
        cursor->setCurTaskId(getCurTaskId());
        cursor->setCurPeopleId(getPersonId());
        // The flag goes back on failure, since a talk that did not open must not hold up the
        // others.
        if (!startTalk()) {
            giveTalkOpenBack();
            return;
        }
    }
    if (talkIconSprite) {
        talkIconSprite->stopAllActions();
        talkIconSprite->removeFromParent();
        talkIconSprite = nullptr;
    }
    if (Talk_id != 0) {
        // The choices are stored before the delayed showContentEnd asks for them, and bubbleSize
        // is read after createContent, which works out the maximum height from the text.
        setTalkBtnData(cursorChoices());
        createContent(scaleFrames / 100);
        bubbleSize = getMaxSize();
        // The name tells the owner which event this is. getIsOpen still answers false while the
        // callback runs.
        contentNode->setName(kOpenName);
        callBack(contentNode);
    }
    setIsOpen(true);
}

void DialoguePop::createContent(float delay) {
    // A plate that is already there means the content is built. hideContentEnd clears the pointer,
    // which lets the next opening build it again.
    if (topSprite || !contentNode)
        return;
    std::string name;
    std::string grade;
    const int person = getPersonId();
    PeopleDB* people = PeopleDB::getInstance();
    // Story people take their name from the people table and a fixed grade. Others are looked up
    // as players first; when no name is found, ids 1 to 999 fall back to the people table, so
    // person 42 with level b is shown with grade B.
    if (getpersonType() == PersonBubble_Story && person > 0) {
        name = people->getName(person);
        grade = "E";
    } else {
        if (const protodata::PlayerDataPro* record = TemporaryTaskManager::getInstance()->getPlayerDataByUid(person)) {
            grade = TopStarsDB::getInstance()->getFansLv(record->fans());
            name = record->playname();
        } else {
            ENGINE_LOGW(kTag, "DialoguePop::createContent not find visitPeople");
        }
        if (name.empty() && person > 0 && person < 1000) {
            name = people->getName(person);
            grade = gradeUpper(people->getPeopleLevel(person));
        }
    }
    topSprite = getBubbleTopSprite(grade, name, delay);
    contentNode->addChild(topSprite);
    const float plateHeight = topSprite->getContentSize().height;

    const std::string text = "   " + TalkDB::getInstance()->getCurTalk();
    // This label stays transparent and serves to measure the wrapped text, while AutoText draws
    // it. The zero height lets the label grow with its lines; a maximum width of 400 and a plate
    // height of 60 leave 320 for wrapping.
    talkLabel = engine::Label::createWithTTF(text, gameFontFile(), 21, Size(getMaxSize().width - plateHeight - 20, 0),
                                             engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    talkLabel->setColor(engine::Color3B(10, 10, 10));
    talkLabel->setOpacity(0);
    talkLabel->setAnchorPoint(Vec2(1, 1));
    contentNode->addChild(talkLabel);
    autoText = AutoText::create(text, "|");
    autoText->setNormalTextFontSize(20);
    autoText->setRichSize(talkLabel->getContentSize());
    autoText->setAnchorPoint(Vec2(1, 1));
    contentNode->addChild(autoText, 10);
    richText = autoText->getRichText();
    // Hidden until showContentEnd, so the text does not appear before the plate has faded in.
    richText->setVisible(false);

    // Must come before the positions below, because on the first line it also fills contentSize.
    calculateBubbleSize(talkLabel->getBoundingBox());

    const float w = contentSize.width;
    const float h = contentSize.height;
    const bool left = dialogueFront == DialogueFront_Left;
    // A left-side bubble lies at negative x, a right-side one at positive x. With a height of 200
    // and a plate of 40, the plate's centre is at y 180 and the text starts at y 140, which leaves
    // half a plate height free beneath a text 120 high.
    topSprite->setPosition(left ? -w / 2 : w / 2, h - plateHeight / 2);
    const Vec2 textTopRight(left ? -30 : w - 30, h - 1.5f * plateHeight);
    talkLabel->setPosition(textTopRight);
    autoText->setPosition(textTopRight);

    fadeInAfter(topSprite, delay, 0.15f);
    fadeInAfter(richText, delay, 0.15f);
    // Timed to the end of the plate's fade; the choice buttons appear from there.
    scheduleOnce([this](float) { showContentEnd(); }, delay + 0.15f, "showContentEnd");
}

engine::Sprite* DialoguePop::getBubbleTopSprite(const std::string& grade, const std::string& name, float delay) {
    // The literal text null counts as no grade. Grade SS is lowered to ss, which selects
    // bubble_top_ss.png and rank_ss.png.
    const bool hasGrade = !grade.empty() && grade != "null";
    const std::string lower = gradeLower(grade);
    engine::Sprite* plate = nullptr;
    if (hasGrade)
        plate = engine::Sprite::createWithSpriteFrameName("bubble_top_" + lower + ".png");
    if (!plate)
        plate = frameSprite("bubble_top.png");
    // Without a grade the plate stays bare: no badge, name or counter is made, and their pointers
    // keep their null values for the fades to skip.
    if (!hasGrade)
        return plate;

    const Size size = plate->getContentSize();
    rankBgSprite = frameSprite("xinxin_bg.png");
    const Size badge = rankBgSprite->getContentSize();
    rankBgSprite->setPosition(size.width - badge.width / 2, size.height - 10);
    plate->addChild(rankBgSprite);
    // A grade without its badge frame shows the badge background alone.
    rankSprite = engine::Sprite::createWithSpriteFrameName("rank_" + lower + ".png");
    if (rankSprite) {
        rankSprite->setPosition(badge.width / 2, badge.height / 2);
        rankBgSprite->addChild(rankSprite);
    } else {
        ENGINE_LOGW(kTag, "no badge frame rank_%s.png", lower.c_str());
    }

    nameLabel = engine::Label::createWithTTF(name, gameFontFile(), 22, Size::ZERO, engine::TextHAlignment::CENTER);
    nameLabel->setAnchorPoint(Vec2(0, 0.5f));
    nameLabel->setPosition(25, size.height / 2);
    plate->addChild(nameLabel);

    std::string count;
    std::string icon;
    UserDB* user = UserDB::getInstance();
    // A heart requirement hides a star requirement when both are set. With 3 hearts held and 5
    // needed, the N in the text becomes 3/5.
    if (getHeartNum() >= 1) {
        count = Tools::replaceStr(TextDB::getInstance()->getStringById(76), "N",
                                  std::to_string(user->getHeart()) + "/" + std::to_string(getHeartNum()));
        icon = "heart_05.png";
    } else if (getStarNum() >= 1) {
        count = Tools::replaceStr(TextDB::getInstance()->getStringById(75), "N",
                                  std::to_string(user->getStar()) + "/" + std::to_string(getStarNum()));
        icon = "star_05.png";
    }
    if (!icon.empty()) {
        valueLabel = engine::Label::createWithTTF(count, gameFontFile(), 22);
        valueLabel->setAnchorPoint(Vec2(0, 0.5f));
        // The name starts at 25, so an offset of 30 leaves a gap of 5 after it; the icon follows
        // directly behind the counter.
        valueLabel->setPosition(nameLabel->getContentSize().width + 30, size.height / 2);
        plate->addChild(valueLabel);
        valueIcon = frameSprite(icon);
        valueIcon->setAnchorPoint(Vec2(0, 0.5f));
        valueIcon->setPosition(valueLabel->getPositionX() + valueLabel->getContentSize().width, size.height / 2);
        plate->addChild(valueIcon);
    }

    fadeInAfter(rankBgSprite, delay, 0.2f);
    fadeInAfter(rankSprite, delay, 0.2f);
    fadeInAfter(nameLabel, delay, 0.15f);
    fadeInAfter(valueLabel, delay, 0.15f);
    fadeInAfter(valueIcon, delay, 0.15f);
    return plate;
}

// Gives the bubble's rectangle relative to its current anchor, the origin that
// convertTouchToNodeSpaceAR uses. A left-side bubble of 400 by 200 covers x -400 to 0 and y 0 to
// 200 in its normal state, but x 0 to 400 and y -200 to 0 once it is pinned by its top-left
// corner. It uses the target size in bubbleSize, not the size the animation has reached.
Rect DialoguePop::getCurrentRect() const {
    const float w = bubbleSize.width;
    const float h = bubbleSize.height;
    const bool anchoredLeft = bubbleSprite && bubbleSprite->getAnchorPoint().x == 0;
    if (dialogueFront == DialogueFront_Right)
        return anchoredLeft ? Rect(0, 0, w, h) : Rect(-w, -h, w, h);
    return anchoredLeft ? Rect(0, -h, w, h) : Rect(-w, 0, w, h);
}

void DialoguePop::showContentEnd() {
    // Null if the content was taken down before this delayed call ran.
    if (richText)
        richText->setVisible(true);
    createListBtn(getTalkBtnData());
}

// ---- lines -------------------------------------------------------------------------------------------

DialoguePop::Choices DialoguePop::cursorChoices() {
    // Moves the line's records out of their unique pointers into shared ones, so that a tapped
    // record can outlive the list of buttons that showed it.
    Choices choices;
    for (std::unique_ptr<TalkButtonData>& choice : TalkDB::getInstance()->getCurButton())
        choices.push_back(std::move(choice));
    return choices;
}

void DialoguePop::setVecVaule(Choices choices) {
    // Later lines grow or shrink downwards: the first change of line pins the bubble by its top
    // edge, so plate and text stay where they are. On further lines the anchor already matches and
    // nothing is switched.
    if (bubbleSprite) {
        const float anchorX = bubbleSprite->getAnchorPoint().x;
        const bool left = dialogueFront == DialogueFront_Left;
        if ((left && anchorX != 0) || (!left && anchorX == 0))
            updateAllNodesPoints();
    }
    // Stored before the folding starts, because the step that runs after it reads the choices back
    // from here.
    setTalkBtnData(std::move(choices));
    packUpListBtnAction(DialogueStatue_Next);
}

void DialoguePop::setContentValue() {
    if (!talkLabel || !autoText)
        return;
    const std::string text = "   " + TalkDB::getInstance()->getCurTalk();
    talkLabel->setOpacity(0);
    talkLabel->setString(text);
    autoText->setText(text);
    // Measured after setString, as this box decides both the AutoText size and the new bubble
    // height.
    const Rect box = talkLabel->getBoundingBox();
    autoText->setRichSize(Size(box.size.width - 20, box.size.height));
    autoText->setAnchorPoint(Vec2(1, 1));
    const float plateHeight = topSprite ? topSprite->getContentSize().height : 0;
    // contentSize still holds the size of the first line, so the text keeps its top edge however
    // tall the new line is.
    autoText->setPosition(dialogueFront == DialogueFront_Left ? -30 : contentSize.width - 30,
                          contentSize.height - 1.5f * plateHeight);
    // Fetched again after setText, so the fade runs on the text that is now shown.
    richText = autoText->getRichText();
    richText->setOpacity(0);
    richText->runAction(engine::FadeIn::create(0.2f));
    calculateBubbleSize(box);
    if (infoSprite) {
        if (getTalkBtnData().empty())
            infoSprite->runAction(engine::FadeTo::create(0.2f, 255));
        else
            infoSprite->runAction(engine::FadeOut::create(0.2f));
    }
}

void DialoguePop::calculateBubbleSize(const Rect& textBox) {
    const float plateHeight = topSprite ? topSprite->getContentSize().height : 0;
    // Two plate heights cover the plate and the margins around the text: a plate of 40 and a text
    // of 120 give 200.
    const float height = 2 * plateHeight + textBox.size.height;
    Size max = getMaxSize();
    // Spreads the change of height over scaleFrames frames. Going from 200 to 260 in 10 frames
    // would be 6 a frame.
    heightStep = std::fabs(max.height - height) / scaleFrames;
    max.height = height;
    setMaxSize(max);
    bubbleSize = max;
    // Taken from the first line after an opening and kept until hideContentEnd clears it; later
    // lines are placed against it.
    if (contentSize.width == 0)
        contentSize = max;
    if (!getIsOpen() && contentNode) {
        // While opening, the free space above the bubble is checked. In a window 640 high, with
        // the node at y 500 and a bubble of 100, 40 is left, so the content is to slide down by 20
        // to keep 60 free.
        const float room = engine::Director::getInstance()->getWinSize().height -
                           contentNode->convertToWorldSpace(Vec2::ZERO).y - max.height;
        if (room < 60)
            slideOffset = static_cast<float>(static_cast<int>(60 - room));
    }
}

// Switches the bubble between its normal anchor on the bottom edge and the one on the top edge
// used while lines change. Anchor and position change together so that the picture does not jump:
// for 400 by 200, the anchor (0, 1) at (-400, 200) covers the same area as (1, 0) at the origin.
void DialoguePop::updateAllNodesPoints() {
    if (!bubbleSprite)
        return;
    const float w = contentSize.width;
    const float h = contentSize.height;
    const bool anchoredLeft = bubbleSprite->getAnchorPoint().x == 0;
    auto place = [this](const Vec2& anchor, const Vec2& position) {
        bubbleSprite->setAnchorPoint(anchor);
        bubbleSprite->setPosition(position);
    };
    auto shrinkOrPlace = [&](const Vec2& anchor) {
        Size max = getMaxSize();
        // The bottom anchor fits again only when the current line is as tall as the first one.
        // Otherwise the height is animated back first, and update switches the anchor when it gets
        // there.
        if (h == max.height) {
            place(anchor, Vec2::ZERO);
            return;
        }
        // Also makes hideContentEnd return early, so the content is kept until the shrinking is
        // over.
        isShrinking = true;
        heightStep = std::fabs(max.height - h) / scaleFrames;
        max.height = h;
        setMaxSize(max);
    };
    if (dialogueFront == DialogueFront_Left) {
        if (anchoredLeft)
            shrinkOrPlace(Vec2(1, 0));
        else
            place(Vec2(0, 1), Vec2(-w, h));
    } else {
        if (anchoredLeft)
            place(Vec2(1, 1), Vec2(w, h));
        else
            shrinkOrPlace(Vec2(0, 0));
    }
}

// ---- choices -----------------------------------------------------------------------------------------

void DialoguePop::createListBtn(const Choices& choices) {
    // Locked until the buttons have dropped into place; delaySetTouchListBtn opens them for taps.
    listBtnTouchable = false;
    setLocalZOrder(6);
    // Curves are stored by button index, so those of the previous line have to go before new ones
    // are added.
    releaseBezierConfigVec();
    if (!contentNode)
        return;
    const Size max = getMaxSize();
    const float x = dialogueFront == DialogueFront_Left ? max.width / -2 : max.width / 2;
    for (size_t i = 0; i < choices.size(); ++i) {
        const std::shared_ptr<TalkButtonData>& choice = choices[i];
        std::string back = "list_btn_back_01.png";
        std::string icon;
        std::string value;
        // The tail has room for a single value, and this order decides which: a choice costing 100
        // money and 5 stamina shows 100, though both are taken. Rent replaces money when both are
        // set.
        if (choice->getmoney() > 0 || choice->getRentMoney() > 0) {
            back = "list_btn_back_03.png";
            icon = "ico_money.png";
            value = std::to_string(choice->getRentMoney() > 0 ? choice->getRentMoney() : choice->getmoney());
        } else if (choice->getkValue() > 0) {
            back = "list_btn_back_04.png";
            icon = "ico_kv.png";
            value = std::to_string(choice->getkValue());
        } else if (choice->getPunishmentFansNum() > 0) {
            back = "list_btn_back_06.png";
            icon = "ico_star_pro01.png";
            value = std::to_string(choice->getPunishmentFansNum());
        } else if (choice->getTime() != 0) {
            back = "list_btn_back_04.png";
            icon = "ico_time.png";
            value = durationText(choice->getTime());
        } else if (choice->getstamina() > 0) {
            back = "list_btn_back_03.png";
            icon = "ico_stamina.png";
            value = std::to_string(choice->getstamina());
        }
        BaseButton* button = BaseButton::createScale9Button("list_btn_front_01.png", back, Size(210, 50), Size(415, 65),
                                                            ButtonType_Scale, nullptr);
        // The tag is the choice's index, which gotoTalk receives when the button is tapped.
        button->setTag(static_cast<int>(i));
        // A plain pointer into the record; listBtnData below keeps that record alive while the
        // button is shown.
        button->setTalkBtnData(choice.get());
        listBtnSize = button->getBtnSize();
        button->setFrontPoint(Vec2::ZERO);
        button->setCallback([this](engine::Ref* sender) { btnClickHandle(sender); });
        button->setContent(choice->getcontent());
        if (!icon.empty() && !value.empty())
            button->setTailImgAndValue(icon, value, 0.8f);
        // The second term is how far the bubble's bottom edge has moved below the origin. For a
        // first line of 200 and a current one of 260, a button 60 high sits at 30 - 60 = -30.
        button->setPosition(x, listBtnSize.height / 2 - (max.height - contentSize.height));
        // Drawn behind the bubble, so the buttons seem to slide out from under it.
        contentNode->addChild(button, -1);
        // Both lists grow together and keep the same order, which shownChoice relies on.
        listBtnVec.push_back(button);
        listBtnData.push_back(choice);
        if (i == 0)
            GuideManager::getInstance()->setReferNode_TalkBtn(button);
    }
    unfoldListBtnAction();
}

void DialoguePop::unfoldListBtnAction() {
    const _btnFront front = dialogueFront == DialogueFront_Left ? BtnFront_Right : BtnFront_Left;
    // Going in index order makes the curves line up with the buttons, so each one can later return
    // along its own path.
    for (size_t i = 0; i < listBtnVec.size(); ++i) {
        engine::CallFuncN* done = engine::CallFuncN::create([this](Node* button) { unfoldListEndCallback(button); });
        listBtnVec[i]->runAction(createBtnDropDownAction(static_cast<int>(i), listBtnSize.height, front, done));
    }
}

void DialoguePop::unfoldListEndCallback(engine::Ref* sender) {
    (void)sender;
    // Taps are accepted a tenth of a second after the drop ends.
    scheduleOnce([this](float dt) { delaySetTouchListBtn(dt); }, 0.1f, "delaySetTouchListBtn");
}

void DialoguePop::delaySetTouchListBtn(float dt) {
    (void)dt;
    listBtnTouchable = true;
}

// Builds a button's drop and keeps its curve, because createBtnUpwardPullAction plays the same
// curve in reverse to fold the button away.
engine::FiniteTimeAction* DialoguePop::createBtnDropDownAction(int index, float height, _btnFront front,
                                                               engine::CallFuncN* callback) {
    const engine::BezierConfig curve = MyActionManager::dropDownCurve(index, height, front);
    std::vector<engine::BezierConfig> curves = getBezierConfigVec();
    curves.push_back(curve);
    setBezierConfigVec(std::move(curves));
    return engine::Sequence::create(engine::BezierBy::create(kBtnMoveTime, curve), callback);
}

engine::FiniteTimeAction* DialoguePop::createBtnUpwardPullAction(int index, engine::CallFuncN* callback) {
    const std::vector<engine::BezierConfig> curves = getBezierConfigVec();
    // A button without a stored curve is hidden at once, but the callback still runs, so the
    // change of line goes on.
    if (index < 0 || static_cast<size_t>(index) >= curves.size())
        return engine::Sequence::create(engine::Hide::create(), callback);
    engine::BezierBy* drop = engine::BezierBy::create(kBtnMoveTime, curves[static_cast<size_t>(index)]);
    return engine::Sequence::create(drop->reverse(), engine::Hide::create(), callback);
}

void DialoguePop::releaseBezierConfigVec() {
    setBezierConfigVec({});
}

void DialoguePop::packUpListBtnAction(_DialogueStatue status) {
    // With no buttons to fold, as after a line without choices, the step that normally follows the
    // animation runs right away.
    if (getBezierConfigVec().empty() || listBtnVec.empty()) {
        if (status == DialogueStatue_End) {
            packUpListBtnActionEnd();
        } else {
            removeAllListBtn();
            setContentValue();
            createListBtn(getTalkBtnData());
        }
        return;
    }
    for (size_t i = 0; i < listBtnVec.size(); ++i) {
        engine::CallFuncN* done = nullptr;
        // The moves start together and last equally long, so one callback, on the last button, is
        // enough. Giving it to each button would swap the line several times.
        if (i + 1 == listBtnVec.size()) {
            done = engine::CallFuncN::create([this, status](Node*) {
                if (status == DialogueStatue_End)
                    packUpListBtnActionEnd();
                else
                    packUpListBtnActionEnd01();
            });
        }
        // A drop that is still running would fight with the upward move.
        listBtnVec[i]->stopAllActions();
        listBtnVec[i]->runAction(createBtnUpwardPullAction(static_cast<int>(i), done));
    }
}

void DialoguePop::packUpListBtnActionEnd01() {
    // The order counts: setContentValue works out the new maximum height, and createListBtn places
    // the new buttons by it.
    removeAllListBtn();
    setContentValue();
    createListBtn(getTalkBtnData());
}

void DialoguePop::packUpListBtnActionEnd() {
    if (bubbleSprite) {
        const float anchorX = bubbleSprite->getAnchorPoint().x;
        const bool left = dialogueFront == DialogueFront_Left;
        // A bubble still pinned by its top edge goes back to its bottom anchor before closing. If
        // its height differs from the first line's, this starts the shrinking that update
        // completes.
        if ((left && anchorX != 1) || (!left && anchorX != 0))
            updateAllNodesPoints();
    }
    for (Node* node : {static_cast<Node*>(topSprite), static_cast<Node*>(rankBgSprite), static_cast<Node*>(rankSprite),
                       static_cast<Node*>(nameLabel), static_cast<Node*>(valueLabel), static_cast<Node*>(valueIcon),
                       static_cast<Node*>(richText)})
        fadeOut(node);
    if (talkLabel) {
        // The label is already transparent; its fade acts as a timer that calls hideContentEnd
        // when the visible parts are gone.
        talkLabel->runAction(engine::Sequence::create(
            engine::FadeOut::create(0.2f), engine::CallFuncN::create([this](Node* label) { hideContentEnd(label); })));
    } else {
        hideContentEnd(nullptr);
    }
    removeAllListBtn();
}

void DialoguePop::removeAllListBtn() {
    // Handlers that still need a button or its record after this hold their own references.
    for (BaseButton* button : listBtnVec)
        button->removeFromParent();
    listBtnVec.clear();
    listBtnData.clear();
}

// Keeps a second tap from applying another choice of the same line while the buttons fold up.
void DialoguePop::disableListBtns() {
    for (BaseButton* button : listBtnVec)
        button->setBtnEnabled(false);
}

std::shared_ptr<TalkButtonData> DialoguePop::shownChoice(BaseButton* button) const {
    // Matched by pointer rather than by tag, so a button left over from an earlier line finds no
    // record even if its index exists again.
    for (size_t i = 0; i < listBtnVec.size(); ++i) {
        if (listBtnVec[i] == button && i < listBtnData.size())
            return listBtnData[i];
    }
    return nullptr;
}

// ---- taking a choice ---------------------------------------------------------------------------------

bool DialoguePop::coversCosts(const TalkButtonData& choice, bool nonZero) {
    UserDB* user = UserDB::getInstance();
    // All costs are tested before any is taken: with enough money but too little stamina, the
    // money stays.
    for (const Cost& cost : costsOf(choice)) {
        if (!isCost(cost.amount, nonZero))
            continue;
        // Widened because a gain is a negative cost: a balance of 1500000000 with an amount of
        // -1000000000 gives 2500000000, which does not fit an int.
        if (static_cast<long long>(cost.balance) - cost.amount < 0) {
            // The store refuses it and tells its listeners; nothing has been taken.
            (user->*cost.take)(cost.amount);
            return false;
        }
    }
    return true;
}

void DialoguePop::takeCosts(const TalkButtonData& choice, bool nonZero) {
    UserDB* user = UserDB::getInstance();
    // Results are not looked at here, so callers run coversCosts first.
    for (const Cost& cost : costsOf(choice)) {
        if (isCost(cost.amount, nonZero))
            (user->*cost.take)(cost.amount);
    }
}

bool DialoguePop::coversFans(const TalkButtonData& choice) const {
    const int fans = choice.getPunishmentFansNum();
    // Having exactly the number is enough: 500 fans cover a cost of 500.
    if (fans <= 0 || fans <= UserDB::getInstance()->getFans())
        return true;
    if (HomeScene* scene = gethomeScene()) {
        TextDB* texts = TextDB::getInstance();
        scene->showAlert(texts->getStringById(78), texts->getStringById(79), nullptr, 1, true);
    } else {
        ENGINE_LOGW(kTag, "too few fans for choice %s and no home scene to say so", choice.getcontent().c_str());
    }
    return false;
}

void DialoguePop::postPunishmentFeed(const TalkButtonData& choice) const {
    const int fans = choice.getPunishmentFansNum();
    if (fans <= 0)
        return;
    TextDB* texts = TextDB::getInstance();
    GameManager* game = GameManager::getInstance();
    std::string post = Tools::replaceStr(texts->getStringById(80), "R", UserDB::getInstance()->getUserName());
    // The kind of task decides what replaces N in the text: the branch's name, left empty if there
    // is no branch, or the person of the current date. For other kinds nothing is posted.
    const PointerTaskType kind = game->getpointerTaskType();
    if (kind == 2) {
        const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
        post = Tools::replaceStr(post, "N", branch ? branch->name : std::string());
    } else if (kind == 3) {
        DateAndWorkMaster* dates = DateAndWorkMaster::getInstance();
        const int location = game->getcurLocationId();
        dates->getDateOrWorkData(location, PlayerDoing_Date);
        post = Tools::replaceStr(
            post, "N", texts->getStringById(81) + dates->getCurDatePersonName(location) + texts->getStringById(82));
    } else {
        return;
    }
    FeedDB::getInstance()->addAFeedAction(kFeedPlaceId, PlaceType_Location, post, -fans, 0);
}

void DialoguePop::dropRewards(const TalkButtonData& choice, BaseButton* button) const {
    HomeScene* scene = gethomeScene();
    if (!scene)
        return;
    const Node* parent = button->getParent();
    // Measured through the button's parent into world coordinates, so it has to run before the
    // buttons are removed.
    const Vec2 at =
        (parent ? parent->convertToWorldSpace(button->getPosition()) : button->getPosition()) + Vec2(-250, 0);
    // Gains are stored as negative costs: -50 drops 50. Positive amounts were already taken by
    // takeCosts.
    if (choice.getmoney() < 0)
        scene->createFallCollect(FallType_Money, rewardOf(choice.getmoney()), at);
    if (choice.getstamina() < 0)
        scene->createFallCollect(FallType_Stamina, rewardOf(choice.getstamina()), at);
    if (choice.getkValue() < 0)
        scene->createFallCollect(FallType_KValue, rewardOf(choice.getkValue()), at);
}

std::shared_ptr<TalkButtonData> DialoguePop::touchedChoice(engine::Ref* sender, BaseButton*& button) const {
    button = dynamic_cast<BaseButton*>(sender);
    // Refuses taps while the buttons are still dropping, and on a button disabled by an earlier
    // choice. The button parameter is set even when no record is returned.
    if (!button || !listBtnTouchable || !button->getBtnEnabled())
        return nullptr;
    return shownChoice(button);
}

void DialoguePop::btnClickHandle(engine::Ref* sender) {
    BaseButton* button = nullptr;
    // The record and the button stay alive until the owner has read them, whatever the next line does.
    const std::shared_ptr<TalkButtonData> choice = touchedChoice(sender, button);
    if (!choice)
        return;
    engine::RefPtr<DialoguePop> keep(this);
    engine::RefPtr<BaseButton> keepButton(button);

    // Each check runs before the first change, so a refused choice leaves balances, tasks and the
    // cursor as they were.
    if (!coversCosts(*choice, false) || !coversFans(*choice))
        return;
    takeCosts(*choice, false);
    postPunishmentFeed(*choice);
    if (choice->getMainTaskId() > 0)
        UserDB::getInstance()->setNextMainTaskId(choice->getMainTaskId());
    if (HomeScene* scene = gethomeScene()) {
        if (choice->getSentimentId() == 1)
            scene->leadHappy();
        else if (choice->getSentimentId() == 2)
            scene->leadAngry();
    }
    dropRewards(*choice, button);

    TalkDB* cursor = TalkDB::getInstance();
    // A rewind replaces the normal step: a choice either goes back by its own count or on to the
    // reply at the button's index.
    if (choice->getTalkBackNum() > 0)
        cursor->backNum(choice->getTalkBackNum());
    else
        cursor->gotoTalk(button->getTag(), false);
    disableListBtns();
    if (cursor->getCurTalk().empty()) {
        // Without stored curves this removes the buttons at once, so the reference kept above is
        // what makes the next line possible.
        packUpListBtnAction(DialogueStatue_End);
        button->setName(kEndName);
        // Makes update schedule removeMe once the bubble has shrunk to its closed height.
        setTalkEnd(true);
        setLocalZOrder(4);
    } else {
        setVecVaule(cursorChoices());
    }
    // Called last, when cursor, choices and end state are settled, since the owner may act on them
    // or remove the bubble.
    callBack(button);
}

void DialoguePop::callBack(engine::Ref* sender) {
    engine::RefPtr<DialoguePop> keep(this);
    // A copy: the owner may replace the callback or remove this bubble while it runs.
    const Callback callback = getBtnCallBack();
    if (callback)
        callback(sender);
}

// ---- touches -----------------------------------------------------------------------------------------

bool DialoguePop::touchBegan(engine::Touch* touch) {
    if (!bubbleSprite || !getCurrentRect().containsPoint(bubbleSprite->convertTouchToNodeSpaceAR(touch)))
        return false;
    // An open line with choices is not claimed, as it is answered by its buttons; a closed bubble
    // or a plain line takes the tap, unless the size is still changing.
    return !getIsScaleAct() && (!getIsOpen() || getTalkBtnData().empty());
}

void DialoguePop::touchEnded(engine::Touch* touch) {
    // The release has to be inside as well, so dragging off the bubble cancels the tap.
    if (!bubbleSprite || !getCurrentRect().containsPoint(bubbleSprite->convertTouchToNodeSpaceAR(touch)))
        return;
    if (getIsOpen() && getTalkBtnData().empty()) {
        // Reads on into a follow-on line; only a bubble that started a talk and is not closing.
        if (Talk_id == 0 || getTalkEnd())
            return;
        TalkDB::getInstance()->gotoTalk(0, false);
        setVecVaule(cursorChoices());
        return;
    }
    // A bubble waiting for its timed opening has already set the flag, so tapping it in that half
    // second does not open it a second time.
    if (!GameManager::getInstance()->getTalkOpen())
        openDloguePop(0);
}

// ---- closing -----------------------------------------------------------------------------------------

void DialoguePop::hideContentEnd(engine::Ref* sender) {
    (void)sender;
    // While the height is still going back, update owns the closing and calls this again when it
    // is done.
    if (isShrinking)
        return;
    setIsOpen(false);
    // Badge, name and counter are children of the plate and go with it, so three removals are
    // enough; the pointers to them must still be cleared below.
    for (Node* node : {static_cast<Node*>(topSprite), static_cast<Node*>(talkLabel), static_cast<Node*>(autoText)}) {
        if (node)
            node->removeFromParent();
    }
    topSprite = nullptr;
    talkLabel = nullptr;
    autoText = nullptr;
    richText = nullptr;
    nameLabel = nullptr;
    rankBgSprite = nullptr;
    rankSprite = nullptr;
    valueLabel = nullptr;
    valueIcon = nullptr;
    // A zero width makes calculateBubbleSize take the next opening's first line as the new
    // reference.
    contentSize = Size::ZERO;
}

void DialoguePop::removeMe(float dt) {
    (void)dt;
    engine::RefPtr<DialoguePop> keep(this);
    // A temporary node carries the message: its name says removal and its tag says which bubble.
    // Taking the bubble away is left to the owner.
    Node* node = Node::create();
    node->setName(kRemoveName);
    node->setTag(getNodeId());
    bubbleSize = getMinSize();
    // Given back before the callback, so the owner can open the next talk from inside it.
    giveTalkOpenBack();
    callBack(node);
}

// ---- per frame ---------------------------------------------------------------------------------------

void DialoguePop::update(float dt) {
    engine::Layer::update(dt);
    if (!bubbleSprite)
        return;
    // Counts as moving until both directions have arrived, which keeps taps out during the change.
    setIsScaleAct(true);
    const Size max = getMaxSize();
    const Size min = getMinSize();
    const Size target = getIsOpen() ? max : min;
    Size size = bubbleSprite->getContentSize();
    const bool widthDone = stepToward(size.width, target.width, std::fabs(max.width - min.width) / scaleFrames);
    // A change between lines brings its own step; opening and closing use the full distance
    // instead. From 50 to 250 in 10 frames is 20 a frame.
    const bool heightDone = stepToward(size.height, target.height,
                                       heightStep != 0 ? heightStep : std::fabs(max.height - min.height) / scaleFrames);
    if (heightDone)
        heightStep = 0;
    if (widthDone && heightDone)
        setIsScaleAct(false);
    bubbleSprite->setPreferredSize(size);

    if (contentNode) {
        const float step = slideOffset / scaleFrames;
        Vec2 position = contentNode->getPosition();
        // An open bubble slides down to -slideOffset, a closed one back to 0, and the clamps stop
        // it from overshooting. With no offset a closed bubble returns to 0 in one frame.
        if (getIsOpen() && step > 0 && position.y > -slideOffset)
            position.y = std::max(position.y - step, -slideOffset);
        else if (!getIsOpen() && position.y < 0)
            position.y = step > 0 ? std::min(position.y + step, 0.f) : 0.f;
        contentNode->setPosition(position);
    }

    // The exact comparison works because stepToward assigns the target itself on its last step.
    if (getIsOpen() && isShrinking && size.height == contentSize.height) {
        setIsOpen(false);
        // Has to be cleared before hideContentEnd, which returns at once while it is set.
        isShrinking = false;
        bubbleSprite->setAnchorPoint(dialogueFront == DialogueFront_Left ? Vec2(1, 0) : Vec2(0, 0));
        bubbleSprite->setPosition(Vec2::ZERO);
        hideContentEnd(nullptr);
    }
    if (infoSprite) {
        const Size mark = infoSprite->getContentSize();
        infoSprite->setPosition(size.width - mark.width / 2 - 5, mark.height / 2 + 5);
    }
    if (!getIsOpen() && getTalkEnd() && size.height == min.height) {
        // Cleared first, so the frames that follow do not schedule the removal again.
        setTalkEnd(false);
        scheduleOnce([this](float t) { removeMe(t); }, 0.05f, "removeMe");
    }
}

// ---- grades ------------------------------------------------------------------------------------------

namespace {
// Both tables must keep the same length and order, because a position found in one is read from
// the other.
constexpr const char* kGradesLower[] = {"a", "b", "c", "d", "e", "f", "s", "ss", "sss"};
constexpr const char* kGradesUpper[] = {"A", "B", "C", "D", "E", "F", "S", "SS", "SSS"};
} // namespace

std::string DialoguePop::gradeUpper(const std::string& grade) {
    for (size_t i = 0; i < std::size(kGradesLower); ++i) {
        if (grade == kGradesLower[i])
            return kGradesUpper[i];
    }
    // Unknown or empty grades, and those already in capitals, come back unchanged; ss becomes SS.
    return grade;
}

std::string DialoguePop::gradeLower(const std::string& grade) {
    for (size_t i = 0; i < std::size(kGradesUpper); ++i) {
        if (grade == kGradesUpper[i])
            return kGradesLower[i];
    }
    return grade;
}
