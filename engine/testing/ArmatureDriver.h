#pragma once
// Armature drivers and readers: fire movement events, list the plays, read what bones show.

#include <map>
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"

namespace engine {
class Armature;
}

namespace engine::testing {

// Calls the armature's movement callback now; an empty id means the current movement.
void fireMovementEvent(Armature* armature, MovementEventType type, const std::string& movementId = "");
// Every accepted play of the armature, in order.
const std::vector<MovementPlay>& armaturePlays(const Armature* armature);
// The names of the movements played, in order.
std::vector<std::string> playedMovements(const Armature* armature);
// Bone name -> sprite-frame name of the skin it shows ("" when none), for every bone.
std::map<std::string, std::string> boneDisplays(const Armature* armature);
// The frame name one bone shows; "" when it shows none or there is no such bone.
std::string boneDisplay(const Armature* armature, const std::string& bone);

} // namespace engine::testing
