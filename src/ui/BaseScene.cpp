/*
 * Builds the base layer and derives its reference points from the window size once, in init; a
 * later change of window size does not update them.
 */
#include "src/ui/BaseScene.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

BaseScene* BaseScene::create() {
    return createWithInit(new BaseScene);
}

Scene* BaseScene::createScene() {
    Scene* scene = Scene::create();
    // If the layer cannot be made, the caller still gets a scene, just an empty one.
    if (BaseScene* layer = create())
        scene->addChild(layer);
    return scene;
}

BaseScene::~BaseScene() = default;

bool BaseScene::init() {
    if (!Layer::init())
        return false;
    winSize = Director::getInstance()->getWinSize();
    centerPos = Vec2(winSize.width / 2, winSize.height / 2);
    leftBottomPos = Vec2(0, 0);
    leftTopPos = Vec2(0, winSize.height);
    rightBottomPos = Vec2(winSize.width, 0);
    rightTopPos = Vec2(winSize.width, winSize.height);
    return true;
}
