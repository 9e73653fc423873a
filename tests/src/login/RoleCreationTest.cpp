// Role creation: the first look, the gender buttons, the random button, the name check, the start, the wardrobe
// round trip and the server line.

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/testing/ArmatureDriver.h"
#include "engine/testing/EditBoxDriver.h"
#include "engine/text/Label.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginClientScene.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "tests/src/login/ServerLoginFixture.h"

namespace {

using logintest::ServerLoginFixture;

// Runs the role creation screen behind a gateway login, with Birch (id 2) as the last server used.
// The player's choices live in the figure, in the name box and in ClientInfoDB, and the tests pin
// down which action writes which of them. Opening stores a random name and outfit, the random
// button stores a new name, a gender switch changes the figure but not the stored outfit, and the
// start button stores the final choice. The wardrobe stores its outfit on the way back, while text
// typed but not started is lost.
class RoleCreationTest : public ServerLoginFixture {
protected:
    void SetUp() override {
        // The server list is set before the login because the gateway's reply is what carries it
        // to the client.
        ServerLoginFixture::SetUp();
        setServers({{1, "Maple", 1, 0, ""}, {2, "Birch", 1, 0, ""}}, 2);
        loginAtGateway();
    }
    NewCreateRoleScene* openCreation() {
        NewCreateRoleScene* scene = NewCreateRoleScene::createGameScene();
        runScene(scene->getScene());
        return scene;
    }
    // Reads the line from the label on the server button. If the label is missing, the replacement
    // text makes the comparison fail with a readable message instead of a crash.
    std::string serverLine(NewCreateRoleScene* scene) {
        auto* line = dynamic_cast<engine::Label*>(
            scene->getServerButton()->getButtonSpriteBg()->getChildByTag(NewCreateRoleScene::kServerLineTag));
        return line ? line->getString() : std::string("(no line)");
    }
};

// Opened from the server choice, the screen waits for the figure's underwear and the decorations' sheets,
// decoded on the loader thread, so that building it decodes neither.
TEST_F(RoleCreationTest, OpensOnceItsSheetsAreDecoded) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Both conditions are needed for the test to mean something: the sheet has to exist to be
    // loaded, and it must not be loaded yet, or the check at the end would hold without any
    // loading.
    ASSERT_TRUE(engine::FileUtils::getInstance()->exists(UserSkeletonModel::defaultSheet()));
    ASSERT_FALSE(frames->isSpriteFramesWithFileLoaded(UserSkeletonModel::defaultSheet()));
    // Holding the completions keeps the loads unfinished for as long as the test wants, so the
    // missing screen after the first tick shows that it really waits for them.
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(true);
    NewCreateRoleScene::openWhenLoaded();
    tick();
    EXPECT_EQ(running<NewCreateRoleScene>(), nullptr);
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(false);
    // Two ticks give the released completions, and the scene change that follows them, time to
    // run.
    tick();
    tick();
    NewCreateRoleScene* scene = running<NewCreateRoleScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(UserSkeletonModel::defaultSheet()));
    EXPECT_GE(all<engine::Armature>(scene).size(), 3u) << "the figure and the two decorations";
}

TEST_F(RoleCreationTest, FirstLookIsALadyInFreeClothesWithAStoredRandomName) {
    NewCreateRoleScene* scene = openCreation();
    ASSERT_NE(scene->getUserModel(), nullptr);
    EXPECT_EQ(scene->getUserModel()->getGender(), UserSkeletonModel::Lady);
    // The scale marks the chosen gender: the active button is at 1.0 and the other one at 0.8.
    EXPECT_FLOAT_EQ(scene->getGirlButton()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(scene->getBoyButton()->getScale(), 0.8f);
    ClientInfoDB* info = ClientInfoDB::getInstance();
    EXPECT_FALSE(info->getnewName().empty());
    EXPECT_EQ(scene->getNameBox()->getText(), info->getnewName());
    EXPECT_EQ(scene->getNameBox()->getMaxLength(), 14);
    EXPECT_FALSE(info->getnewClothes().empty()) << "the random outfit is stored";
    EXPECT_EQ(info->getnewClothes(), scene->getUserModel()->getDecorationStr());
    // The line is the id, the word from text 127, two spaces and the server's name.
    EXPECT_EQ(serverLine(scene), "2" + text(127) + "  Birch");

    std::vector<std::string> decorations;
    for (engine::Armature* armature : all<engine::Armature>(scene)) {
        // The figure contains an armature of its own, which is skipped here; the two left over are
        // the decorations, and "wait" is the one movement each has played.
        if (armature->getParent() == scene->getUserModel())
            continue;
        decorations.push_back(armature->getName());
        EXPECT_EQ(engine::testing::playedMovements(armature), (std::vector<std::string>{"wait"}));
    }
    EXPECT_EQ(decorations.size(), 2u);
}

TEST_F(RoleCreationTest, AServerNotListedShowsItsIdAndWordOnly) {
    // The list holds ids 1 and 2, so 9 finds no name and the line ends after the word, without the
    // two spaces. The id is set before the screen opens because the line is read right after it is
    // built.
    ClientInfoDB::getInstance()->setserverIdBefore(9);
    EXPECT_EQ(serverLine(openCreation()), "9" + text(127));
}

// Taps the active gender first: if that tap dressed the figure again, the outfit would be drawn
// anew and could differ. The pointer to the figure stays usable across the real switch because the
// same object is re-initialised and not replaced.
TEST_F(RoleCreationTest, GenderButtons) {
    NewCreateRoleScene* scene = openCreation();
    UserSkeletonModel* figure = scene->getUserModel();
    const std::string outfit = figure->getDecorationStr();

    tapButton(scene->getGirlButton());
    EXPECT_EQ(figure->getGender(), UserSkeletonModel::Lady);
    EXPECT_EQ(figure->getDecorationStr(), outfit) << "the gender shown only clicks";

    tapButton(scene->getBoyButton());
    EXPECT_EQ(scene->getUserModel(), figure) << "the same figure, re-initialised";
    EXPECT_EQ(figure->getGender(), UserSkeletonModel::Man);
    EXPECT_FLOAT_EQ(scene->getBoyButton()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(scene->getGirlButton()->getScale(), 0.8f);
    EXPECT_FALSE(figure->getDecorationStr().empty()) << "dressed in free man clothes";
    EXPECT_EQ(ClientInfoDB::getInstance()->getnewClothes(), outfit) << "a switch does not store the outfit";

    tapButton(scene->getGirlButton());
    EXPECT_EQ(figure->getGender(), UserSkeletonModel::Lady);
    EXPECT_FLOAT_EQ(scene->getGirlButton()->getScale(), 1.0f);
}

TEST_F(RoleCreationTest, RandomDrawsANameItStoresAndShows) {
    NewCreateRoleScene* scene = openCreation();
    // Clears the stored name and puts other text in the box, so the checks cannot be met by the
    // name drawn when the screen opened.
    ClientInfoDB::getInstance()->setnewName("");
    scene->getNameBox()->setText("typed");
    tapButton(scene->getRandomButton());
    EXPECT_FALSE(ClientInfoDB::getInstance()->getnewName().empty());
    EXPECT_EQ(scene->getNameBox()->getText(), ClientInfoDB::getInstance()->getnewName());
    EXPECT_FALSE(scene->getUserModel()->getDecorationStr().empty());
}

// The limit is 27 bytes of UTF-8, not a number of characters: 27 Latin letters fit, but Chinese
// characters take three bytes each, so nine (27 bytes) pass and ten (30 bytes) fail. A forbidden
// word is found anywhere in the name, not just when it is the whole name.
TEST_F(RoleCreationTest, NameCheck) {
    struct Case {
        const char* reason;
        std::string name;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"a plain name", "Mira", true},
        {"empty", "", false},
        {"a forbidden word alone", "混蛋", false},
        {"a forbidden word inside", "Mi混蛋ra", false},
        {"27 bytes", std::string(27, 'a'), true},
        {"28 bytes", std::string(28, 'a'), false},
        {"nine three-byte characters (27 bytes)", "一二三四五六七八九", true},
        {"ten three-byte characters (30 bytes)", "一二三四五六七八九十", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(NewCreateRoleScene::isNameAccepted(c.name), c.accepted);
    }
}

TEST_F(RoleCreationTest, ARefusedNameAlertsAndStaysWithNothingStored) {
    NewCreateRoleScene* scene = openCreation();
    const std::string stored = ClientInfoDB::getInstance()->getnewName();
    engine::testing::EditBoxDriver box(scene->getNameBox());
    // The box opens with the random name in it, so it is emptied first; the driver then types as a
    // player would, with an edit that begins and ends.
    scene->getNameBox()->setText("");
    box.beginEdit();
    box.type("坏混蛋");
    box.endEdit();
    tapButton(scene->getStartButton());
    EXPECT_EQ(alertTitle(), text(184));
    EXPECT_EQ(alertContent(), text(185));
    // Gives a wrong scene change time to happen before the screen is checked to be the same one.
    settle();
    EXPECT_EQ(running<NewCreateRoleScene>(), scene);
    EXPECT_EQ(ClientInfoDB::getInstance()->getnewName(), stored);
}

TEST_F(RoleCreationTest, StartStoresGenderNameAndOutfitAndLogsIn) {
    NewCreateRoleScene* scene = openCreation();
    tapButton(scene->getBoyButton());
    engine::testing::EditBoxDriver box(scene->getNameBox());
    scene->getNameBox()->setText("");
    box.beginEdit();
    box.type("Juno");
    box.endEdit();
    // Taken before the start tap, because the figure belongs to the scene that the tap replaces.
    const std::string outfit = scene->getUserModel()->getDecorationStr();
    tapButton(scene->getStartButton());
    ASSERT_TRUE(playUntilRunning<LoginClientScene>());
    // The man's gender is stored as 0.
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getGender(), 0);
    EXPECT_EQ(ClientInfoDB::getInstance()->getnewName(), "Juno");
    EXPECT_EQ(ClientInfoDB::getInstance()->getnewClothes(), outfit);
}

TEST_F(RoleCreationTest, WardrobeRoundTripShowsItsOutfitAndTheStoredName) {
    NewCreateRoleScene* scene = openCreation();
    const std::string stored = ClientInfoDB::getInstance()->getnewName();
    tapButton(scene->getBoyButton());
    // Puts text in the box without starting, so it differs from the stored name and the screen
    // shown after the wardrobe reveals which of the two it uses.
    scene->getNameBox()->setText("typed, not started");
    tapButton(scene->getDressButton());
    ASSERT_TRUE(playUntilRunning<NewClothesScene>());
    NewClothesScene* wardrobe = running<NewClothesScene>();
    ASSERT_TRUE(wardrobe->getFromCreateRole());
    ASSERT_NE(wardrobe->getFigure(), nullptr);
    // The figure leaves with the wardrobe's scene, so its outfit is copied before the submit tap.
    const std::string outfit = wardrobe->getFigure()->getDecorationStr();

    advance(0.5); // the wardrobe's entrance
    tapButton(wardrobe->getSubmitButton());
    ASSERT_TRUE(playUntilRunning<NewCreateRoleScene>());
    NewCreateRoleScene* back = running<NewCreateRoleScene>();
    // The gender survives the round trip as well: the returning screen shows the man chosen before
    // the wardrobe, not the lady of a first look.
    EXPECT_EQ(back->getUserModel()->getGender(), UserSkeletonModel::Man);
    EXPECT_EQ(back->getUserModel()->getDecorationStr(), outfit);
    EXPECT_FLOAT_EQ(back->getBoyButton()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(back->getGirlButton()->getScale(), 0.8f);
    EXPECT_EQ(back->getNameBox()->getText(), stored) << "typed text is lost, the stored name shows";
    // Unlike a gender switch on the creation screen, submitting in the wardrobe does store the
    // outfit.
    EXPECT_EQ(ClientInfoDB::getInstance()->getnewClothes(), outfit);
}

TEST_F(RoleCreationTest, ServerButtonOpensTheChoiceWithItsCloseButton) {
    NewCreateRoleScene* scene = openCreation();
    tapButton(scene->getServerButton());
    ASSERT_TRUE(playUntilRunning<ChooseServerScene>());
    ServerListPop* pop = running<ChooseServerScene>()->getPop();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->getShowClose());
    settle();
    // 13001 is the login from SetUp; opening the choice adds no command to it.
    EXPECT_EQ(gatewayCmds(), (std::vector<int>{13001}));
}

} // namespace
