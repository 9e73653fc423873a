#pragma once
// The share pop: a screenshot of the current screen without its controls and with a banner, shown in a photo
// frame with the share count and the reward of each kind of share; a tap shares to the moments feed or to a
// friend through WeChatShare. While shares with rewards remain (count below total) a tap shares at once;
// once none remain it tells the server (Share command) and shares when the reply arrives.
//
//     auto* pop = WeChatSharePop::create();
//     pop->setHomscene(home);          // or setClothesScene(wardrobe)
//     pop->intView();
//     home->addChild(pop, 7);
//
// Screenshots are "brightmoortakephoto_<n>.png" in the writable path, n counting the pops of the run. The frame
// only records the screen; a worker paints it, the painted pixels become the photo in the frame a frame or more
// later (the pop shows its frame without it until then), and the same worker writes the file, whole or not at
// all. A pop torn down meanwhile is not touched. Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/home/ControlNodeState.h"
#include "src/net/HandlerGame.h"

namespace engine {
class Label;
class Scale9Sprite;
class Sprite;
class Texture2D;
} // namespace engine

namespace protodata {
class ShareDataPro;
}

class BaseButton;
class HomeScene;
class NewClothesScene;

class WeChatSharePop : public engine::Layer, public HandlerGame::Listener {
public:
    // Reward kinds of a share button.
    enum RewardType { Reward_Money = 0, Reward_KValue = 1, Reward_Stamina = 2 };
    // Share targets.
    enum ShareTarget { Share_None = 0, Share_Friend = 1, Share_Moments = 2 };
    static constexpr int kBannerTag = 20;
    static constexpr int kMomentsLabelTag = 3;
    static constexpr int kFriendLabelTag = 4;

    static WeChatSharePop* create();
    bool init() override;
    ~WeChatSharePop() override;

    void setHomscene(HomeScene* scene) { _homeScene = scene; }
    void setClothesScene(NewClothesScene* scene) { _clothesScene = scene; }
    // Builds the view and takes the screenshot.
    void intView();

    // Counts, rewards and share content from the share data; with a target set, shares and closes. The link's
    // "UID", "CHNID" and "PLATID" become the login cache's ids, or the client information's where the cache has
    // none (the gateway's login leaves them empty), percent-encoded.
    void getShareValues(protodata::ShareDataPro* shareData);
    void closeCallBack();
    void friendCircleCallBack();
    void friendGoodCallBack();
    // Captures the screen with the opener's controls hidden and a banner in: this frame's render phase (the coming
    // frame's between frames) records it, a worker paints it and the pixels become the photo in the frame a frame
    // or more later; the worker then encodes them as PNG into `fileName` (".png" or ".jpg", in the writable path),
    // and `callback` gets the full path on the engine thread once the file is written (not at all when it could
    // not be). Shares wait for the file, no frame does.
    void saveScreenshot(const std::string& fileName, const std::function<void(const std::string&)>& callback);
    // The screenshot's file is written: its path is kept.
    void takePhotoCallBack(const std::string& path);
    void onShareResp(protodata::ShareResponse* response) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // --- read by tests and the opener ---
    const std::string& getPhotoName() const { return _photoName; }
    const std::string& getPhotoPath() const { return _photoPath; }
    const std::string& getLink() const { return _link; }
    int getShareNum() const { return _shareNum; }
    int getShareTotal() const { return _shareTotal; }
    int getShareTarget() const { return _shareTarget; }
    int getMomentsRewardType() const { return _momentsRewardType; }
    int getMomentsRewardNum() const { return _momentsRewardNum; }
    int getFriendRewardType() const { return _friendRewardType; }
    int getFriendRewardNum() const { return _friendRewardNum; }
    engine::Scale9Sprite* getFrame() const { return _frame; }
    BaseButton* getMomentsButton() const { return _momentsButton; }
    BaseButton* getFriendButton() const { return _friendButton; }
    engine::Label* getCountLabel() const { return _countLabel; }
    // The screenshot in the frame, once painted; null before (or when the capture failed).
    engine::Sprite* getPhoto() const { return _photo; }

private:
    WeChatSharePop();
    BaseButton* addShareButton(const std::string& image, const engine::Vec2& position, int zOrder,
                               void (WeChatSharePop::*action)(), int rewardType, int rewardNum, int labelTag);
    void share(int target);
    // Shares to `target` through the messaging app once the screenshot's file is written.
    void sendShare(int target);

    // The screenshot's file being written; shares wait for it. Engine thread only.
    struct PhotoJob {
        bool done = false;
        std::vector<std::function<void()>> waiting;
        // Marks it written (or failed) and runs what waited, in order.
        void finish();
    };
    void whenPhotoSaved(std::function<void()> fn);
    void showPhoto(engine::Texture2D* texture);

    HomeScene* _homeScene = nullptr;          // not owned
    NewClothesScene* _clothesScene = nullptr; // not owned
    engine::Size _winSize;
    engine::Scale9Sprite* _frame = nullptr; // children, owned by the scene graph
    BaseButton* _momentsButton = nullptr;
    BaseButton* _friendButton = nullptr;
    engine::Label* _countLabel = nullptr;
    engine::Sprite* _photo = nullptr;
    std::string _photoName;
    std::string _photoPath;
    std::string _link;
    std::string _text1;
    std::string _text2;
    int _shareNum = 0;
    int _shareTotal = 0;
    int _shareTarget = Share_None;
    int _momentsRewardType = 0;
    int _momentsRewardNum = 0;
    int _friendRewardType = 0;
    int _friendRewardNum = 0;
    std::shared_ptr<PhotoJob> _photoJob;
    // Held by the pop alone: the written file reaches the pop only while it lives.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
