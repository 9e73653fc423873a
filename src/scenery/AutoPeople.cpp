/*
 * Shows a figure either as a single named armature or through the base model's own data, depending
 * on the outfit text. Both ways end at 0.9 scale.
 */
#include "src/scenery/AutoPeople.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Log.h"

AutoPeople* AutoPeople::create() {
    return engine::createWithInit(new AutoPeople);
}

AutoPeople::~AutoPeople() = default;

bool AutoPeople::init() {
    if (!UserSkeletonModel::init())
        return false;
    _armature = nullptr;
    scheduleUpdate();
    return true;
}

void AutoPeople::initPeople(const std::string& outfit, Gender gender) {
    // A comma marks a list: "a,b" goes to initWithData, while "a" is tried as an armature name.
    const bool list = outfit.find(',') != std::string::npos || outfit.empty() || outfit == " ";
    if (list || !isArmatureName(outfit)) {
        if (!list)
            ENGINE_LOGW("AutoPeople", "outfit names no armature; the bare figure is shown");
        // Drops the armature of an earlier call, so it does not stay beside the new figure.
        if (_armature) {
            _armature->removeFromParent();
            _armature = nullptr;
        }
        initWithData(gender, list ? outfit : std::string());
        setModelScale(0.9f);
        return;
    }
    ENGINE_LOGI("AutoPeople", "---%s", outfit.c_str());
    if (engine::Armature* armature = loadNamedArmature(outfit)) {
        armature->getAnimation()->playWithIndex(0);
        armature->setScale(0.9f);
        runRandomAction();
    }
}
