// The profile pull-downs over the packaged option lists: countries 1 (provinces 11, 31, 44) and 2 (province
// 90); cities 1101 and 1102 of 11, 3101 of 31, 4401 and 4403 of 44, 9001 of 90.

#include "src/social/PulldownMenu.h"

#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/testing/TableDriver.h"
#include "engine/testing/TextReaders.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/SocialFixture.h"

namespace {

using engine::testing::labelText;

// Keeps the order of the options, so a comparison against the result checks the order of a menu's
// list as well as its contents.
std::vector<int> ids(const std::vector<IdentityData>& options) {
    std::vector<int> out;
    for (const IdentityData& option : options)
        out.push_back(option.id);
    return out;
}

// Each test builds menus straight on the home scene and reads them through their getters.
// Animations run only when a test advances the time, so a state that changes at once can be told
// from one that needs the panel to finish scaling.
class PulldownMenuTest : public social_test::SocialTest {
protected:
    // Every call adds one more menu at the same spot, and earlier ones stay until the scene goes.
    // Loops may therefore call it once per case, as long as they read only the menu it returned.
    // The touch test depends on this position: its button stands 200 units lower, where the open
    // panel reaches.
    PulldownMenu* menu(_PulldownType type) {
        PulldownMenu* made = PulldownMenu::create(type);
        made->setPosition(568, 500);
        home->addChild(made, 3);
        return made;
    }
};

TEST_F(PulldownMenuTest, ANewMenuListsItsOptionsAndSelectsNothing) {
    // A new menu has no parent and so filters nothing: the province menu lists the children of
    // both countries, 3 + 1 = 4, and the city menu those of all provinces, 2 + 1 + 2 + 1 = 6. The
    // cast value 7 must give an empty but usable menu.
    const struct {
        _PulldownType type;
        size_t options;
    } cases[] = {{PulldownType_Year, 46},    {PulldownType_Horoscope, 12}, {PulldownType_Country, 2},
                 {PulldownType_Province, 4}, {PulldownType_City, 6},       {static_cast<_PulldownType>(7), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        PulldownMenu* m = menu(c.type);
        EXPECT_EQ(m->getOptions().size(), c.options);
        EXPECT_EQ(m->getValue(), 0);
        EXPECT_EQ(m->getParentId(), 0);
        EXPECT_EQ(labelText(m->getValueLabel()), "");
        EXPECT_FALSE(m->isShowMenu());
        EXPECT_FLOAT_EQ(m->getPanel()->getScaleY(), 0);
        EXPECT_EQ(m->getTableView()->getCellCount(), static_cast<ssize_t>(c.options));
    }
}

// Opening an open menu or closing a closed one changes nothing and tells nobody.
TEST_F(PulldownMenuTest, OpenAndCloseOnceEach) {
    PulldownMenu* m = menu(PulldownType_Country);
    // Differs from the order 3 the menu was added with, so the check after closing shows that the
    // order held at the moment of opening comes back, not the one from creation.
    m->setLocalZOrder(6);
    std::vector<bool> told;
    m->setShow_HideCallFun([&told](bool shown) { told.push_back(shown); });
    // Closing comes first on purpose: if it were reported, the list of calls would begin with
    // false.
    m->hideMenu();
    m->showMenu();
    m->showMenu();
    EXPECT_EQ(m->getLocalZOrder(), PulldownMenu::kOpenZOrder);
    EXPECT_FLOAT_EQ(m->getArrow()->getScaleY(), -1);
    // Flag, z-order and arrow switch at once, but the panel scales over time, so its scale is read
    // only after this step.
    advance(0.2);
    EXPECT_FLOAT_EQ(m->getPanel()->getScaleY(), 1);
    m->hideMenu();
    m->hideMenu();
    EXPECT_EQ(m->getLocalZOrder(), 6);
    EXPECT_FLOAT_EQ(m->getArrow()->getScaleY(), 1);
    advance(0.2);
    EXPECT_FLOAT_EQ(m->getPanel()->getScaleY(), 0);
    // Five calls were made and two had an effect, so the listener hears of exactly one opening and
    // one closing.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    tapNode(m->getPullButton()); // the button toggles
    EXPECT_TRUE(m->isShowMenu());
    tapNode(m->getPullButton());
    EXPECT_FALSE(m->isShowMenu());
}

// Selection and re-parenting on a province menu (a year menu for the last rows).
TEST_F(PulldownMenuTest, ValuesAndParents) {
    struct Case {
        const char* why;
        _PulldownType type;
        std::vector<int> setValues; // applied in order
        int parent;                 // then setParentId with this, when not -1
        int value;
        std::string label;
        int parentAfter;
        std::vector<int> listed; // empty: not checked
    };
    // The first row, traced: 31 belongs to country 1, so setValue stores parent 1 and narrows the
    // list from four provinces to 11, 31 and 44. Setting parent 2 after that replaces the list
    // with 90 alone and selects it; parent 3 has no provinces, so the value falls to 0. The year
    // list depends on no parent, yet a changed parent still moves its choice from 1998 to its
    // first entry, 2015.
    const Case cases[] = {
        {"a province of another country brings its siblings",
         PulldownType_Province,
         {31},
         -1,
         31,
         "Shanghai",
         1,
         {11, 31, 44}},
        {"the one province of country 2", PulldownType_Province, {90}, -1, 90, "Overseas", 2, {90}},
        {"an unknown id selects nothing and leaves no list", PulldownType_Province, {999}, -1, 0, "", 0, {}},
        {"the same parent changes nothing", PulldownType_Province, {31}, 1, 31, "Shanghai", 1, {11, 31, 44}},
        {"a new parent lists its children and takes the first",
         PulldownType_Province,
         {31},
         2,
         90,
         "Overseas",
         2,
         {90}},
        {"a parent without children clears the choice and the label", PulldownType_Province, {31}, 3, 0, "", 3, {}},
        {"a city re-parents to its province", PulldownType_City, {4403}, -1, 4403, "Shenzhen", 44, {4401, 4403}},
        {"a year menu keeps its list and takes the first", PulldownType_Year, {1998}, 5, 2015, "2015", 5, {}},
        {"a year is no child of anything", PulldownType_Year, {1998}, -1, 1998, "1998", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PulldownMenu* m = menu(c.type);
        // Values go in before the parent, because a changed parent replaces the choice; the other
        // way round, setValue would overwrite the parent under test.
        for (int id : c.setValues)
            m->setValue(id);
        if (c.parent != -1)
            m->setParentId(c.parent);
        EXPECT_EQ(m->getValue(), c.value);
        EXPECT_EQ(labelText(m->getValueLabel()), c.label);
        EXPECT_EQ(m->getParentId(), c.parentAfter);
        if (!c.listed.empty()) {
            EXPECT_EQ(ids(m->getOptions()), c.listed);
        }
        // Holds for each case, also those that give no expected list: whatever changes the options
        // must reload the table with them.
        EXPECT_EQ(m->getTableView()->getCellCount(), static_cast<ssize_t>(m->getOptions().size()));
    }
}

// A pick on the full province list names the province's country as the parent without reloading the list.
TEST_F(PulldownMenuTest, APickStoresTheParentAndClosesTheMenu) {
    PulldownMenu* m = menu(PulldownType_Province);
    std::vector<_PulldownType> cascades;
    m->setCascadeCallFun([&cascades](_PulldownType type) { cascades.push_back(type); });
    m->showMenu();
    advance(0.2);
    engine::testing::TableDriver table(*this, m->getTableView());
    // All four rows are in view, so row 3, province 90, can be tapped without scrolling.
    ASSERT_EQ(table.visibleIndexes(), (std::vector<ssize_t>{0, 1, 2, 3}));
    table.tapCell(3);
    EXPECT_EQ(m->getValue(), 90);
    EXPECT_EQ(m->getParentId(), 2);
    EXPECT_EQ(labelText(m->getValueLabel()), "Overseas");
    // This is where a pick differs from setValue: setValue(90) would leave only 90 in the list,
    // while a pick keeps all four provinces on offer.
    EXPECT_EQ(m->getOptions().size(), 4u) << "no reload";
    EXPECT_FALSE(m->isShowMenu());
    // One call per pick, carrying the menu's own type, so a listener shared by several menus can
    // tell which one changed.
    EXPECT_EQ(cascades, (std::vector<_PulldownType>{PulldownType_Province}));
}

// Only a touch that begins on the open panel is kept from what lies under it.
TEST_F(PulldownMenuTest, TheOpenPanelWithholdsTouchesFromWhatLiesBelow) {
    int clicks = 0;
    BaseButton* below =
        BaseButton::createButton(ButtonType_Scale, "data_btn2.png", "", [&clicks](engine::Ref*) { ++clicks; });
    below->setPosition(568, 300); // under the panel's lower part
    // Order 1 puts the button beneath the menu, which is added with 3.
    home->addChild(below, 1);
    PulldownMenu* m = menu(PulldownType_Province);
    const engine::Vec2 spot(568, 300);
    tap(spot);
    // This tap also proves that the button can be reached at that spot; without it, an unchanged
    // count later would say nothing about the panel.
    EXPECT_EQ(clicks, 1) << "a closed panel keeps nothing";
    m->showMenu();
    advance(0.2);
    const engine::testing::Gesture g = tap(spot);
    // Either may take the touch, since the table lies on the panel; what counts is that the button
    // gets none.
    EXPECT_TRUE(g.swallowedBy(m->getPanel()) || g.swallowedBy(m->getTableView()));
    EXPECT_EQ(clicks, 1);
}

} // namespace
