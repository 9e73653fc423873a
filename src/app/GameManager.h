#pragma once
// The game-state holder and scene router for the whole run: the current location and scenery, the pointer
// task type, the shop tab, the last location change, shared UI flags and the current scene; and the one way
// between locations, shops, the wardrobe and the settings (`gotoLocation`).
//
//   Fields      get/set pairs (getresPath is always the empty text)
//   Routing     gotoLocation, backToCity, fadeScene, fadeEnd, toLocation
//   Resources   loadTexture, removeTexture, loadMusic, getWinScale, getRPath
//   Downloads   runFileDownload
//   Flags       setPayKey/getPayKey, isPopSuccess, sumbitGost, loadingView
//   Music       pauseAllMusic, playAllMusice (around voice chat)
//   Queues      pushPopData, pushProData, pushRewardQue, pushShowRoomData and the four queues
//   Collect     getCollectData, updateCollect (180 s cool-downs, one ends per clock tick)
//   Reset       collectAll, resetGameData
//
// A change: gotoLocation -> (cover fades in over 1 s ->) fadeEnd -> the location-change scene (travel, server,
// loadTexture) -> toLocation -> the target, with the cover fading out over 1 s. Engine thread only.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/FallData.h"
#include "src/app/PopData.h"
#include "src/app/ProData.h"
#include "src/app/RewardStruct.h"
#include "src/app/ShowRoomData.h"
#include "src/store/RewardData.h"

namespace engine {
class Node;
class Texture2D;
struct SingletonAccess;
} // namespace engine

class GameScene;

#define GAME_MANAGER_FIELD(Type, name)                                                                                 \
public:                                                                                                                \
    virtual Type get##name() const {                                                                                   \
        return name;                                                                                                   \
    }                                                                                                                  \
    virtual void set##name(Type value) {                                                                               \
        name = std::move(value);                                                                                       \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    Type name{};

class GameManager : public engine::Ref {
public:
    static constexpr int kWardrobe = -100;
    static constexpr int kRechargeShop = -200;
    static constexpr int kSettings = -300;
    static constexpr int kCoverZOrder = 1000;
    static constexpr float kCoverFadeTime = 1.0f;
    using TextureCallback = std::function<void(engine::Texture2D*)>;

    static GameManager* getInstance();
    // The holder if it exists, else null (never makes one); for code that runs while the run is torn down.
    static GameManager* getExisting();
    ~GameManager() override;

    GAME_MANAGER_FIELD(int, curLocationId)
    GAME_MANAGER_FIELD(int, curSceneryId)
    GAME_MANAGER_FIELD(PointerTaskType, pointerTaskType)
    GAME_MANAGER_FIELD(int, shopType)
    GAME_MANAGER_FIELD(int, buyDiamondSuccess)
    GAME_MANAGER_FIELD(std::string, DbName)
    GAME_MANAGER_FIELD(std::string, musicName)
    GAME_MANAGER_FIELD(bool, CurShowPop)
    GAME_MANAGER_FIELD(bool, CurOpenChat)
    GAME_MANAGER_FIELD(bool, CurClickCallPhone)
    GAME_MANAGER_FIELD(bool, CurClickTaskBar)
    GAME_MANAGER_FIELD(bool, GoToScene)
    GAME_MANAGER_FIELD(bool, isSumbitGost)
    GAME_MANAGER_FIELD(bool, TalkOpen)
    GAME_MANAGER_FIELD(bool, CurVisitOtherPeopleApartment)
    GAME_MANAGER_FIELD(int, CurVisitApartmentId)
    // The scene that entered last; not owned, cleared when that scene leaves.
    GAME_MANAGER_FIELD(GameScene*, CurScene)
    GAME_MANAGER_FIELD(bool, IsLogin)
    // The second-package download scene once started from the offer alert; not owned, only tested for null.
    GAME_MANAGER_FIELD(engine::Ref*, loadResScene)

public:
    // The last change (retained), or null.
    virtual ChangeLocationIds* getrecordChangeLocation() const { return recordChangeLocation.get(); }
    virtual void setrecordChangeLocation(ChangeLocationIds* record) { recordChangeLocation = record; }
    // The resource path prefix: the empty text for the whole run.
    virtual std::string getresPath() const { return std::string(); }
    virtual void setresPath(std::string value) { resPath = std::move(value); }

    // --- routing ---
    void gotoLocation(SceneChangeType changeType, int locationId, PointerTaskType pointerType, bool isAnimate,
                      int carId, int visitUid);
    // Type 2 to the city of the current location (its id with the last decimal digit 0), plain travel.
    void backToCity();
    void fadeScene(ChangeLocationIds* record);
    void fadeEnd(ChangeLocationIds* record);
    // Opens the target scene; called by the location-change scene when it has finished.
    void toLocation(int locationId, ChangeLocationIds* record);

    // --- resources ---
    // Loads the location's sprite sheet (the second one with `second`); `callback` gets the texture, or null
    // when the sheet is missing so the change goes on. A missing second sheet returns at once without a call.
    // True when an asynchronous load of the picture started (its callback follows).
    bool loadTexture(int locationId, TextureCallback callback, bool second);
    void removeTexture(int locationId);
    // The sheets the screen `toLocation` opens for `locationId` draws from besides its scenery's, as paths under
    // the resource root (those that exist); the location change loads them ahead.
    std::vector<std::string> screenSheets(int locationId) const;
    void loadMusic(int locationId);
    void removeMusic(int locationId) { (void)locationId; }
    float getWinScale() const;
    std::string getRPath(const std::string& path, bool flag) const;

    // --- downloads ---
    // Offers the second resource packages when the device's copy is older or smaller; true when one is due.
    bool runFileDownload(bool flag);
    // Whether the last runFileDownload put its prompt up (false when nothing was due, a download scene already
    // existed or there was no scene to show it on).
    bool getDownloadOffered() const { return downloadOffered; }
    void gotoDownload() {}

    // --- flags ---
    // Sets and flushes the pending-payment flag; `saved(ok)` on the engine thread once it is on the device
    // (a later frame, never inside the call).
    void setPayKey(bool pending, std::function<void(bool saved)> saved = nullptr);
    bool getPayKey() const;
    bool isPopSuccess();
    bool sumbitGost();
    // A loading panel: the picture "gotoLogin.png" at the window centre raised by 25, with a random tip and
    // a random story figure on it; autoreleased, null without the picture.
    engine::Node* loadingView() const;

    // --- music ---
    void pauseAllMusic();
    void playAllMusice();

    // --- reset ---
    // Whatever lies on the current scene is collected.
    void collectAll();
    // Empties the game state the router and the scenes hold.
    void resetGameData();

    // --- queues ---
    // Records are held by the holder: consumers read the head and pop it off; `resetGameData` drops them.
    // Queues a pop-up request unless one with the same id, type and value is queued (priority not compared);
    // a priority of 0 or less becomes 4. Without a feed pop-up (type 5) at the head the newest request goes
    // before the ones ahead of the first feed pop-up. Returns whether it queued one.
    bool pushPopData(int id, InfoPopType type, int value, int priority);
    // Queues a progress entry unless one with the same progress, kind, show kind and task id is queued. A
    // reward given becomes the holder's copy in `getproReward`, queued or not.
    void pushProData(const std::string& title, const std::string& content, int progress, ProType proType,
                     ShowType showType, int taskId, const RewardData* reward, int medalId);
    // Queues a copy unless one with the same task id, location id and pointer type is queued.
    void pushRewardQue(const RewardStruct& reward);
    // Queues a reward show; no duplicate test.
    void pushShowRoomData(const std::string& title, const std::string& content, const std::string& reward);
    std::deque<PopData>& getpopDataQue() { return popDataQue; }
    // Entries are shared so the strip that shows the head keeps it while the queue moves on.
    std::deque<std::shared_ptr<ProData>>& getproDataQue() { return proDataQue; }
    // The level-up reward is appended here directly, without the duplicate test.
    std::deque<RewardStruct>& getrewardQue() { return rewardQue; }
    std::deque<ShowRoomData>& getshowRoomQue() { return showRoomQue; }
    // The reward of the last progress entry pushed with one; null when none. Owned by the holder.
    const RewardData* getproReward() const { return proReward ? &*proReward : nullptr; }

    // --- collectibles ---
    // The payout of a tapped collectible (0-2 coins, 0-2 experience, stamina 1 in 10), or null while that
    // id cools down (180 s of the game clock from its last payout).
    engine::RefPtr<FallData> getCollectData(int id);
    // Ends the cool-down of the lowest id that has expired, at most one per call.
    void updateCollect(float dt);
    const std::map<int, double>& getcollectTimes() const { return collectTimes; }
    static constexpr int kCollectCoolDown = 180;

    // The "usekey%d" key of `number`.
    static std::string useKey(int number);

protected:
    std::string resPath;
    engine::RefPtr<ChangeLocationIds> recordChangeLocation;
    std::deque<PopData> popDataQue;
    std::deque<std::shared_ptr<ProData>> proDataQue;
    std::optional<RewardData> proReward;
    std::deque<RewardStruct> rewardQue;
    std::deque<ShowRoomData> showRoomQue;
    // Collectible id -> end of its cool-down, seconds of the game clock.
    std::map<int, double> collectTimes;

private:
    friend struct engine::SingletonAccess;
    GameManager();
    engine::Node* makeCover() const;

    bool downloadOffered = false;
};

#undef GAME_MANAGER_FIELD
