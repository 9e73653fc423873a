#pragma once
// The game-state holder and scene router for the whole run: the current location and scenery, the pointer
// task type, the shop tab, the last location change, shared UI flags and the current scene; and the one way
// between locations, shops, the wardrobe and the settings (`gotoLocation`).
//
//   Fields      get/set pairs (getresPath is always the empty text)
//   Routing     gotoLocation, backToCity, fadeScene, fadeEnd, toLocation
//   Resources   loadTexture, removeTexture, loadMusic, getWinScale, getRPath
//   Downloads   runFileDownload
//   Flags       setPayKey/getPayKey, isPopSuccess, sumbitGost
//   Music       pauseAllMusic, playAllMusice (around voice chat)
//   Reset       collectAll, resetGameData
//
// A change: gotoLocation -> (cover fades in over 1 s ->) fadeEnd -> the location-change scene (travel, server,
// loadTexture) -> toLocation -> the target, with the cover fading out over 1 s. Engine thread only.

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"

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
    // Always returns false.
    bool loadTexture(int locationId, TextureCallback callback, bool second);
    void removeTexture(int locationId);
    void loadMusic(int locationId);
    void removeMusic(int locationId) { (void)locationId; }
    float getWinScale() const;
    std::string getRPath(const std::string& path, bool flag) const;

    // --- downloads ---
    // Offers the second resource packages when the device's copy is older or smaller; true when one is due.
    bool runFileDownload(bool flag);
    void gotoDownload() {}

    // --- flags ---
    void setPayKey(bool pending);
    bool getPayKey() const;
    bool isPopSuccess();
    bool sumbitGost();

    // --- music ---
    void pauseAllMusic();
    void playAllMusice();

    // --- reset ---
    // Whatever lies on the current scene is collected.
    void collectAll();
    // Empties the game state the router and the scenes hold.
    void resetGameData();

    // The "usekey%d" key of `number`.
    static std::string useKey(int number);

protected:
    std::string resPath;
    engine::RefPtr<ChangeLocationIds> recordChangeLocation;

private:
    friend struct engine::SingletonAccess;
    GameManager();
    engine::Node* makeCover() const;
};

#undef GAME_MANAGER_FIELD
