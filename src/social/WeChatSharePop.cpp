/*
 * Runs a share from layout to sending. intView reads the share data, builds the frame and buttons,
 * then starts the screenshot. The capture passes from the engine thread to the render phase, then
 * to a worker, and returns to the engine thread twice: with the painted pixels, then with the
 * result of the file write. A tap goes through share, which sends at once or asks the server,
 * whose reply arrives through onShareResp and getShareValues. Both routes end in sendShare, which
 * waits on the current PhotoJob.
 */
#include "src/social/WeChatSharePop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/core/Color.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/PngCodec.h"
#include "engine/gfx/RenderQueue.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/HomeScene.h"
#include "src/shop/NewClothesScene.h"
#include "src/social/WeChatShare.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Encoding.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "WeChatSharePop";
const engine::Color4B kRed(178, 17, 17, 255);

// Numbers the screenshots of the run.
struct PhotoCounter {
    // Read with a post-increment in intView, so the first screenshot gets number 0.
    int next = 0;
};

std::string countText(int count, int total) {
    // Two ints of at most 11 characters, the slash and the terminator need 24 bytes, so no count
    // is cut off.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", count, total);
    return text;
}

std::string rewardText(int amount) {
    return "+" + std::to_string(amount);
}

// The last non-zero of "coins,premium,stamina" gives the reward kind and amount.
void readReward(const std::string& text, int& type, int& amount) {
    // An empty text leaves both outputs as they were, as does one whose three values are all zero.
    if (text.empty())
        return;
    const std::vector<std::string> parts = Tools::getDelimitedVec(text, ",");
    for (int i = 0; i < 3; ++i) {
        // A missing part counts as 0, and parts after the third are ignored. "0,0,20" gives type 2
        // and amount 20; "5,3,0" gives type 1 and amount 3, because a later non-zero value
        // overwrites an earlier one. The index matches the RewardType values, so the order of the
        // three must stay in step with that enum.
        const int value = i < static_cast<int>(parts.size()) ? std::atoi(parts[static_cast<size_t>(i)].c_str()) : 0;
        if (value != 0) {
            type = i;
            amount = value;
        }
    }
}

const char* rewardIcon(int type) {
    switch (type) {
    case WeChatSharePop::Reward_KValue:
        return "ico_kv.png";
    case WeChatSharePop::Reward_Stamina:
        return "ico_stamina.png";
    // Reward_Money and any value outside the enum share this icon.
    default:
        return "ico_money.png";
    }
}

// Replaces the first `key` of `text`, when there is one.
void replaceFirst(std::string& text, const std::string& key, const std::string& value) {
    const size_t at = text.find(key);
    if (at != std::string::npos)
        text.replace(at, key.size(), value);
}

// A login id of the login cache, or `known` when the cache holds none: only the account layer's login reply
// fills the cache's ids, and on the gateway's login the client information holds them.
std::string idOr(const std::string& cached, const std::string& known) {
    // Returned by value, since `known` may be a temporary that ends with the caller's expression.
    return cached.empty() ? known : cached;
}

// An autoreleased texture sharing the painted pixels, keyed by the file they go to.
engine::Texture2D* photoTexture(const engine::PixelBuffer& pixels, int width, int height, const std::string& key) {
    return engine::makeObject(new engine::Texture2D(), [&](engine::Texture2D& t) {
        // Reports failure to makeObject when the pixels are refused; showPhoto copes with a null
        // texture.
        if (!t.initWithPixels(width, height, pixels))
            return false;
        t.setKey(key);
        return true;
    });
}

engine::Label* makeLabel(const std::string& text, float size) {
    return engine::Label::createWithTTF(text, gameFontFile(), size);
}
} // namespace

WeChatSharePop* WeChatSharePop::create() {
    return engine::createWithInit(new WeChatSharePop);
}

WeChatSharePop::WeChatSharePop() {
    // Registered from construction on, so that the server's reply to requestShare reaches
    // onShareResp; the destructor takes the registration back.
    HandlerGame::getInstance()->registerListener(this);
}

WeChatSharePop::~WeChatSharePop() {
    // Asks for the existing handler instead of getInstance, so tearing down a pop does not bring a
    // handler into being.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool WeChatSharePop::init() {
    return engine::Layer::init();
}

// Builds one share button inside the frame, with the reward's icon and amount drawn on its
// background sprite. It needs _frame to exist. The result is null when the button cannot be
// created; without a background sprite the button still works but shows no reward.
BaseButton* WeChatSharePop::addShareButton(const std::string& image, const engine::Vec2& position, int zOrder,
                                           void (WeChatSharePop::*action)(), int rewardType, int rewardNum,
                                           int labelTag) {
    const std::string resPath = GameManager::getInstance()->getresPath();
    BaseButton* button = BaseButton::createButton(ButtonType_Scale, resPath + image, "",
                                                  [this, action](engine::Ref*) { (this->*action)(); });
    if (!button)
        return nullptr;
    button->setPosition(position);
    button->setScale(0.9f);
    _frame->addChild(button, zOrder);
    engine::Sprite* bg = button->getButtonSpriteBg();
    if (!bg)
        return button;
    const engine::Size size = bg->getContentSize();
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(rewardIcon(rewardType))) {
        // Placed as fractions of the background's size, so they follow the image: on one 200 wide
        // the icon is centred at 150 and the amount starts at 160, growing to the right because of
        // its left anchor.
        icon->setPosition(size.width * 0.75f, size.height / 2);
        icon->setScale(0.6f);
        bg->addChild(icon, 11);
    }
    if (engine::Label* label = makeLabel(rewardText(rewardNum), 18)) {
        label->setTextColor(kRed);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(size.width * 0.8f, size.height / 2);
        // The tag lets intView find this label again once the rewards are used up.
        bg->addChild(label, 10, labelTag);
    }
    return button;
}

void WeChatSharePop::intView() {
    const std::string resPath = GameManager::getInstance()->getresPath();
    _winSize = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(_winSize.width / 2, _winSize.height / 2);

    if (engine::Sprite* dim = engine::Sprite::create(resPath + "bblock.png")) {
        dim->setOpacity(100);
        dim->setPosition(centre);
        const engine::Size size = dim->getContentSize();
        // Stretches the image over the whole window, each axis on its own: 32 by 32 in a 960 by
        // 640 window is scaled by 30 and 20. An image without a size would mean a division by
        // zero.
        if (size.width > 0 && size.height > 0)
            dim->setScale(_winSize.width / size.width, _winSize.height / size.height);
        addChild(dim, 0);
    }

    // Must come before the count label and the buttons, which show the counts and rewards read
    // here. No share target is set on a fresh pop, so this call sends nothing.
    getShareValues(UserDB::getInstance()->getshareData());

    _frame = engine::Scale9Sprite::createWithSpriteFrameName("wechat_photoframe.png", engine::Rect(25, 25, 2, 2));
    // Falls back to an empty sprite, because everything below is placed in _frame and uses it
    // without a check.
    if (!_frame)
        _frame = engine::Scale9Sprite::create();
    _frame->setAnchorPoint({0.5f, 0.5f});
    _frame->setPosition(centre);
    _frame->setPreferredSize(engine::Size(_winSize.width * 0.95f, _winSize.height * 0.95f));
    _frame->setScale(GameManager::getInstance()->getWinScale());
    addChild(_frame, 10);
    // Read after the preferred size is set, as the children are laid out in this size. The frame's
    // own scale is not part of it and applies to the children as a whole.
    const engine::Size frameSize = _frame->getContentSize();

    if (BaseButton* close = BaseButton::createButton(ButtonType_Scale, resPath + "btn_close.png", "",
                                                     [this](engine::Ref*) { closeCallBack(); })) {
        close->setPosition(frameSize.width - 20, frameSize.height - 20);
        _frame->addChild(close, 50, 1);
    }
    if (engine::Scale9Sprite* strip =
            engine::Scale9Sprite::createWithSpriteFrameName("wechat_di.png", engine::Rect(15, 15, 2, 2))) {
        strip->setAnchorPoint({0, 0});
        strip->setPosition(0, 0);
        strip->setPreferredSize(engine::Size(frameSize.width, 100));
        _frame->addChild(strip, 10);
    }
    if (engine::Label* caption = makeLabel(TextDB::getInstance()->getStringById(150), 25)) {
        caption->setAnchorPoint({0.5f, 0});
        caption->setPosition(frameSize.width / 2, 35);
        _frame->addChild(caption, 10, 1);
    }
    _countLabel = makeLabel(countText(_shareNum, _shareTotal), 30);
    if (_countLabel) {
        _countLabel->setTextColor(kRed);
        _countLabel->setAnchorPoint({0.5f, 0});
        _countLabel->setPosition(frameSize.width / 2, 5);
        _frame->addChild(_countLabel, 10, 2);
    }
    _momentsButton = addShareButton("wechat_friendcicle.png", {135, 50}, 11, &WeChatSharePop::friendCircleCallBack,
                                    _momentsRewardType, _momentsRewardNum, kMomentsLabelTag);
    _friendButton =
        addShareButton("wechat_friendgood.png", {frameSize.width - 135, 50}, 10, &WeChatSharePop::friendGoodCallBack,
                       _friendRewardType, _friendRewardNum, kFriendLabelTag);
    // Equal counts, such as 3 of 3, mean no rewarded share is left, so the amounts go while the
    // icons stay. Missing share data leaves 0 of 0 and ends up here too.
    if (_shareNum == _shareTotal) {
        for (BaseButton* button : {_momentsButton, _friendButton}) {
            engine::Sprite* bg = button ? button->getButtonSpriteBg() : nullptr;
            for (int tag : {kMomentsLabelTag, kFriendLabelTag}) {
                // Either button carries one of the two tags; the lookup of the other finds no
                // label and is skipped.
                if (auto* label = bg ? dynamic_cast<engine::Label*>(bg->getChildByTag(tag)) : nullptr)
                    label->setString("");
            }
        }
    }

    setTouchEnabled(true);

    // Started last, when the view is complete: the pop hides itself for the recording and comes
    // back with its frame in place. The callback may hold a plain `this` because saveScreenshot
    // calls it only while the pop lives.
    PhotoCounter* counter = engine::processSingleton<PhotoCounter>();
    _photoName = "brightmoortakephoto_" + std::to_string(counter->next++) + ".png";
    saveScreenshot(_photoName, [this](const std::string& path) { takePhotoCallBack(path); });
}

void WeChatSharePop::takePhotoCallBack(const std::string& path) {
    _photoPath = path;
}

void WeChatSharePop::getShareValues(protodata::ShareDataPro* shareData) {
    // Returns before any field changes, so the counts, rewards and link of the last good data
    // stay, and a chosen target remains pending.
    if (!shareData) {
        ENGINE_LOGW(kTag, "---WeChatSharePop::getShareValues--shareData is null-");
        return;
    }
    readReward(shareData->friendreward(), _momentsRewardType, _momentsRewardNum);
    readReward(shareData->friendsreward(), _friendRewardType, _friendRewardNum);
    _shareTotal = shareData->sharetotal();
    _shareNum = shareData->sharenum();
    // The content reads "text1#text2#link". Parts that are absent become empty strings, so a short
    // text cannot lead to a read past the end.
    const std::vector<std::string> parts = Tools::getDelimitedVec(shareData->shareconent(), "#");
    auto part = [&parts](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    _text1 = part(0);
    _text2 = part(1);
    _link = part(2);
    // The ids go into a server address: encoded, so no id can change the address around it.
    LoginDB* login = LoginDB::getInstance();
    ClientInfoDB* info = ClientInfoDB::getInstance();
    replaceFirst(_link, "UID", Encoding::percentEncode(idOr(login->getuId(), info->getuId())));
    replaceFirst(_link, "CHNID", Encoding::percentEncode(idOr(login->getchannelId(), info->getChannelId())));
    replaceFirst(_link, "PLATID", Encoding::percentEncode(idOr(login->getplatId(), std::to_string(info->getPlatId()))));

    // True when a tap has chosen a target before this data came, which is the way a server reply
    // completes a share. The send comes before the close, and it copies what it needs, so closing
    // does not disturb it.
    if (_shareTarget == Share_Friend || _shareTarget == Share_Moments) {
        sendShare(_shareTarget);
        closeCallBack();
    }
}

// Captures copies of the texts and the file name instead of `this`, which is what lets the share
// outlive the pop.
void WeChatSharePop::sendShare(int target) {
    // The messaging app reads the screenshot's file: the share goes out once it is written, even when the pop
    // has closed meanwhile.
    whenPhotoSaved([target, link = _link, text1 = _text1, text2 = _text2, photo = _photoName] {
        if (target == Share_Moments)
            WeChatShare::getInstance()->sendToTimeLine(link, text1, text2, photo);
        else
            WeChatShare::getInstance()->sendToFriend(link, text1, text2, photo);
    });
}

void WeChatSharePop::share(int target) {
    // Stored before the request goes out, because getShareValues looks at it when the reply comes.
    _shareTarget = target;
    // With 2 of 5 shares used the share goes out directly. At 5 of 5, or at 0 of 0 without data,
    // the server is asked first.
    if (_shareNum < _shareTotal) {
        sendShare(target);
        return;
    }
    HandlerGame::getInstance()->requestShare(target);
}

void WeChatSharePop::friendCircleCallBack() {
    share(Share_Moments);
}

void WeChatSharePop::friendGoodCallBack() {
    share(Share_Friend);
}

// A reply without share data passes null on: the count label keeps its text and the pop stays
// open.
void WeChatSharePop::onShareResp(protodata::ShareResponse* response) {
    protodata::ShareDataPro* data = response && response->has_sharedata() ? response->mutable_sharedata() : nullptr;
    // Updated before getShareValues, since that call may close the pop.
    if (data && _countLabel)
        _countLabel->setString(countText(data->sharenum(), data->sharetotal()));
    getShareValues(data);
}

void WeChatSharePop::closeCallBack() {
    // A wardrobe opener is not handled here, as the capture brings its controls back itself.
    if (_homeScene)
        _homeScene->setUIVisible(true);
    // Closing may come from a button or a reply handed round: the pool frees the pop afterwards.
    retain();
    autorelease();
    // May drop the parent's reference to the pop, so it has to follow the retain and autorelease
    // above, which keep the object valid until this call has returned.
    removeFromParent();
}

void WeChatSharePop::saveScreenshot(const std::string& fileName,
                                    const std::function<void(const std::string&)>& callback) {
    // Takes the text from the last dot on: "a.b.png" gives ".png". The comparison is
    // case-sensitive, and a name without a dot is refused. A refused name leaves _photoJob
    // untouched and the callback uncalled.
    const size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    if (extension != ".png" && extension != ".jpg") {
        ENGINE_LOGE(kTag, "only PNG and JPG screenshots can be saved, not %s", fileName.c_str());
        return;
    }
    // The name needs at most 28 bytes even with the longest int.
    char bannerName[32];
    std::snprintf(bannerName, sizeof bannerName, "wechatshare_%d.png", engine::Random::randMod(4));
    engine::Sprite* banner = engine::Sprite::create(GameManager::getInstance()->getresPath() + bannerName);
    if (banner) {
        banner->setAnchorPoint({0, 0});
        banner->setPosition(0, 0);
        const float width = banner->getContentSize().width;
        // Fits the banner to the window's width with its proportions kept, from the lower left
        // corner. Without a banner image the screenshot is still taken.
        if (width > 0)
            banner->setScale(engine::Director::getInstance()->getWinSize().width / width);
    }

    // The recording runs later than this call, so both openers are retained until then; the
    // members are plain pointers. When both are set, home is the one used.
    engine::RefPtr<HomeScene> home(_homeScene);
    engine::RefPtr<NewClothesScene> wardrobe(_clothesScene);
    std::vector<ControlNodeState> states;
    if (home) {
        // The states from before the hiding are kept, so the capture can restore just what was
        // showing.
        states = home->setUIVisible(false);
        if (banner)
            home->addChild(banner, kBannerTag, kBannerTag);
    } else if (wardrobe) {
        wardrobe->setUIVisible(false);
        if (banner)
            wardrobe->addChild(banner, kBannerTag, kBannerTag);
    }
    // Keeps the pop out of its own screenshot; the capture shows it again.
    setVisible(false);

    const std::string fullPath = engine::FileUtils::getInstance()->writablePath() + fileName;
    ENGINE_LOGI(kTag, "-----------------fullPath-------------------%s", fullPath.c_str());
    auto job = std::make_shared<PhotoJob>();
    // Set before the capture is queued, so a tap on a share button waits for this file from now
    // on.
    _photoJob = job;

    // Keeps the pop alive up to the recording, even when it is closed before the render phase. The
    // worker gets no such reference.
    engine::RefPtr<WeChatSharePop> self(this);
    auto capture = [self, home, wardrobe, states, job, fullPath, callback] {
        // Only the recording is done in the frame: the scene's walk, while the controls are hidden. A worker
        // paints it into a canvas of its own, and the pixels come back as the photo a frame or more later.
        engine::ScreenCapture* screen = engine::ScreenCapture::getInstance();
        std::shared_ptr<const engine::DrawList> scene = screen->isFailing() ? nullptr : screen->recordRunningScene();
        // The pop and the opener's controls are restored before the result is checked, so a failed
        // recording does not leave them hidden.
        self->setVisible(true);
        if (home) {
            home->removeChildByTag(kBannerTag);
            home->setUIReturnBack(states);
        } else if (wardrobe) {
            wardrobe->removeChildByTag(kBannerTag);
            wardrobe->setUIVisible(true);
        }
        if (!scene || scene->getWidth() <= 0 || scene->getHeight() <= 0) {
            ENGINE_LOGW(kTag, "cap true screen fail");
            // No file will come: shares that waited are released instead of being held forever,
            // and the callback is not called.
            job->finish();
            return;
        }
        const std::weak_ptr<int> alive = self->_alive;
        WeChatSharePop* pop = self.get(); // reached only while `alive` holds
        // Mutable because the worker resets the scene and moves the job out of its captures.
        engine::Workers::start([scene, job, fullPath, callback, alive, pop]() mutable {
            engine::Canvas canvas = scene->paint();
            // Frees the recorded list before the slower encoding begins.
            scene.reset();
            const int width = canvas.getWidth();
            const int height = canvas.getHeight();
            // One buffer for the photo's texture and the file: the canvas's pixels move into it.
            const engine::PixelBuffer pixels = std::make_shared<const std::vector<uint8_t>>(canvas.takePixels());
            // Queued before the file is encoded, so the photo appears without waiting for the
            // write. The check and the call both run on the engine thread, where the pop is also
            // torn down, so it cannot vanish between them.
            engine::runOnEngineThread([pixels, width, height, fullPath, alive, pop] {
                if (alive.lock())
                    pop->showPhoto(photoTexture(pixels, width, height, fullPath));
            });
            std::string error;
            const bool saved = engine::PngCodec::saveFile(fullPath, pixels->data(), width, height, error);
            engine::runOnEngineThread(
                [job = std::move(job), saved, error, fullPath, callback = std::move(callback), alive] {
                    if (saved) {
                        ENGINE_LOGI(kTag, "cap true screen ok");
                    } else {
                        ENGINE_LOGW(kTag, "cap true screen fail: %s", error.c_str());
                    }
                    // A closed pop misses the callback, but the job below still finishes and its
                    // waiting shares go out.
                    if (saved && alive.lock() && callback)
                        callback(fullPath);
                    // Comes after the callback, so the photo path is stored before any waiting
                    // share runs. It is reached after a failed write as well.
                    job->finish();
                });
        });
    };
    // Drawn in the render phase of this frame, after its updates, or of the coming one when asked between frames.
    engine::RenderQueue::getInstance()->post(capture, 0);
}

void WeChatSharePop::PhotoJob::finish() {
    // Set before the waiting functions run: one that calls whenPhotoSaved again is run at once
    // instead of joining a list nobody will go through.
    done = true;
    // The list is moved out first, so a change to `waiting` during the calls cannot upset the
    // loop.
    std::vector<std::function<void()>> ready = std::move(waiting);
    waiting.clear();
    for (const std::function<void()>& fn : ready)
        fn();
}

void WeChatSharePop::whenPhotoSaved(std::function<void()> fn) {
    // Runs the function at once when no screenshot was started or the last one is finished,
    // whether it succeeded or not.
    if (_photoJob && !_photoJob->done)
        _photoJob->waiting.push_back(std::move(fn));
    else
        fn();
}

void WeChatSharePop::showPhoto(engine::Texture2D* texture) {
    engine::Sprite* photo = texture ? engine::Sprite::createWithTexture(texture) : nullptr;
    if (!photo || !_frame) {
        ENGINE_LOGW(kTag, "screenshot %s could not be shown", _photoName.c_str());
        return;
    }
    const float width = photo->getContentSize().width;
    // Scales by width alone to 94% of the window, just inside the frame's 95%: in a 1000 wide
    // window a photo 2000 wide gets 0.47.
    if (width > 0)
        photo->setScale(_winSize.width * 0.94f / width);
    const engine::Size frameSize = _frame->getContentSize();
    photo->setPosition(frameSize.width / 2, frameSize.height / 2);
    // Order 9 puts the photo behind the strip, the labels and the buttons, which start at 10.
    _frame->addChild(photo, 9);
    _photo = photo;
}

bool WeChatSharePop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    // Claims every touch that reaches the layer; the handlers below then do nothing with it.
    return true;
}

void WeChatSharePop::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

void WeChatSharePop::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

void WeChatSharePop::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}
