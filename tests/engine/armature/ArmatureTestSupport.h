#pragma once
// The figure fixture shared by the armature tests: a sheet of solid-colour frames and one armature
// file under res/bones/, registered by the fixture.

#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/testing/ArmatureFixture.h"
#include "engine/testing/EngineTest.h"

namespace armaturetest {

constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kGreen = 0x00ff00ff;
constexpr uint32_t kBlue = 0x0000ffff;
constexpr const char* kFile = "bones/figure.ExportJson";

// Bones: body (red, root at (50, 20)), shirt (parent body, +(0, 60), z 2, "tm.png"), hat (parent
// body, +(0, 120), z 1, no skin), patch (parent body, +(0, 60), z 1, blue).
// Movements: "roading1" 3 frames once, "roading2" 2 frames looping, "wait" 4 frames looping.
class ArmatureTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(
            engine::testing::writeFrameSheet(resPath() + "bones/figure0.plist", {{"body.png", {20, 40}, kRed},
                                                                                 {"shirt.png", {10, 10}, kGreen},
                                                                                 {"patch.png", {10, 10}, kBlue},
                                                                                 {"tm.png", {4, 4}, 0}}));
        ASSERT_TRUE(figure().write(resPath() + kFile));
        ASSERT_TRUE(engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(kFile));
    }

    static engine::testing::ArmatureFixture figure() {
        engine::testing::ArmatureFixture f("figure", engine::Size(100, 200));
        f.sheet("figure0.plist")
            .bone("body", "body.png", 0, "", {50, 20})
            .bone("shirt", "tm.png", 2, "body", {0, 60})
            .bone("hat", "", 1, "body", {0, 120})
            .bone("patch", "patch.png", 1, "body", {0, 60})
            .movement("roading1", 3)
            .movement("roading2", 2, true)
            .movement("wait", 4, true);
        return f;
    }
};

} // namespace armaturetest
