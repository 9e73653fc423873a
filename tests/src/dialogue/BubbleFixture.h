#pragma once
// Bubble tests: the talk fixture with a running home scene (the home scene of the trigger-task set), the
// bubble images as solid-colour frames, the texts the bubbles show, a player with money, stamina, K-value and
// fans, story character 3 ("Ann"), and an owner that records every event it hears.
//
// Frames (w x h, colour): bubble_small 60x60 white; the plates 200x40 blue; xinxin_bg 30x30 red; rank_e 20x20
// magenta; list_btn_front_01 20x20 yellow; every list_btn_back 20x20 green; the icons 20x20 grey.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ArmatureFixture.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialoguePop.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/home/HomeScene.h"
#include "src/store/TextDB.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "tests/src/dialogue/TalkFixture.h"
#include "tests/src/ui/GameUiFixture.h"

namespace dialogue_test {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kBlue = 0x0000ffffu;
constexpr uint32_t kRed = 0xff0000ffu;
constexpr uint32_t kMagenta = 0xff00ffffu;
constexpr uint32_t kYellow = 0xffff00ffu;
constexpr uint32_t kGreen = 0x00ff00ffu;
constexpr uint32_t kGrey = 0x808080ffu;
constexpr uint32_t kBlack = 0x000000ffu;

// Records the player store's shortage notices.
struct ShortageLog : UserDB::Listener {
    virtual ~ShortageLog() = default;
    std::vector<int> kinds;
    void onUserDataChangeError(UserDataChangeErrType kind) override { kinds.push_back(kind); }
};

// One event as the owner heard it; the choice is read inside the callback.
struct BubbleEvent {
    std::string name;
    int tag = 0;
    int operation = -2; // -2: the sender shows no choice
    std::string label;
    std::string line; // the cursor's line at the call
};

class BubbleTest : public TalkTest {
protected:
    static constexpr int kAnn = 3;

    void SetUp() override {
        TalkTest::SetUp();
        database();
        taskTexts();
        uiTexts({});
        bubbleFrames();
        gameui::writeScreenImages(resPath());
        UserData* user = UserDB::getInstance()->getUserData();
        user->setGender(1);
        user->setname("Zoe");
        user->setmoney(1000);
        user->setstamina(50);
        user->setkValue(20);
        user->setFans(100);
        protodata::PlayerDataPro ann = person(kAnn, "Ann");
        ann.set_clothes("1001,2001");
        ann.set_sex(1);
        addCharacter(ann);
        home = HomeScene::create();
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(home);
        runScene(scene);
        TriggerTaskVecManager::getInstance()->setHomeScene(home);
        // The bubbles' own notices are heard here; the home scene's shop offer (a modal alert) would take
        // the taps of the next choices.
        UserDB::getInstance()->releaseListener(home);
        UserDB::getInstance()->registerListener(&shortages);
    }
    void TearDown() override {
        UserDB::getInstance()->releaseListener(&shortages);
        TalkTest::TearDown();
    }

    // UI texts 75 to 82, 134 and 135, with `changes`; written before the first text is read.
    void uiTexts(const std::map<int, std::string>& changes) {
        std::map<int, std::string> texts = {
            {75, "Stars ~N"},       {76, "Hearts ~N"}, {78, "Fans"}, {79, "Too few fans"}, {80, "~R let ~N down"},
            {81, "the date with "}, {82, "!"},         {134, "h"},   {135, "min"}};
        for (const auto& change : changes)
            texts[change.first] = change.second;
        std::string sql = "DELETE FROM tb_text;";
        for (const auto& text : texts)
            sql += "INSERT INTO tb_text VALUES (" + std::to_string(text.first) + ", '" + text.second + "');";
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "textDB.db3", sql, nullptr));
        TextDB::getInstance()->initData();
    }

    void bubbleFrames() {
        std::vector<engine::testing::FixtureFrame> frames = {
            {"bubble_small.png", {60, 60}, kWhite},     {"bubble_top.png", {200, 40}, kBlue},
            {"bubble_top_e.png", {200, 40}, kBlue},     {"bubble_top_f.png", {200, 40}, kBlue},
            {"xinxin_bg.png", {30, 30}, kRed},          {"rank_e.png", {20, 20}, kMagenta},
            {"rank_f.png", {20, 20}, kMagenta},         {"list_btn_front_01.png", {20, 20}, kYellow},
            {"list_btn_back_01.png", {20, 20}, kGreen}, {"list_btn_back_03.png", {20, 20}, kGreen},
            {"list_btn_back_04.png", {20, 20}, kGreen}, {"list_btn_back_06.png", {20, 20}, kGreen}};
        for (const char* icon :
             {"ico_info.png", "talk_icon.png", "ico_money.png", "ico_kv.png", "ico_star_pro01.png", "ico_time.png",
              "ico_stamina.png", "star_05.png", "heart_05.png", "ico_corner_mark_01.png", "ico_corner_mark_02.png"})
            frames.push_back({icon, {20, 20}, kGrey});
        ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "ui/bubble.plist", frames));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/bubble.plist"));
    }

    // Stored talks in table "talk" (the player is a lady).
    void talks(const std::map<int, std::string>& scripts) {
        std::string sql;
        for (const auto& script : scripts) {
            std::string quoted;
            for (char c : script.second)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            sql += "INSERT INTO talk VALUES (" + std::to_string(script.first) + ", '" + quoted + "');";
        }
        database(sql);
    }
    // A script of one line whose choices all end the talk.
    static std::string oneLine(const std::string& line, const std::vector<std::string>& keys) {
        engine::JsonWriter w;
        w.beginObject().key(line).beginObject();
        for (const std::string& key : keys)
            w.key(key).null();
        w.endObject().endObject();
        return w.text();
    }

    // The owner's callback: records the event.
    DialoguePop::Callback recorder() {
        return [this](engine::Ref* sender) {
            BubbleEvent event;
            if (auto* node = dynamic_cast<engine::Node*>(sender)) {
                event.name = node->getName();
                event.tag = node->getTag();
            }
            if (auto* button = dynamic_cast<BaseButton*>(sender)) {
                if (const TalkButtonData* choice = button->getTalkBtnData()) {
                    event.operation = choice->getoperation();
                    event.label = choice->getcontent();
                }
            }
            event.line = TalkDB::getInstance()->getCurTalk();
            events.push_back(event);
        };
    }

    // A character's bubble on the home scene, its anchor at `at`, person Ann, the owner recording.
    DialogueTalk* bubble(int talkId, _DialogueFront side = DialogueFront_Left, const engine::Vec2& at = {700, 200},
                         bool autoOpen = false) {
        DialogueTalk* talk = DialogueTalk::create();
        talk->initData(recorder(), side, autoOpen);
        talk->setPersonId(kAnn);
        talk->setTalk_id(talkId);
        talk->setNodeId(11);
        talk->setPosition(at);
        home->addChild(talk, 4);
        return talk;
    }
    // Taps the middle of the bubble as it stands.
    engine::testing::Gesture tapBubble(DialoguePop* talk) {
        return tap(engine::testing::worldCenter(talk->getBubbleSprite()));
    }
    // Opens the bubble with a tap and waits until its choices may be touched.
    void openAndSettle(DialoguePop* talk) {
        tapBubble(talk);
        advance(0.8);
    }
    // Taps choice k, then waits for the next line's choices (or the end) to settle.
    void choose(DialoguePop* talk, size_t k, double settle = 0.8) {
        ASSERT_LT(k, talk->getListBtnVec().size());
        tapNode(talk->getListBtnVec()[k]->getBtnScaleSpriteBg());
        advance(settle);
    }
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const BubbleEvent& event : events)
            names.push_back(event.name);
        return names;
    }
    std::vector<std::string> buttonLabels(DialoguePop* talk) const {
        std::vector<std::string> labels;
        for (BaseButton* button : talk->getListBtnVec())
            labels.push_back(button->getContentLabel() ? button->getContentLabel()->getString() : "");
        return labels;
    }
    static UserData* player() { return UserDB::getInstance()->getUserData(); }

    HomeScene* home = nullptr;
    std::vector<BubbleEvent> events;
    ShortageLog shortages;
};

} // namespace dialogue_test
