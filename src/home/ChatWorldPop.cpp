/*
 * Builds the world chat panel: a framed backdrop with a light inner area, a title and a touch
 * listener, plus two chat page addresses put together from client and player data. All of it
 * happens once in init, so later changes to the player's name or the chat ids do not reach the
 * addresses. The touch methods exist to keep touches on the panel from falling through to what
 * lies beneath.
 */
#include "src/home/ChatWorldPop.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Encoding.h"

namespace {
const char* const kTag = "ChatWorldPop";
} // namespace

ChatWorldPop* ChatWorldPop::create() {
    return engine::createWithInit(new ChatWorldPop);
}

ChatWorldPop::~ChatWorldPop() {
    ENGINE_LOGD(kTag, "------------~~~ChatWorldPop----------------");
}

bool ChatWorldPop::init() {
    if (!Layer::init())
        return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    background = engine::Scale9Sprite::createWithSpriteFrameName("chat_bgblack.png", engine::Rect(50, 50, 2, 2));
    // With the frame missing, an empty backdrop keeps the layout and touch area working, since
    // everything below hangs on it.
    if (!background) {
        ENGINE_LOGW(kTag, "no frame chat_bgblack.png, an empty frame stands in");
        background = engine::Scale9Sprite::create();
    }
    background->setAnchorPoint(engine::Vec2(0, 0));
    // Slightly more than half the window wide and nine tenths high: a 1136 x 640 window gives 578
    // x 576.
    background->setPreferredSize(engine::Size(win.width / 2 + 10, win.height - win.height * 0.1f));
    addChild(background);
    const engine::Size bg = background->getContentSize();

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // A touch claimed by onTouchBegan goes no further; one outside the backdrop is refused there
    // and carries on to other listeners.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, background);

    // Leaves 40 points free at the top for the title, whose centre line sits 25 below the
    // backdrop's upper edge. On a backdrop 576 high the inner area ends at 536 and the title is
    // centred at 551.
    engine::LayerColor* inner =
        engine::LayerColor::create(engine::Color4B(235, 235, 235, 235), bg.width - 5, bg.height - 40);
    inner->setAnchorPoint(engine::Vec2(0.5f, 0));
    inner->setPositionX(2);
    background->addChild(inner, 10);

    engine::Label* title =
        engine::Label::createWithTTF(TextDB::getInstance()->getStringById(74), gameFontFile(), 32, engine::Size::ZERO,
                                     engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    title->setAnchorPoint(engine::Vec2(0, 0.5f));
    title->setTextColor(engine::Color4B(255, 255, 255, 255));
    title->setTag(kTitleTag);
    title->setPosition(20, bg.height - 25);
    background->addChild(title, 10);

    // Seeded from the clock so that the "rand" value below differs between runs.
    engine::Random::srand48(static_cast<long>(engine::WallClock::seconds()));
    ClientInfoDB* info = ClientInfoDB::getInstance();
    // Room, user and name are percent-encoded, so a character such as & or = inside one of them
    // cannot split the query.
    const std::string room = Encoding::percentEncode(info->getchatId());
    const std::string user = Encoding::percentEncode(info->getuId());
    UserData* player = UserDB::getInstance()->getUserData(0);
    // A missing player record gives an empty name rather than a null access.
    const std::string name = Encoding::percentEncode(player ? player->getname() : std::string());
    const std::string server = std::to_string(info->getserverIdBefore());
    const std::string version = std::to_string(info->getVersion());
    const std::string site = ClientInfoDB::getWebSiteBase();
    // The random part lies between 0 and 999.
    roomChatUrl = site + "/im/im.php?roomid=" + room + "&user=" + user + "&name=" + name + "&serid=" + server +
                  "&ver=" + version + "&rand=" + std::to_string(engine::Random::lrand48() % 1000);
    // Same page and room as above, but with acttype=1 and without the name and the random number.
    roomActionUrl =
        site + "/im/im.php?roomid=" + room + "&user=" + user + "&acttype=1&serid=" + server + "&ver=" + version;
    return true;
}

engine::Rect ChatWorldPop::getBgRect() const {
    // Uses the bounding box, so the backdrop's scale counts, and an empty size when there is no
    // backdrop.
    const engine::Size size = background ? background->getBoundingBox().size : engine::Size();
    return engine::Rect(0, 0, size.width, size.height);
}

bool ChatWorldPop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (!background || !touch)
        return false;
    // The touch is converted relative to the backdrop's anchor point. That anchor is (0, 0), so
    // the result matches a rectangle starting at the origin; another anchor would shift the touch
    // area.
    return getBgRect().containsPoint(background->convertTouchToNodeSpaceAR(touch));
}

// Nothing follows the finger; the touch was claimed only to hold it back from nodes below.
void ChatWorldPop::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

void ChatWorldPop::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}
