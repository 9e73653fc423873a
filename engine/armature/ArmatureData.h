#pragma once
// Armature data, as read from this project's armature files (".ExportJson"), and their reader.
//
// A file is one JSON object:
//
//     {
//       "sheets": ["vuxo_test_rect0.plist"],
//       "armatures": [
//         {
//           "name": "vuxo_test_rect",
//           "box": {"width": 200, "height": 420},
//           "bones": [
//             {"name": "body", "x": 100, "y": 0, "z": 0, "frame": "body.png"},
//             {"name": "suit_b1", "parent": "body", "x": 0, "y": 180, "z": 3, "frame": "tm.png"}
//           ],
//           "movements": [
//             {"name": "roading1", "duration": 30, "loop": false, "durationTo": 0}
//           ]
//         }
//       ]
//     }
//
// sheets     sprite sheets (plist) holding the skins' frames: beside the file first, else through
//            the search paths. Optional.
// armatures  one or more; "name" is required and is what `Armature::create` takes.
// box        the armature node's content size (its bounding box before transforms). Optional, 0 x 0.
// bones      in drawing-list order; "name" required and unique. "parent" names an earlier bone (absent
//            or empty: a root bone). "x", "y" place the bone relative to its parent; a root bone's
//            are in the armature's content box (origin lower-left, y up). "z" is the bone's local z in
//            the armature (default 0). "frame" is the sprite frame of its default skin, display 0
//            (absent or empty: no skin).
// movements  "name" required and unique; "duration" in frames at 60 a second (default and minimum 1);
//            "loop" the default loop setting (default false); "durationTo" the default blend-in in
//            frames (default 0; kept for callers, bones hold their pose).
//
// Numbers may be integers or reals. Unknown members are ignored.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

struct BoneData {
    std::string name;
    std::string parent; // empty for a root bone
    Vec2 position;      // relative to the parent bone (a root bone: in the content box)
    int z = 0;
    std::string frame; // default skin's sprite frame; empty for none
};

struct MovementData {
    std::string name;
    int duration = 1; // frames
    bool loop = false;
    int durationTo = 0;
};

// The movements of one armature, in file order.
struct AnimationData {
    std::vector<MovementData> movements;

    // The movement of that name, or null.
    const MovementData* getMovement(const std::string& name) const;
    std::vector<std::string> getMovementNames() const;
    int getMovementCount() const { return static_cast<int>(movements.size()); }
};

struct ArmatureData {
    std::string name;
    Size box;
    std::vector<BoneData> bones;
    AnimationData animation;

    // The bone of that name, or null.
    const BoneData* getBone(const std::string& name) const;
};

// One parsed armature file.
struct ArmatureFileData {
    std::vector<std::string> sheets;
    std::vector<std::shared_ptr<const ArmatureData>> armatures;

    // Parses the text of a file. Null plus one log line naming `source` when the text is not an
    // armature file (bad JSON, no armature, a nameless or repeated armature, bone or movement).
    // A parent that is not an earlier bone is logged and the bone becomes a root bone.
    static std::unique_ptr<ArmatureFileData> parse(std::string_view text, const std::string& source);
};

} // namespace engine
