// Armature files (".ExportJson", from packages) through the armature reader. What it accepts keeps its
// promises: every bone's parent is an earlier bone, and names are unique.

#include <set>
#include <string>

#include "engine/armature/ArmatureData.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only the first input starts the engine; later ones share it, with no reset in between.
    fuzz::engine();
    auto file = engine::ArmatureFileData::parse(fuzz::text(data, size), "fuzz.ExportJson");
    // Refusing an input is a normal outcome: the rules below bind only what the reader accepted.
    if (!file)
        return 0;
    fuzz::check(!file->armatures.empty(), "a file read has an armature");
    std::set<std::string> armatureNames;
    for (const auto& armature : file->armatures) {
        fuzz::check(armatureNames.insert(armature->name).second, "armature names are unique");
        // Fresh for each armature, so two armatures may use the same bone name.
        std::set<std::string> bones;
        for (const engine::BoneData& bone : armature->bones) {
            // Runs before the bone's own name goes in, so a bone that names itself as parent fails
            // too; an empty parent passes.
            fuzz::check(bone.parent.empty() || bones.count(bone.parent) == 1, "a bone's parent is an earlier bone");
            fuzz::check(bones.insert(bone.name).second, "bone names are unique");
            // Compares addresses: the lookup must return this very element, not an equal copy.
            fuzz::check(armature->getBone(bone.name) == &bone, "a bone is found by its name");
        }
        std::set<std::string> movements;
        for (const engine::MovementData& movement : armature->animation.movements) {
            fuzz::check(movements.insert(movement.name).second, "movement names are unique");
            fuzz::check(movement.duration >= 1, "a movement lasts at least one frame");
        }
    }
    return 0;
}
