#pragma once
// The location-change scene: between the cover fade and the target scene it preloads the target's sprite
// sheets and then opens the target. The travel animation and the change-scene request come with the home
// screen.

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/ui/GameScene.h"

class NetCheckScene : public GameScene {
public:
    static NetCheckScene* create();
    static NetCheckScene* createGameScene();
    bool init() override;

    // Shows the loading panel, then enterScene.
    void initView(ChangeLocationIds* record);
    // Once running: preloads the target's sheets, then GameManager::toLocation.
    void enterScene(ChangeLocationIds* record);
    ChangeLocationIds* getRecord() const { return record.get(); }

protected:
    NetCheckScene() = default;

private:
    void texturesLoaded();
    engine::RefPtr<ChangeLocationIds> record;
};
