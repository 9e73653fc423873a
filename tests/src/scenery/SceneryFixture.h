#pragma once
// Scenery tests: the bubble fixture (a running home scene, UI texts, a content database with the location
// table) with the packaged scenery files (content/scenery_json: the street 13, the bar 15, the narrow layers
// 16, the home 40) on the search paths, every picture they and the list menus show as a solid frame, texts
// 99 to 114, and a builder of a scenery layer at a location as the home scene makes one.
//
// Pictures (w x h, colour): street_far 100x100 red, street_middle 100x100 green, street_front 100x100
// yellow, every other scenery picture and icon 40x40 grey, bar_bk 100x60 blue.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/ArmatureFixture.h"
#include "src/app/GameManager.h"
#include "src/scenery/SceneryMoveLayer.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "tests/src/dialogue/BubbleFixture.h"

namespace scenery_test {

constexpr uint32_t kFar = 0xff0000ffu;
constexpr uint32_t kMiddle = 0x00ff00ffu;
constexpr uint32_t kFront = 0xffff00ffu;
constexpr uint32_t kPicture = 0x808080ffu;

// A scrolling layer a test can make; it counts the drags past either end.
class TestMoveLayer : public SceneryMoveLayer {
public:
    static TestMoveLayer* create() { return engine::createWithInit(new TestMoveLayer); }
    void touchLeft() override {
        ++lefts;
        SceneryMoveLayer::touchLeft();
    }
    void touchRight() override {
        ++rights;
        SceneryMoveLayer::touchRight();
    }
    int lefts = 0;
    int rights = 0;

protected:
    TestMoveLayer() = default;
};

class SceneryTest : public dialogue_test::BubbleTest {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(GROVE_RES_DIR "/");
        uiTexts({{99, "Buy"}, {100, "Close"}, {111, "Locked"}, {112, "Come back later"}, {114, " job"}});
        std::vector<engine::testing::FixtureFrame> frames = {{"street_far.png", {100, 100}, kFar},
                                                             {"street_middle.png", {100, 100}, kMiddle},
                                                             {"street_front.png", {100, 100}, kFront},
                                                             {"bar_bk.png", {100, 60}, dialogue_test::kBlue}};
        for (const char* name : {"btn_back.png",
                                 "btn_cafe.png",
                                 "btn_mail.png",
                                 "street_plane.png",
                                 "street_car.png",
                                 "street_taxi.png",
                                 "street_bin.png",
                                 "street_tree.png",
                                 "bar_room.png",
                                 "home_wall.png",
                                 "slot_bed.png",
                                 "slot_lamp.png",
                                 "slot_table.png",
                                 "home_car.png",
                                 "home_bus.png",
                                 "home_plane.png",
                                 "studio_back.png",
                                 "studio_front.png",
                                 "pic.png",
                                 "btn_lock.png",
                                 "btn_star.png",
                                 "furniture_choose.png",
                                 "btn_praise_ico.png",
                                 "btn_satire_ico.png",
                                 "list_btn_back_02.png",
                                 "icon_star.png",
                                 "icon_love.png"})
            frames.push_back({name, {40, 40}, kPicture});
        ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "ui/scenery.plist", frames));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/scenery.plist"));
    }

    // The player stands at `location`.
    static void at(int location) {
        GameManager::getInstance()->setcurLocationId(location);
        UserDB::getInstance()->setCurLocation(location);
    }
    // Builds `layer` from scenery `sceneryId` at `location` (the home scene's too) as the home scene does,
    // and shows it.
    template <class Layer>
    Layer* build(Layer* layer, int sceneryId, int location, const std::vector<std::string>& owned = {},
                 const std::vector<int>& garbage = {}) {
        at(location);
        home->setData(location, 4);
        layer->setHomeScene(home);
        layer->setlocationId(location);
        layer->setScenery(sceneryId, owned, garbage);
        home->addChild(layer, 3);
        return layer;
    }
    // The alerts shown on the home scene.
    size_t alerts() const { return engine::testing::findAll<AlertPop>(home).size(); }
    // Writes scenery file `id` below res/.
    void sceneryFile(int id, const std::string& json) {
        writeResource("scenery_json/scenery_" + std::to_string(id) + ".json", json);
    }
    // A scenery `width` wide with one layer as wide, holding `components` (JSON objects joined by ",").
    void oneLayer(int id, int width, const std::string& components) {
        const std::string w = std::to_string(width);
        sceneryFile(id,
                    "{\"layer\": [{\"width\": " + w + ", \"component\": [" + components + "]}], \"width\": " + w + "}");
    }
    // Location rows: id, name, price, scenery type, home data.
    void locations(const std::vector<std::tuple<int, std::string, int, int, std::string>>& rows) {
        std::string sql;
        for (const auto& row : rows) {
            sql += "INSERT INTO location (id, name, price, scenery_type, data) VALUES (" +
                   std::to_string(std::get<0>(row)) + ", '" + std::get<1>(row) + "', " +
                   std::to_string(std::get<2>(row)) + ", " + std::to_string(std::get<3>(row)) + ", '" +
                   std::get<4>(row) + "');";
        }
        database(sql);
    }
    // The node of layer `layer` whose command is `cmd` and whose picture is `pat` (either may be empty).
    static SceneryNode* nodeOf(const SceneryLayer* scenery, size_t layer, const std::string& pat,
                               const std::string& cmd = "") {
        if (layer >= scenery->getLayerNodes().size())
            return nullptr;
        for (engine::Node* child : scenery->getLayerNodes()[layer]->getChildren()) {
            SceneryNode* node = dynamic_cast<SceneryNode*>(child);
            if (node && (pat.empty() || node->getpath() == pat) && (cmd.empty() || node->getactionCommand() == cmd))
                return node;
        }
        return nullptr;
    }
};

} // namespace scenery_test
