#pragma once
// Writers of armature fixtures: armature files in the project's format (engine/armature/
// ArmatureData.h) and sprite sheets of solid-colour frames for their skins.
//
//     ArmatureFixture figure("vuxo_test_rect", Size(200, 420));
//     figure.sheet("vuxo_test_rect0.plist").bone("body", "body.png").bone("suit_b1", "tm.png", 3, "body", {0, 180})
//           .movement("roading1", 30);
//     figure.write(resPath() + "bones/vuxo_test_rect.ExportJson");
//     writeFrameSheet(resPath() + "bones/vuxo_test_rect0.plist", {{"body.png", {40, 80}, 0xff0000ff},
//                                                                {"tm.png", {4, 4}, 0x00000000}});

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine::testing {

struct FixtureFrame {
    std::string name;
    Size size{8, 8};
    uint32_t rgba = 0xffffffffu; // 0xRRGGBBAA; 0 for a transparent frame such as "tm.png"
};

// Writes `plistFullPath` and its texture (the same name with ".png") holding `frames` side by
// side. Folders are made as needed. False when a file cannot be written.
bool writeFrameSheet(const std::string& plistFullPath, const std::vector<FixtureFrame>& frames);

class ArmatureFixture {
public:
    explicit ArmatureFixture(std::string name, const Size& box = Size(100, 200));

    // A bone; `parent` empty for a root bone, `position` relative to the parent.
    ArmatureFixture& bone(const std::string& name, const std::string& frame = "", int z = 0,
                          const std::string& parent = "", const Vec2& position = Vec2::ZERO);
    ArmatureFixture& movement(const std::string& name, int duration = 30, bool loop = false, int durationTo = 0);
    // A sheet the file lists (relative to the file's folder, or a search-path name).
    ArmatureFixture& sheet(const std::string& plistName);

    const std::string& name() const { return name_; }
    // The file's text, holding this armature and `others`.
    std::string toJson(const std::vector<ArmatureFixture>& others = {}) const;
    // Writes the file (folders made as needed); false when it cannot.
    bool write(const std::string& fullPath, const std::vector<ArmatureFixture>& others = {}) const;

private:
    struct Bone {
        std::string name, frame, parent;
        int z;
        Vec2 position;
    };
    struct Movement {
        std::string name;
        int duration;
        bool loop;
        int durationTo;
    };

    std::string name_;
    Size box_;
    std::vector<Bone> bones_;
    std::vector<Movement> movements_;
    std::vector<std::string> sheets_;
};

} // namespace engine::testing
