#pragma once
// Figure tests: the bubble fixture (a running home scene, the bubble images and texts, story character 3
// "Ann" wearing "1001,2001") with the packaged figure content on the search paths and the packaged clothes
// catalogue, which holds the two fallback outfits as non-player items on the lady's body; a ready-made armature
// "rex_suit" under bones/; and a scenery layer with a person node on the home scene.

#include <string>

#include "engine/armature/Armature.h"
#include "engine/fs/FileUtils.h"
#include "engine/testing/ArmatureFixture.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "tests/src/dialogue/BubbleFixture.h"

namespace figure_test {

class FigureTest : public dialogue_test::BubbleTest {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath(GROVE_RES_DIR "/");
        const std::vector<uint8_t> catalogue = files->readBytes(GROVE_RES_DIR "/db/clothes_db.db3");
        ASSERT_FALSE(catalogue.empty());
        ASSERT_TRUE(files->createDirectory(writablePath() + "db"));
        const std::string copy = writablePath() + "db/clothes_db.db3";
        ASSERT_TRUE(files->writeBytes(copy, catalogue.data(), catalogue.size()));
        engine::testing::ArmatureFixture rex("rex_suit", engine::Size(120, 300));
        rex.bone("body", "rex_body.png").movement("stand", 30, true).movement("roading1", 30);
        ASSERT_TRUE(rex.write(resPath() + "bones/rex_suit.ExportJson"));
        ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "bones/rex_suit0.plist",
                                                     {{"rex_body.png", {40, 80}, dialogue_test::kRed}}));
        layer = SceneryTaskLayer::create();
        home->addChild(layer, 0);
        node = SceneryNode::create();
        node->setPosition(400, 100);
        layer->addChild(node);
    }

    static std::string armatureName(const UserSkeletonModel* figure) {
        return figure->getArmature() ? figure->getArmature()->getName() : "(none)";
    }

    SceneryTaskLayer* layer = nullptr;
    SceneryNode* node = nullptr;
};

} // namespace figure_test
