/*
 * Shows one feed post, takes the player's reply and leaves again, each stage started by the end of
 * the one before. `initView` lays everything out below its final place and starts the title;
 * `move01End` lifts title and post, and `move02End` adds the reply buttons once the post has
 * stopped. A click goes to `btnClickHandle`, which settles the post with FeedDB and calls
 * `moveOut`, whose last action reaches `removeEnd` and the owner's callback. Because `create`
 * already runs `initView`, the callback, bottom bar and home scene are set afterwards and are read
 * only in the later stages.
 */
#include "src/home/FeedUpWidget.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/app/PopData.h"
#include "src/home/BottomBar.h"
#include "src/home/HomeScene.h"
#include "src/social/InputBox.h"
#include "src/social/SocialUi.h"
#include "src/store/FeedDB.h"
#include "src/store/NoticeData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "FeedUpWidget";
constexpr float kPostWidth = 450;
constexpr int kFeedPriority = 4;

engine::Label* inkLabel(const std::string& text, float size) {
    engine::Label* label =
        engine::Label::createWithTTF(text, gameFontFile(), size, Size::ZERO, engine::TextHAlignment::CENTER);
    label->setColor(engine::Color3B(10, 10, 10));
    return label;
}

engine::Scale9Sprite* bubble() {
    engine::Scale9Sprite* made = SocialUi::scale9("bubble_small.png");
    // Only the 2 by 2 patch at (20, 10) stretches in both directions, so the corners keep their
    // shape when the bubble is resized.
    made->setCapInsets(engine::Rect(20, 10, 2, 2));
    made->setCascadeOpacityEnabled(true); // its texts fade with it
    return made;
}

} // namespace

FeedUpWidget* FeedUpWidget::create() {
    return engine::createWithInit(new FeedUpWidget());
}

FeedUpWidget::~FeedUpWidget() = default;

bool FeedUpWidget::init() {
    if (!engine::Layer::init())
        return false;
    initView();
    return true;
}

// A name of 15 bytes is returned whole. Six characters of 3 bytes each (18 bytes) become five
// characters plus the dots; eight of 2 bytes (16 bytes) become seven, as the 15th byte would split
// the eighth.
std::string FeedUpWidget::shortName(const std::string& name) {
    if (name.size() < kNameBytes + 1)
        return name;
    // The byte limit stays; the cut backs off to a character start so no character is split.
    return InputBox::cutAtCharacter(name, kNameBytes) + "...";
}

std::string FeedUpWidget::avatarFrame(const std::string& picture) {
    // The swap comes before the cache lookup, so the replacement frame is also checked and can
    // itself fall back to the default.
    const std::string frame = picture == "logo_0_0.png" ? "ico_head.png" : picture;
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
        return "logo_2_1002.png";
    return frame;
}

// A gain gets its plus sign here while a loss brings its own minus: 3 gives "+3 fans", -2 gives
// "-2 fans". The empty result for 0 tells `initView` to add no line.
std::string FeedUpWidget::fansText(int fans) {
    if (fans > 0)
        return "+" + std::to_string(fans) + " fans";
    if (fans < 0)
        return std::to_string(fans) + " fans";
    return std::string();
}

void FeedUpWidget::initView() {
    FeedDB* feeds = FeedDB::getInstance();
    // May be null, which the code below turns into empty texts and no fans line. The pointer is
    // read again when the player replies, so the notice has to stay alive in FeedDB until then.
    noticeData = feeds->getFeedNoticeData();
    // These texts are not used until `move02End`, so the owner can still replace them after
    // `create`. A single text makes a single button with tag 1, the reply that queues the next
    // post.
    setM_talkBtns({"OK"});

    rootNode = engine::Node::create();
    addChild(rootNode);

    titleBubble = bubble();
    // Read before the resize: the bubble keeps its natural height and only its width is stretched.
    // The layout and the rise distances below are built on this value.
    const float t = titleBubble->getContentSize().height;
    titleBubble->setPosition(-160, -30);
    titleBubble->setPreferredSize(Size(320, t));
    titleBubble->setOpacity(0);
    rootNode->addChild(titleBubble);
    engine::Label* title = inkLabel(TextDB::getInstance()->getStringById(kTitleText), 20);
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(20, t / 2);
    titleBubble->addChild(title, 10);
    engine::Sprite* star = SocialUi::sprite("star_03.png");
    star->setPosition(titleBubble->getBoundingBox().size.width - star->getContentSize().width, t / 2);
    titleBubble->addChild(star, 10);

    postBubble = bubble();
    // Anchored at its top left corner, so the later resize to fit the text extends the post
    // downwards and leaves this corner in place.
    postBubble->setAnchorPoint(Vec2(0, 1));
    postBubble->setPosition(-kPostWidth, -t);
    postBubble->setOpacity(0);
    rootNode->addChild(postBubble);

    const std::string picture = noticeData ? noticeData->getMPicName() : std::string();
    engine::Sprite* avatar = SocialUi::sprite(avatarFrame(picture));
    postBubble->addChild(avatar, 10);
    const Size ab = avatar->getContentSize();

    const std::string authorName = shortName(noticeData ? noticeData->getMName() : std::string());
    ENGINE_LOGD(kTag, "===%s======", authorName.c_str());
    engine::Label* author = inkLabel(authorName, 18);
    author->setAnchorPoint(Vec2(0, 0.5f));
    postBubble->addChild(author, 10);
    const std::string accountName = shortName(noticeData ? noticeData->getMWeiboName() : std::string());
    ENGINE_LOGD(kTag, "===%s======", accountName.c_str());
    engine::Label* account = inkLabel(accountName, 18);
    account->setAnchorPoint(Vec2(0, 0.5f));
    postBubble->addChild(account, 10);

    const std::string code = noticeData ? noticeData->getMDiscription() : std::string();
    std::string text;
    // A description without a slash is the text itself, with the marker R replaced by the player's
    // name; one with a slash is a code that FeedDB turns into text.
    if (code.find('/') == std::string::npos)
        text = Tools::replaceStr(code, "R", UserDB::getInstance()->getUserData(0)->getname());
    else
        text = feeds->getFeedContent(code);
    ENGINE_LOGD(kTag, "%s", code.c_str());
    ENGINE_LOGD(kTag, "%s", text.c_str());
    engine::Label* body = inkLabel(text, 18);
    body->setAnchorPoint(Vec2(0, 1));
    // The fixed width wraps the text and height 0 lets it grow as needed. With an avatar 60 wide
    // the text gets 450 - 60 - 40 = 350; starting at x = 80 it ends at 430, leaving 20 to the
    // right edge.
    body->setDimensions(kPostWidth - ab.width - 40, 0);
    body->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    postBubble->addChild(body, 10);
    const float c = body->getContentSize().height;

    // The post is sized from the wrapped text, so the height has to be measured first: 66 of text
    // gives 176. The children are placed only after this, because they hang from the top edge H.
    postBubble->setPreferredSize(Size(kPostWidth, c + 110));
    postSize = postBubble->getBoundingBox().size;
    const float W = postSize.width;
    const float H = postSize.height;
    avatar->setPosition(ab.width / 2 + 10, H - ab.height / 2 - 10);
    author->setPosition(ab.width + 20, H - author->getContentSize().height / 2 - 10);
    // The label is anchored on its left, so subtracting its own width lines up its right end 20
    // inside the post.
    account->setPosition(W - account->getContentSize().width - 20, H - account->getContentSize().height / 2 - 10);
    // Measured down from the author's line, which therefore has to be placed first.
    body->setPosition(ab.width + 20, author->getPositionY() - 20);

    const std::string fans = fansText(noticeData ? noticeData->getMFansNum() : 0);
    if (!fans.empty()) {
        engine::Label* line = inkLabel(fans, 18);
        line->setName("fans");
        line->setAnchorPoint(Vec2(0, 0.5f));
        line->setPosition(author->getPositionX(), line->getContentSize().height - 5);
        postBubble->addChild(line, 10);
    }

    titleBubble->runAction(MyActionManager::getInstance()->createFeedUpShow01(
        Vec2(0, 2 * t), engine::CallFunc::create([this] { move01End(); }), 0));
    // Cancels the post's height: its top starts at -t, so after this rise its lower edge is at -t
    // - H + (H + 30 + t + 100) = 130 for a text of any length. With t = 40 and H = 176 the rise is
    // 346. `move01End` reads the value, and runs only once the title's first move is over.
    riseDistance = H + 30 + t + 100;

    // While shown, nothing under the pop-up hears a touch; its reply buttons still do.
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // The listener sits on the root node, and the reply buttons are children drawn above it, so in
    // scene-graph order they are asked first and this one takes what they leave.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, rootNode);
}

void FeedUpWidget::initData(Callback callback) {
    setM_Callback(std::move(callback));
}

// ---- entrance -----------------------------------------------------------------------------------

void FeedUpWidget::move01End() {
    ENGINE_LOGD(kTag, "------------fuBg move end-");
    MyActionManager* actions = MyActionManager::getInstance();
    // The title has already climbed twice its height, so that part is taken off; in total it rises
    // as far as the post.
    titleBubble->runAction(
        actions->createFeedUpShow01(Vec2(0, riseDistance - 2 * titleBubble->getContentSize().height), nullptr, 0.2f));
    // The buttons wait for the end of this move because `createBtnList` reads the post's position
    // to place them.
    postBubble->runAction(
        actions->createFeedUpInfoShow(Vec2(0, riseDistance), engine::CallFunc::create([this] { move02End(); })));
}

void FeedUpWidget::move02End() {
    ENGINE_LOGD(kTag, "------------fuBg move move02End-");
    createBtnList(getM_talkBtns());
}

// ---- replies ------------------------------------------------------------------------------------

void FeedUpWidget::createBtnList(std::vector<std::string> texts) {
    const int n = static_cast<int>(texts.size());
    // The post hangs from its top edge, so this is its lower edge, and it is right only once the
    // post has stopped moving.
    const float y0 = postBubble->getPositionY() - postSize.height;
    for (int i = 0; i < n; ++i) {
        BaseButton* button = BaseButton::createScale9Button("list_btn_front_01.png", "list_btn_back_01.png",
                                                            Size(250, 50), Size(415, 65), ButtonType_Scale, nullptr);
        // Tags count down: three texts get 3, 2 and 1. `btnClickHandle` chooses its branch by this
        // number, so the order of the texts decides what a reply does.
        button->setTag(n - i);
        listBtnSize = button->getBtnSize();
        // Every button starts at the same spot, centred under the post and half a button above its
        // lower edge; the unfolding then spreads them out.
        button->setPosition(-postSize.width / 2, y0 + listBtnSize.height / 2);
        button->setCallback([this](engine::Ref* sender) { btnClickHandle(sender); });
        button->setFrontPoint(Vec2(0, 0));
        const std::string& text = texts[static_cast<size_t>(i)];
        engine::Label* label = inkLabel(text.empty() ? kNoReplyText : text, 18);
        label->setAnchorPoint(Vec2(1, 0.5f));
        label->setPosition(50, 0);
        button->addChild(label, 11);
        rootNode->addChild(button);
        listBtns.push_back(button);
    }
    // Runs over the whole list, not just the buttons added by this call, so the replies are meant
    // to be built once per showing.
    unfoldListBtnAction(listBtns);
}

void FeedUpWidget::unfoldListBtnAction(std::vector<BaseButton*> buttons) {
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->runAction(createBtnDropDownAction(static_cast<int>(i), listBtnSize.height, BtnFront_Left, nullptr));
}

engine::FiniteTimeAction* FeedUpWidget::createBtnDropDownAction(int index, float distance, _btnFront front,
                                                                engine::CallFuncN* done) {
    const engine::BezierConfig config = MyActionManager::dropDownCurve(index, distance, front);
    // Stored in call order, so entry i belongs to button i only while the drops are created from
    // index 0 upwards.
    bezierConfigs.push_back(config);
    return engine::Sequence::create(engine::BezierBy::create(0.2f, config), done);
}

void FeedUpWidget::packUpListBtnAction() {
    for (size_t i = 0; i < bezierConfigs.size() && i < listBtns.size(); ++i) {
        listBtns[i]->runAction(createBtnUpwardPullAction(
            static_cast<int>(i),
            engine::CallFuncN::create([this](engine::Node* node) { packUpListBtnEndCallback(node); })));
    }
}

engine::FiniteTimeAction* FeedUpWidget::createBtnUpwardPullAction(int index, engine::CallFuncN* done) {
    if (index < 0 || static_cast<size_t>(index) >= bezierConfigs.size())
        return engine::Sequence::create(engine::Hide::create(), done);
    engine::BezierBy* out = engine::BezierBy::create(0.2f, bezierConfigs[static_cast<size_t>(index)]);
    return engine::Sequence::create(out->reverse(), engine::Hide::create(), done);
}

void FeedUpWidget::btnClickHandle(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    // Holds the widget through the calls into the scene and the managers below, whatever they do
    // to its owner.
    engine::RefPtr<FeedUpWidget> keep(this);
    FeedDB* feeds = FeedDB::getInstance();
    // Settled first, so that the search for the next due post further down already sees this one
    // as read. Without a notice the change is 0, and at 0 the lead figure shows no reaction.
    const int fans = noticeData ? feeds->upDateFeedData(std::to_string(noticeData->getMID())) : 0;
    if (homeScene) {
        if (fans >= 1)
            homeScene->leadHappy();
        else if (fans < 0)
            homeScene->leadAngry();
    }
    const int tag = node->getTag();
    if (tag == 1) {
        const int next = feeds->refreshFeedStates();
        if (next >= 1)
            GameManager::getInstance()->pushPopData(next, InfoPopType_Feed, 0, kFeedPriority);
    } else {
        // The widget itself runs this action, so it has to be in the scene when the delay ends.
        // The post's exit also takes 0.2 + 0.3 = 0.5 s before `removeEnd`; a longer delay here
        // would let the removal come first.
        runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                           engine::CallFunc::create([this] { gotoWeiboPop(); })));
    }
    ENGINE_LOGD(kTag, "---------------%d", tag);
    // Comes last because it takes the tapped button off the screen; the tag was read before that.
    // With the buttons gone at once, a second reply cannot be tapped during the exit.
    moveOut();
}

// ---- exit ---------------------------------------------------------------------------------------

void FeedUpWidget::gotoWeiboPop() {
    if (bottomBar)
        bottomBar->createWeiBoPop(0);
}

void FeedUpWidget::moveOut() {
    const float rise = 3 * titleBubble->getContentSize().height;
    titleBubble->runAction(
        engine::Spawn::create(engine::FadeOut::create(0.2f), engine::MoveBy::create(0.3f, Vec2(0, rise))));
    // The post starts 0.2 s after the title and ends at 0.5 s, later than the title's 0.3 s, so
    // the removal is tied to it and both bubbles have faded by then.
    postBubble->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f),
        engine::Spawn::create(engine::FadeOut::create(0.3f), engine::MoveBy::create(0.3f, Vec2(0, rise))),
        engine::CallFunc::create([this] { removeEnd(); })));
    // The tapped button is still in its own click: each one is freed by the autorelease pool after it.
    for (BaseButton* button : listBtns) {
        button->retain();
        button->autorelease();
        button->removeFromParent();
    }
    // The list holds plain pointers, which must not outlive the buttons just handed to the pool.
    listBtns.clear();
}

void FeedUpWidget::removeEnd() {
    // Without a callback the widget stays in its parent, and the root's listener goes on taking
    // touches.
    if (!M_Callback)
        return;
    engine::RefPtr<FeedUpWidget> keep(this); // the owner removes the widget from inside the call
    setName(kMoveName);
    // Called through a copy, so the function stays intact if the owner changes `M_Callback` while
    // it runs.
    const Callback callback = M_Callback;
    callback(this);
}
