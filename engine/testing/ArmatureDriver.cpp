/*
 * Fires armature events and reads back what an armature played and shows. Everything goes through
 * the armature passed in: events and plays through its animation, displays through its bones. No
 * state is kept here, so each call reads the armature as it stands.
 */
#include "engine/testing/ArmatureDriver.h"

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"

namespace engine::testing {

void fireMovementEvent(Armature* armature, MovementEventType type, const std::string& movementId) {
    ArmatureAnimation* animation = armature->getAnimation();
    // An empty id is replaced by the current movement's id, read at the time of the call.
    animation->emitMovementEvent(type, movementId.empty() ? animation->getCurrentMovementID() : movementId);
}

const std::vector<MovementPlay>& armaturePlays(const Armature* armature) {
    return armature->getAnimation()->getPlays();
}

std::vector<std::string> playedMovements(const Armature* armature) {
    std::vector<std::string> names;
    for (const MovementPlay& p : armaturePlays(armature))
        names.push_back(p.movementId);
    return names;
}

std::map<std::string, std::string> boneDisplays(const Armature* armature) {
    // Keyed by name, so of two bones sharing a name the later one's frame is kept.
    std::map<std::string, std::string> shown;
    for (const Bone* bone : armature->getBones())
        shown[bone->getName()] = bone->getDisplayFrameName();
    return shown;
}

std::string boneDisplay(const Armature* armature, const std::string& bone) {
    const Bone* b = armature->getBone(bone);
    return b ? b->getDisplayFrameName() : std::string();
}

} // namespace engine::testing
