#pragma once
// The fixture of the road tests: the built resource tree copied into the test's folder, and the road's settings
// for it (no captures, nothing printed).

#include <filesystem>

#include "engine/fs/FileUtils.h"
#include "engine/testing/EngineTest.h"
#include "player/GameRoad.h"

namespace roadtest {

class RoadTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::filesystem::copy(GROVE_RES_DIR, resPath(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        engine::FileUtils::invalidateLookups();
    }
    player::RoadConfig config() const {
        player::RoadConfig made;
        made.host.resourceRoot = resPath();
        made.host.writablePath = writablePath();
        made.print = false;
        return made;
    }
};

} // namespace roadtest
