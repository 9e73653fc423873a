// The task records and the server's task texts: talk placements, start talks, rewards, feed posts, story
// people and the child data of every kind, with the malformed texts that must still leave usable records.

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/store/ItemData.h"
#include "src/store/MainTaskData.h"
#include "src/store/PointerData.h"
#include "src/store/PointerDirectData.h"
#include "src/store/StoryPeople.h"
#include "src/store/TalkDirectData.h"
#include "src/util/TaskText.h"

namespace {

TEST(TaskTextTest, NumbersReadTheLeadingDigitsAndClampTo32Bits) {
    struct Case {
        const char* piece;
        int value;
        const char* why;
    };
    // Blanks are skipped, one sign is taken, and digits are read up to the first other character.
    // "--5" gives 0 because the second '-' is not a digit. The value has to be limited while
    // reading, since the last row would not fit even a 64-bit number.
    const Case cases[] = {
        {"12", 12, "plain"},
        {"  -7x", -7, "blanks and a sign, stops at the first other character"},
        {"+5", 5, "a plus sign"},
        {"abc", 0, "no digits"},
        {"", 0, "empty"},
        {"--5", 0, "one sign only"},
        {"- 5", 0, "nothing between sign and digits"},
        {"2147483647", INT_MAX, "the largest 32-bit number"},
        {"2147483648", INT_MAX, "one past it clamps"},
        {"-2147483648", INT_MIN, "the smallest 32-bit number"},
        {"-2147483649", INT_MIN, "one below it clamps"},
        {"99999999999999999999999999", INT_MAX, "far beyond 64 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TaskText::number(c.piece), c.value) << c.piece;
    }
    // An index past the end is allowed: it reads as 0 or as an empty piece. The parsers of short
    // texts depend on this.
    EXPECT_EQ(TaskText::numberAt({"4"}, 3), 0);
    EXPECT_EQ(TaskText::pieceAt({"4"}, 1), "");
}

TEST(TaskTextTest, IdListsSkipPiecesWithoutBothParts) {
    // Entries are split at '~' and their parts at ':'. "foo" has no value, ":3" has no id and "7:"
    // has an empty value, so all three are dropped. In "30:close:more" the third part is ignored.
    const auto entries = TaskText::readIdList("~12:opening~foo~:3~7:~30:close:more~~12:open");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "12");
    EXPECT_EQ(entries[0].value, "opening");
    EXPECT_EQ(entries[1].id, "30");
    EXPECT_EQ(entries[1].value, "close");
    EXPECT_EQ(entries[2].value, "open"); // repeated ids are all returned; readers take the first
    // Writing puts '~' only between entries, so the leading '~' and the dropped pieces do not come
    // back.
    EXPECT_EQ(TaskText::writeIdList(entries), "12:opening~30:close~12:open");
    EXPECT_EQ(TaskText::writeIdList({}), "");
}

TEST(TalkDirectDataTest, PlacementTexts) {
    struct Case {
        const char* text;
        bool tel;
        int location, person, slot, talk;
        const char* why;
    };
    // The form is location, person, slot and talk, as in "7,12:3@1005". Without a comma there is
    // no location, and the text is a phone talk. A negative person also makes a phone talk but
    // keeps the location. The exception is "7,null", where person, slot and talk are -1 and the
    // talk is still not a phone talk.
    const Case cases[] = {
        {"7,12:3@1005", false, 7, 12, 3, 1005, "a talk on a scenery"},
        {"12:1@1005", true, 0, 12, 1, 1005, "a phone talk: no location; slot 1 repeats the call"},
        {"7,-2:0@9", true, 7, -2, 0, 9, "a negative person makes a phone talk"},
        {"7,null", false, 7, -1, -1, -1, "no talk"},
        {"7,12:null", false, 7, 12, 0, 0, "no slot and talk"},
        // Malformed texts: every missing part reads 0.
        {"7,12", false, 7, 12, 0, 0, "no ':'"},
        {"7,12:3", false, 7, 12, 3, 0, "no '@'"},
        {"7,12:@", false, 7, 12, 0, 0, "nothing around '@'"},
        {"7,", false, 7, 0, 0, 0, "nothing after ','"},
        {"", true, 0, 0, 0, 0, "empty"},
        {"x,y:z@w", false, 0, 0, 0, 0, "no digits"},
        {"7,99999999999:3@-99999999999", false, 7, INT_MAX, 3, INT_MIN, "numbers beyond 32 bits clamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        TalkDirectData talk;
        talk.setData(c.text);
        EXPECT_EQ(talk.getisTel(), c.tel);
        EXPECT_EQ(talk.getlocationId(), c.location);
        EXPECT_EQ(talk.getpersonId(), c.person);
        EXPECT_EQ(talk.getPersonLocation(), c.slot);
        EXPECT_EQ(talk.gettalkId(), c.talk);
    }
}

// Reduces talk records to their ids so that a whole list can be compared at once, in order. The
// pointers are only borrowed, so the task or child that owns the talks must still exist.
std::vector<int> talkIds(const std::vector<TalkDirectData*>& talks) {
    std::vector<int> ids;
    for (const TalkDirectData* talk : talks)
        ids.push_back(talk->gettalkId());
    return ids;
}

TEST(MainTaskDataTest, StartTalksSkipNullPieces) {
    struct Case {
        const char* text;
        std::vector<int> talks;
    };
    // Only a piece that is exactly "null" or empty is skipped. "7,13:null" names a person, so it
    // stays in the list as a record with talk 0.
    const Case cases[] = {
        {"null", {}},
        {"", {}},
        {";;", {}},
        {"7,12:3@1005;null;7,13:2@1006", {1005, 1006}},
        {"7,12:3@1005;7,13:null", {1005, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MainTaskData task;
        task.setStartData(c.text);
        EXPECT_EQ(talkIds(task.getStartDataVec()), c.talks);
    }
}

TEST(MainTaskDataTest, RewardTexts) {
    struct Case {
        const char* text;
        int money, exp, stamina;
        const char* why;
    };
    // Each number is found by the marker in front of it: 'r' for money, '#' for exp and 's' for
    // stamina. A missing marker leaves its value at 0 and does not shift the others, so "r100s5"
    // gives money 100, exp 0 and stamina 5.
    const Case cases[] = {
        {"r100#20s5", 100, 20, 5, "all three"},
        {"r100", 100, 0, 0, "money only"},
        {"r100#20", 100, 20, 0, "money and exp"},
        {"r100s5", 100, 0, 5, "money and stamina"},
        {"#20s5", 0, 20, 5, "exp and stamina"},
        {"#20", 0, 20, 0, "exp only"},
        {"s5", 0, 0, 5, "stamina only"},
        {"null", 0, 0, 0, "none"},
        {"", 0, 0, 0, "empty"},
        // Malformed texts.
        {"r", 0, 0, 0, "a marker alone"},
        {"r#s", 0, 0, 0, "markers without numbers"},
        {"r100#", 100, 0, 0, "nothing after '#'"},
        {"r99999999999#99999999999s-99999999999", INT_MAX, INT_MAX, INT_MIN, "numbers beyond 32 bits clamp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        MainTaskData task;
        task.setRewardData(c.text);
        EXPECT_EQ(task.getrewardMoney(), c.money);
        EXPECT_EQ(task.getrewardExp(), c.exp);
        EXPECT_EQ(task.getrewardStamina(), c.stamina);
    }
}

TEST(MainTaskDataTest, FeedTextsAlwaysDropTheFirstCharacter) {
    struct Case {
        const char* text;
        std::vector<int> ids;
    };
    // The first character is dropped without looking at it, and the rest is split at '$'. So
    // "101$102" becomes "01$102" and gives 1 and 102. In "$$7" an empty piece is left before the 7
    // and is skipped.
    const Case cases[] = {
        {"$101$102", {101, 102}}, {"101$102", {1, 102}}, {"null", {}}, {"", {}}, {"$", {}}, {"$$7", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MainTaskData task;
        task.setFeed(c.text);
        EXPECT_EQ(task.getFeedIds(), c.ids);
    }
}

TEST(StoryPeopleTest, EveryPersonKeepsATalkPlacement) {
    struct Case {
        const char* text;
        bool tel;
        int location, person, talk;
        bool autoPopup, showOnce;
        const char* why;
    };
    // The placement contains a comma itself, so the first two comma parts together form it and the
    // flags are parts three and four. The flags are read differently: the pop-up is off only for
    // "0", and shown once is on only for "1". That is why "2,2" gives true and false, the same as
    // having no flags.
    const Case cases[] = {
        {"7,12:3@1005,1,0", false, 7, 12, 1005, true, false, "the four parts"},
        {"7,12:3@1005,0,1", false, 7, 12, 1005, false, true, "no pop-up, shown once"},
        {"7,12:3@1005,2,2", false, 7, 12, 1005, true, false, "only '0' and '1' count"},
        // Malformed: fewer parts.
        {"7,12:3@1005", false, 7, 12, 1005, true, false, "no flags"},
        {"12:3@1005", true, 0, 12, 1005, true, false, "one part is the whole placement"},
        {"null", true, 0, -1, -1, true, false, "the placement's null rule"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        StoryPeople person;
        person.setData(c.text);
        const TalkDirectData* talk = person.getMTalkDirectData();
        // The placement must exist even for malformed texts, since the checks below read through
        // it.
        ASSERT_NE(talk, nullptr);
        EXPECT_EQ(talk->getisTel(), c.tel);
        EXPECT_EQ(talk->getlocationId(), c.location);
        EXPECT_EQ(talk->getpersonId(), c.person);
        EXPECT_EQ(talk->gettalkId(), c.talk);
        EXPECT_EQ(person.getIsAutoPopup(), c.autoPopup);
        EXPECT_EQ(person.getShowOnce(), c.showOnce);
    }
    StoryPeople fresh;
    EXPECT_NE(fresh.getMTalkDirectData(), nullptr);
    // A person that was never parsed counts as shown once, while parsing a text without flags sets
    // this to false.
    EXPECT_TRUE(fresh.getShowOnce());
    // Passing null must not leave the person without a placement, because its readers use the
    // pointer directly.
    fresh.setMTalkDirectData(nullptr);
    EXPECT_NE(fresh.getMTalkDirectData(), nullptr);

    MainTaskData task;
    // The empty piece between the two ';' adds no person, so the second entry is the one with talk
    // 1006.
    task.setStoryPeople("7,12:3@1005,1,0;;8,13:1@1006,0,1");
    ASSERT_EQ(task.getStoryPeopleVec().size(), 2u);
    EXPECT_EQ(task.getStoryPeopleVec()[1]->getMTalkDirectData()->gettalkId(), 1006);
}

// One child of `kind` parsed from `text`.
std::unique_ptr<ItemData> child(int kind, const std::string& text) {
    auto item = std::make_unique<ItemData>();
    // The kind has to be set before setData, which uses it to decide how the body is read. The
    // cast also lets through numbers outside the known kinds, such as the 42 used below.
    item->settaskType(static_cast<_MainTaskType>(kind));
    item->setData(text);
    return item;
}

TEST(ItemDataTest, ChildDataByKind) {
    struct Case {
        int kind;
        const char* text;
        int countTime;
        std::vector<int> talks;
        int clothesId, locationId;
        const char* level;
        int needed;
        const char* why;
    };
    // The last ';' piece is taken off as the count-down before the body is read. In the second row
    // that piece is "7,12:3@1006", whose leading digits give 7 and whose talk is lost. With no ';'
    // at all, as in "3005", the whole text is the body and the count-down is 0. The clothing id is
    // -1 when unset, while the location id and the needed count are 0.
    const Case cases[] = {
        {1, "7,12:3@1005;7,12:3@1006;0", 0, {1005, 1006}, -1, 0, "", 0, "two talks with the count-down part"},
        {1, "7,12:3@1005;7,12:3@1006", 7, {1005}, -1, 0, "", 0, "without it the last talk is the count-down"},
        {1, "7,12:3@1005", 0, {1005}, -1, 0, "", 0, "one talk"},
        {8, "12:1@1005;30", 30, {1005}, -1, 0, "", 0, "a phone talk with a count-down"},
        {6, "B;600", 600, {}, -1, 0, "B", 0, "a fans grade within 600 s"},
        {4, "3005", 0, {}, 3005, 0, "", 0, "a clothing, no count-down"},
        {5, "31", 0, {}, -1, 31, "", 0, "go to a location"},
        {9, "45;120", 120, {}, -1, 45, "", 0, "act at a location"},
        {10, "3", 0, {}, -1, 0, "", 3, "counted point tasks"},
        {13, "2;60", 60, {}, -1, 0, "", 2, "counted dates with a count-down"},
        {7, "anything;5", 5, {}, -1, 0, "", 0, "a time stamp reads no body"},
        {42, "9;9", 9, {}, -1, 0, "", 0, "an unknown kind reads no body"},
        {4, "12;99999999999", INT_MAX, {}, 12, 0, "", 0, "a count-down beyond 32 bits clamps"},
        {1, ";", 0, {}, -1, 0, "", 0, "nothing but the separator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        const auto item = child(c.kind, c.text);
        EXPECT_EQ(item->gettaskType(), c.kind);
        EXPECT_EQ(item->getcountTime(), c.countTime);
        EXPECT_EQ(talkIds(item->getspeakDataVec()), c.talks);
        EXPECT_EQ(item->getclothesId(), c.clothesId);
        EXPECT_EQ(item->getlocationId(), c.locationId);
        EXPECT_EQ(item->getlevel(), c.level);
        EXPECT_EQ(item->getCompleteTaskNum(), c.needed);
        // None of these kinds creates a point record. The phone talk of kind 8 is kept in the talk
        // list, so the separate phone record stays null as well.
        EXPECT_EQ(item->getsinglePointerData(), nullptr);
        EXPECT_EQ(item->getpointerData(), nullptr);
        EXPECT_EQ(item->gettelData(), nullptr);
    }
}

TEST(ItemDataTest, SinglePointTexts) {
    // The child owns its point record, so `item` has to stay alive as long as `point` is used.
    const auto item = child(2, "12;4:Hello:2;50#10;0");
    const PointerData* point = item->getsinglePointerData();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(item->getcountTime(), 0);
    EXPECT_EQ(point->getsceneId(), 12);
    EXPECT_EQ(point->getM_Possiton(), 4);
    EXPECT_EQ(point->gettitle(), "Hello");
    EXPECT_EQ(point->getneedStamina(), 2);
    EXPECT_EQ(point->getrewardMoney(), 50);
    EXPECT_EQ(point->getrewardExp(), 10);
    EXPECT_EQ(point->getrewardStamina(), 0);

    struct Case {
        const char* text;
        int scene, position, stamina, money, exp, rewardStamina;
        const char* why;
    };
    // The number of ':' pieces in the middle part decides their meaning: one is the stamina, two
    // are position and stamina, and three are position, title and stamina. Four set none of them.
    // The rewards are split at '#' into money, exp and stamina, and anything after the third is
    // ignored.
    const Case cases[] = {
        {"12;2;50", 12, 0, 2, 50, 0, 0, "a marker part of one piece is the stamina"},
        {"12;4:2;50#10#3", 12, 4, 2, 50, 10, 3, "position and stamina; three rewards"},
        {"12;1:x:3:4;50", 12, 0, 0, 50, 0, 0, "a marker part of four pieces sets nothing"},
        {"12;4:2;1#2#3#4", 12, 4, 2, 1, 2, 3, "a fourth reward is ignored"},
        // Malformed: fewer than three pieces.
        {"12;4:2", 12, 4, 2, 0, 0, 0, "no reward part"},
        {"12", 12, 0, 0, 0, 0, 0, "the location only"},
        {"", 0, 0, 0, 0, 0, 0, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        // The record is parsed directly here, so the texts have no count-down piece at the end.
        PointerData p;
        p.setData(c.text);
        EXPECT_EQ(p.getsceneId(), c.scene);
        EXPECT_EQ(p.getM_Possiton(), c.position);
        EXPECT_EQ(p.getneedStamina(), c.stamina);
        EXPECT_EQ(p.getrewardMoney(), c.money);
        EXPECT_EQ(p.getrewardExp(), c.exp);
        EXPECT_EQ(p.getrewardStamina(), c.rewardStamina);
    }
}

TEST(ItemDataTest, ManyPointTextsPutTheDurationBeforeTheStars) {
    // In order: type 1, location 12, clothes 0, duration 60, stars 3, the feeds 201 and 202, and
    // person 15. The final 0 is the child's count-down and is taken off before the record is read,
    // so 60 must show up as the record's time and not as the count-down.
    const auto item = child(3, "1;12;0;60;3;201;202;15;0");
    const PointerDirectData* points = item->getpointerData();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(item->getcountTime(), 0);
    EXPECT_EQ(points->getMainPointType(), MainManyPoint_1);
    EXPECT_EQ(points->getlocationId(), 12);
    EXPECT_EQ(points->getclothesNum(), 0);
    EXPECT_EQ(points->gettime(), 60);
    EXPECT_EQ(points->getstarTotalNum(), 3);
    EXPECT_EQ(points->getupFansFeedId(), 201);
    EXPECT_EQ(points->getloseFansFeedId(), 202);
    EXPECT_EQ(points->getPeopleId(), 15);

    // Fewer than eight numbers: the missing ones read 0.
    PointerDirectData shortText;
    // Parsed without a child around it, so the last number is not removed as a count-down: 2 is
    // the number of clothes.
    shortText.setData("5;31;2");
    EXPECT_EQ(shortText.getMainPointType(), MainManyPoint_5);
    EXPECT_EQ(shortText.getlocationId(), 31);
    EXPECT_EQ(shortText.getclothesNum(), 2);
    EXPECT_EQ(shortText.gettime(), 0);
    EXPECT_EQ(shortText.getPeopleId(), 0);
}

// The runners expect every child of kinds 2 and 3 to carry its point record, whatever the server sent.
TEST(ItemDataTest, PointChildrenAlwaysCarryTheirRecord) {
    // The texts cover no pieces at all, empty pieces, the word "null", pieces without digits, and
    // more separators than either record has fields.
    for (const char* text : {"", ";", "null", "x;y;z", ";;;;;;;;;"}) {
        SCOPED_TRACE(text);
        // The child is a temporary that is destroyed at the end of this statement, so its pointer
        // may be compared with null here but must not be kept.
        EXPECT_NE(child(2, text)->getsinglePointerData(), nullptr);
        EXPECT_NE(child(3, text)->getpointerData(), nullptr);
    }
}

TEST(MainTaskDataTest, ChildrenKeepTheirOrder) {
    MainTaskData task;
    // The ids are out of numerical order on purpose: sorting by id would give 1, 2, 3 and fail the
    // checks below.
    for (int id : {3, 1, 2}) {
        auto item = std::make_unique<ItemData>();
        item->settaskId(id);
        // The move hands the child over to the task, and `item` is empty afterwards. The pointers
        // from getTaskVec are only borrowed from the task.
        task.pushTask(std::move(item));
    }
    // A null child is ignored, so the list has three entries and its readers meet no null pointer.
    task.pushTask(nullptr);
    const std::vector<ItemData*> children = task.getTaskVec();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->gettaskId(), 3);
    EXPECT_EQ(children[2]->gettaskId(), 2);
    EXPECT_EQ(task.getTaskVec()[1], children[1]); // the same records on every call
}

} // namespace
