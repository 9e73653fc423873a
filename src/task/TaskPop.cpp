/*
 * Fills a pop-up with two lists, goals and achievements, taken from their managers when it is
 * initialised. Goals are drawn in one go as bubbles on goalsLayer, while achievements are table
 * rows built on demand; the current table data type decides which list the table methods answer
 * for. A touch on an achievement row marks it and slides an info card in, and infoCardOpen blocks
 * further touches meanwhile. initData has to follow create, because it connects the callbacks and
 * builds the view.
 */
#include "src/task/TaskPop.h"

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "src/store/MainAchieveDB.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuItemTask.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

using engine::Label;
using engine::Size;
using engine::Vec2;

namespace {

const char* const kTag = "TaskPop";
const engine::Color4B kInk(10, 10, 10, 255);
const engine::Color4B kLevelInk(255, 69, 123, 255);
const engine::Color3B kGrey(125, 125, 125);
// The goal bubbles and the achievement rows share this width, and the reward columns are measured
// back from it.
constexpr float kRowWidth = 520;

// All labels but the rule text on the info card keep the width 0.
Label* label(const std::string& text, const Vec2& anchor, const engine::Color4B& colour = kInk, float width = 0) {
    return gameTextLabel(text, 18, colour, anchor, Size(width, 0));
}

// Sprites of frames that may be missing (an icon frame not loaded): an empty one stands in, logged.
engine::Sprite* sprite(const std::string& frame, const Vec2& position) {
    engine::Sprite* made = frameSprite(frame);
    made->setPosition(position);
    return made;
}

// The insets give the part that stretches, so the corners keep their shape at any size.
engine::Scale9Sprite* bubble(const engine::Rect& insets, const Size& size) {
    engine::Scale9Sprite* made = frameScale9("bubble_small.png", insets);
    made->setPreferredSize(size);
    return made;
}

// A bar fill over "proBg_02.png" from the left, at `percent`.
engine::ProgressTimer* fillBar(float percent) {
    engine::ProgressTimer* fill = engine::ProgressTimer::create(frameSprite("proBg_02.png"));
    fill->setType(engine::ProgressTimer::Type::BAR);
    // The midpoint on the left edge and a change rate of 1 across and 0 upward make the bar grow
    // to the right only.
    fill->setMidpoint(Vec2(0, 0.5f));
    fill->setBarChangeRate(Vec2(1, 0));
    fill->setPercentage(percent);
    // Same anchor as the grey bars behind it, so callers can simply copy the bar's position to lay
    // the fill exactly over it.
    fill->setAnchorPoint(Vec2(0, 0.5f));
    return fill;
}

std::string plus(int amount) {
    return "+" + std::to_string(amount);
}

} // namespace

TaskPop* TaskPop::create() {
    return engine::createWithInit(new TaskPop());
}

bool TaskPop::init() {
    if (!InterflowPop::init())
        return false;
    // Copies by value and drops null entries, so a row number is an index into this list and not
    // into the store's. Changes made in the store later do not show in this pop.
    for (MainAchieveData* one : MainAchieveDB::getInstance()->getAchieveData())
        if (one)
            achievements.push_back(*one);
    // Null goals are kept here, unlike null achievements; createLayerCellGoals skips them when it
    // draws.
    goals = ManagerTaskMenu::getInstance()->getTaskPopVec();
    setCurTableDataType(tableDataType_Goals);
    setCurBgSize(Size(528, kPanelHeight));
    setIsPenetrate(false);
    return true;
}

void TaskPop::initData(const std::vector<SceneryBtnData*>& buttons, std::function<void(engine::Ref*)> callback) {
    (void)buttons;
    outerCallback = std::move(callback);
    // The lambda holds this without a reference, so the pop does not keep itself alive;
    // flowPopCallBack takes a reference for its own run.
    setInterflowTabCallback([this](engine::Ref* node) { flowPopCallBack(node); });
    // Comes last, so both callbacks are in place when the view is built.
    initView();
}

void TaskPop::flowPopCallBack(engine::Ref* sender) {
    engine::RefPtr<TaskPop> keep(this); // the outer callback may take the pop off the scene
    if (outerCallback)
        outerCallback(sender);
    // The cast gives null for a sender that is no node, and then nothing is redrawn. Tag 0 stands
    // for the goals tab.
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (node && node->getTag() == 0 && goalsLayer)
        createLayerCellGoals();
}

// ---- goals --------------------------------------------------------------------------------------

void TaskPop::createLayerCellGoals() {
    const int n = static_cast<int>(goals.size());
    // 158 for the first goal and 155 for each further one, plus 40 for each child line after the
    // first: goals with 1 and 3 lines need 158 + 155 + 80 = 393. A null goal still takes its 155.
    float height = n >= 1 ? 158.f + 155.f * static_cast<float>(n - 1) : 158.f;
    for (const std::shared_ptr<MenuTask>& entry : goals) {
        const int lines = entry ? static_cast<int>(entry->childTasks.size()) : 0;
        if (lines >= 2)
            height += 40.f * static_cast<float>(lines - 1);
    }
    // Everything is drawn anew at each call, so the old bubbles have to go first or they would
    // pile up.
    goalsLayer->removeAllChildren();
    goalsLayer->setContentSize(Size(kRowWidth, height));
    // Position plus height stays at 260, so the layer grows downward: a height of 393 puts it at
    // -133.
    goalsLayer->setPosition(0, 260 - height);

    // Sums up how much the bubbles drawn so far differ from the 155 that each step of r allows
    // for.
    goalOffset = 0;
    for (int r = 0; r < n; ++r) {
        // The last goal gets r 0 and the lowest place, so the first goal ends up on top.
        const std::shared_ptr<MenuTask>& entry = goals[static_cast<size_t>(n - 1 - r)];
        if (!entry)
            continue;
        const int lines = static_cast<int>(entry->childTasks.size());
        // One line gives 155, which is exactly one step of r; three lines give 235, and none gives
        // 115.
        const float h = 40.f * static_cast<float>(lines) + 115.f;
        engine::Scale9Sprite* background = bubble(engine::Rect(20, 20, 1, 1), Size(kRowWidth, h));
        background->setAnchorPoint(Vec2::ZERO);
        // With a goal of 1 line above one of 3 lines, the lower bubble starts at 3 and is 235
        // high. The upper one starts at 80 + 155 + 3 = 238, right where the lower one ends.
        background->setPosition(0, static_cast<float>(goalOffset) + 155.f * static_cast<float>(r) + 3.f);
        goalsLayer->addChild(background);
        // Changed only after the bubble is placed, since its extra height moves just the bubbles
        // above it. A goal without lines gives 40 back.
        goalOffset += 40 * lines - 40;

        engine::Sprite* icon = frameSprite("btn_task.png");
        icon->setPosition(icon->getContentSize().width / 2 - 10, h - 30);
        icon->setScale(0.4f);
        background->addChild(icon, 10, 1);
        Label* title = label(entry->title, Vec2(0, 0.5f));
        title->setPosition(55, h - 35);
        background->addChild(title, 10, 2);
        engine::Sprite* barBg = sprite("proBg_01.png", Vec2(45, h - 65));
        barBg->setColor(kGrey);
        barBg->setAnchorPoint(Vec2(0, 0.5f));
        background->addChild(barBg, 10, 3);

        // Unless a line brings its own numbers, the bar counts the lines that are complete out of
        // all lines.
        int done = 0;
        int total = lines;
        for (int i = 0; i < lines; ++i) {
            const std::shared_ptr<MenuItemTask>& line = entry->childTasks[static_cast<size_t>(i)];
            // A null line leaves its place empty, because y comes from i, and it still counts in
            // total.
            if (!line)
                continue;
            const float y = h - 110 - 30.f * static_cast<float>(i);
            background->addChild(sprite("ico_frame.png", Vec2(50, y)), 10);
            engine::Sprite* hook = sprite("ico_hook.png", Vec2(50, y));
            // The hook is created for each line and only hidden when open, so the frame behind it
            // is visible either way.
            hook->setVisible(line->isComplete);
            background->addChild(hook, 10);
            if (line->isComplete)
                ++done;
            std::string text = line->content;
            // For a goal with one such line its own numbers replace the line count: 2 of 5 reads
            // "2/5" in place of the N in the text and again on the bar.
            if (line->needNum >= 1) {
                done = line->completeNum;
                total = line->needNum;
                text = Tools::replaceStr(text, "N", std::to_string(done) + "/" + std::to_string(total));
            }
            Label* content = label(text, Vec2(0, 0.5f));
            content->setPosition(78, y);
            background->addChild(content, 10, 5);
        }

        // Integer steps, so 3 of 3 fills 99 %; an entry without lines fills nothing.
        const int percent = total > 0 ? done * (100 / total) : 0;
        engine::ProgressTimer* fill = fillBar(static_cast<float>(percent));
        fill->setPosition(barBg->getPosition());
        background->addChild(fill, 10, 4);
        Label* counter = label(std::to_string(done) + "/" + std::to_string(total), Vec2(0, 0.5f),
                               engine::Color4B(255, 255, 255, 255));
        // The label is a child of the fill, so its place is relative to the bar and not to the
        // bubble.
        counter->setPosition(barBg->getContentSize().width - 50, barBg->getContentSize().height / 2 - 5);
        fill->addChild(counter, 0, 6);

        struct Reward {
            int amount;
            const char* icon;
            float iconX, labelX;
        };
        // Each reward has a fixed column, money with its icon at 290 and its label at 310, so a
        // missing reward leaves a gap and does not move the others.
        const Reward rewards[] = {
            {entry->rewardMoney, "ico_money.png", kRowWidth - 230, kRowWidth - 210},
            {entry->rewardExp, "ico_head.png", kRowWidth - 150, kRowWidth - 135},
            {entry->rewardStamina, "ico_stamina.png", kRowWidth - 70, kRowWidth - 55},
        };
        for (const Reward& reward : rewards) {
            if (reward.amount < 1)
                continue;
            engine::Sprite* rewardIcon = sprite(reward.icon, Vec2(reward.iconX, 20));
            rewardIcon->setScale(0.5f);
            background->addChild(rewardIcon, 10);
            Label* amount = label(plus(reward.amount), Vec2(0, 1));
            amount->setPosition(reward.labelX, 30);
            background->addChild(amount, 10);
        }
    }
}

// The goals are drawn on goalsLayer, so their table cell is just an empty node that carries the
// row number.
engine::Node* TaskPop::createTableViewCellGoals(ssize_t idx) {
    engine::Node* node = engine::Node::create();
    node->setTag(static_cast<int>(idx));
    return node;
}

// ---- achievements -------------------------------------------------------------------------------

int TaskPop::percentOf(const MainAchieveData& a) {
    // Keeps a total of 0 out of the division. The result is cut, not rounded: 199 of 200 gives 99,
    // so 100 appears only once the progress has reached the total.
    if (a.gettotal() <= 0)
        return 0;
    return static_cast<int>(static_cast<double>(a.getprogress()) / static_cast<double>(a.gettotal()) * 100.0);
}

engine::Node* TaskPop::createTableViewCellAchive(ssize_t idx) {
    engine::Node* row = engine::Node::create();
    row->setTag(static_cast<int>(idx));
    // A row outside the list is returned empty instead of null, so the table still gets a node.
    if (idx < 0 || static_cast<size_t>(idx) >= achievements.size())
        return row;
    const MainAchieveData& a = achievements[static_cast<size_t>(idx)];
    const float w = kRowWidth;
    const float h = 112;

    engine::Scale9Sprite* background = bubble(engine::Rect(20, 20, 1, 1), Size(kRowWidth, 111));
    background->setPosition(w / 2 + 5, h / 2 - 5);
    // Taken from the stored selection, so a row that is built again keeps its mark.
    background->setOpacity(idx == selectedAchieveRow ? 255 : kUnselectedOpacity);
    // tableCellTouched finds the background again by the tag 0, so no other child of the row may
    // use it.
    row->addChild(background, 0, 0);

    char name[32];
    // The id is padded to two digits: 7 gives ico_achieve_07.png. 32 bytes hold the name for any
    // int id.
    std::snprintf(name, sizeof name, "ico_achieve_%02d.png", a.getid());
    engine::Sprite* icon = frameSprite(name);
    const Size iconSize = icon->getContentSize();
    icon->setPosition(iconSize.width / 2 + 10, h / 2 + 10);
    row->addChild(icon, 0, 1);
    engine::Sprite* info = frameSprite("ico_info.png");
    info->setPosition(w - info->getContentSize().width / 2 - 5, h / 2);
    row->addChild(info, 0, 2);

    Label* title = label(a.getname(), Vec2(0, 0.5f));
    const float nameH = title->getContentSize().height;
    // Title, level and bar are placed from the icon's right edge, so a wider icon pushes them
    // along together.
    const float right = icon->getPositionX() + iconSize.width / 2;
    title->setPosition(right + 10, h - nameH - 25);
    row->addChild(title, 0, 3);
    // From level 10 on a badge takes the place of the level text.
    if (a.getleve() >= 10) {
        row->addChild(sprite("highest.png", Vec2(right + 335, h - nameH - 35)));
    } else {
        Label* level = label("Lv " + std::to_string(a.getleve()), Vec2(0, 0.5f), kLevelInk);
        level->setPosition(right + 220, h - nameH - 25);
        row->addChild(level, 0, 7);
    }

    engine::Sprite* barBg = frameSprite("proBg_01.png");
    barBg->setColor(kGrey);
    barBg->setAnchorPoint(Vec2(0, 0.5f));
    barBg->setPosition(title->getPositionX(), barBg->getContentSize().height / 2 + 10);
    row->addChild(barBg, 0, 4);
    const int p = percentOf(a);
    engine::ProgressTimer* fill = fillBar(static_cast<float>(p));
    fill->setPosition(barBg->getPosition());
    row->addChild(fill, 0, 5);
    Label* percent = label(std::to_string(p) + " %", Vec2(0, 0.5f));
    // The label is anchored on its left, so its own width is taken off: it ends 10 before the end
    // of the bar with "5 %" as with "100 %".
    percent->setPosition(fill->getPositionX() + barBg->getContentSize().width - percent->getContentSize().width - 10,
                         fill->getPositionY());
    row->addChild(percent, 0, 6);
    return row;
}

void TaskPop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    if (!table || !cell)
        return;
    const int index = static_cast<int>(cell->getIdx());
    ENGINE_LOGD(kTag, "-----------cell touched-------%d", index);
    // Ignoring touches while the card is open keeps selectedAchieveRow on the achievement that the
    // card shows.
    if (infoCardOpen)
        return;
    const bool achievementsTab = getCurTableDataType() != tableDataType_Goals;
    // A reference, so each tab keeps a selection of its own. The old row has to be read before the
    // new one is written over it.
    int& selected = achievementsTab ? selectedAchieveRow : selectedGoalRow;
    const int previous = selected;
    selected = index;
    // Goes from the cell to its first child, the row made by createTableCell, and on to the child
    // with tag 0. Goal rows have no children, so they give null and show no mark.
    auto backgroundOf = [](engine::TableViewCell* one) -> engine::Node* {
        if (!one || one->getChildren().empty())
            return nullptr;
        return one->getChildren().front()->getChildByTag(0);
    };
    // The table may have no cell for the old row, which the lambda answers with null. Dimming
    // comes before lighting, so touching the same row twice leaves it at full opacity.
    if (engine::Node* before = backgroundOf(table->cellAtIndex(previous)))
        before->setOpacity(kUnselectedOpacity);
    if (engine::Node* now = backgroundOf(cell))
        now->setOpacity(255);
    if (!achievementsTab)
        return;

    const Vec2 world = cell->convertToWorldSpace(Vec2::ZERO);
    ENGINE_LOGD(kTag, "-----------%f---%f", static_cast<double>(cell->getPositionX()),
                static_cast<double>(cell->getPositionY()));
    ENGINE_LOGD(kTag, "-----------%f---%f", static_cast<double>(world.x), static_cast<double>(world.y));
    // The table is locked and the flag set before the card is built, so that a second touch cannot
    // add another card.
    table->setTouchEnabled(false);
    infoCardOpen = true;
    tableViewFeedFadeOut();
    const float viewWidth = table->getViewSize().width;
    // The card hangs by its top right corner and starts one view width too far right: in a view
    // 520 wide it moves from 1040 to 520. Subtracting the cell's world height from its own takes
    // out the scrolling, so the card appears at the same height wherever the table stands.
    const Vec2 home(2 * viewWidth, cell->getPositionY() + kPanelHeight - world.y);
    engine::Node* card = createAchievementsInfo(home);
    // The card goes into the scrolled container, as home is given in its coordinates; the order
    // 100 puts it above the rows.
    table->getContainer()->addChild(card, 100);
    card->runAction(engine::MoveBy::create(0.2f, Vec2(-viewWidth, 0)));
    openInfoCard(card, home);
}

engine::Node* TaskPop::createAchievementsInfo(const Vec2& position) {
    engine::Sprite* card = frameSprite("pop_bk2.png");
    card->setAnchorPoint(Vec2(1, 1));
    card->setPosition(position);
    // Without a valid selection the card comes back bare but not null, since the caller adds and
    // moves it in any case.
    if (selectedAchieveRow < 0 || static_cast<size_t>(selectedAchieveRow) >= achievements.size())
        return card;
    const MainAchieveData& a = achievements[static_cast<size_t>(selectedAchieveRow)];
    const float cw = card->getContentSize().width;
    const float ch = card->getContentSize().height;

    const Size bubbleSize(485, 150);
    engine::Scale9Sprite* box = bubble(engine::Rect(16, 16, 1, 1), bubbleSize);
    // Sits a fifth of the box height, 30, below the middle of the card, which leaves room for
    // title and bar above. The rule text and the rewards are placed from this point.
    const Vec2 b(cw / 2, ch / 2 - bubbleSize.height / 5);
    box->setPosition(b);
    card->addChild(box);

    engine::Sprite* head = frameSprite("ico_head.png");
    const Size headSize = head->getContentSize();
    head->setPosition(headSize.width, ch - headSize.height / 2 - 10);
    card->addChild(head);
    const float right = head->getPositionX() + headSize.width / 2;

    Label* title = label(a.getname(), Vec2(0, 0.5f));
    const float nameH = title->getContentSize().height;
    title->setPosition(right + 10, ch - nameH / 2 - 10);
    card->addChild(title);
    if (a.getleve() >= 10) {
        card->addChild(sprite("highest.png", Vec2(right + 330, ch - nameH / 2 - 35)));
    } else {
        Label* level = label("Lv " + std::to_string(a.getleve()), Vec2(0, 0.5f), kLevelInk);
        level->setPosition(right + 220, ch - nameH / 2 - 10);
        card->addChild(level, 0, 7);
    }

    engine::Sprite* barBg = frameSprite("proBg_01.png");
    barBg->setAnchorPoint(Vec2(0, 0.5f));
    // Two title heights lower, so the bar clears the title at any font height.
    barBg->setPosition(title->getPositionX(), title->getPositionY() - 2 * nameH);
    card->addChild(barBg, 0, 4);
    const int p = percentOf(a);
    engine::ProgressTimer* fill = fillBar(static_cast<float>(p));
    fill->setPosition(barBg->getPosition());
    card->addChild(fill, 0, 5);
    Label* percent = label(std::to_string(p) + " %", Vec2(0, 0.5f));
    percent->setPosition(fill->getPositionX() + barBg->getContentSize().width - percent->getContentSize().width - 10,
                         fill->getPositionY());
    card->addChild(percent, 0, 6);

    // Wraps at 450 inside the box of 485: 10 stay free on the left and 25 on the right.
    Label* rule = label(a.getrule(), Vec2(0, 1), kInk, 450);
    rule->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    rule->setPosition(b.x - bubbleSize.width / 2 + 10, b.y + bubbleSize.height / 2 + -10);
    card->addChild(rule);

    // The reward icons stand on this lower edge of the box.
    const float bottom = b.y - bubbleSize.height / 2;
    // This reward has a fixed place 80 left of the middle and does not shift the row of the other
    // three.
    if (a.getreward_kv() >= 1) {
        engine::Sprite* icon = frameSprite("ico_kv.png");
        icon->setScale(0.5f);
        icon->setPosition(b.x - 80, bottom + icon->getContentSize().height / 2);
        card->addChild(icon);
        Label* amount = label(plus(a.getreward_kv()), Vec2(0, 1));
        amount->setPosition(b.x - 60, bottom + icon->getPositionY() - 15);
        card->addChild(amount);
    }
    // Money first, then experience and stamina each right after the label before it (a missing reward
    // leaves its place to the next).
    float nextX = b.x;
    // Both heights are set by the first reward that is shown and used again for the later ones, so
    // icons of different heights still share one line.
    float iconY = 0;
    float labelY = 0;
    bool first = true;
    const std::pair<int, const char*> rewards[] = {{a.getreward_coin(), "ico_money.png"},
                                                   {a.getreward_exp(), "ico_head.png"},
                                                   {a.getreward_stamina(), "ico_stamina.png"}};
    for (const auto& reward : rewards) {
        if (reward.first < 1)
            continue;
        engine::Sprite* icon = frameSprite(reward.second);
        icon->setScale(0.5f);
        // The bounding box includes the scale, so the scale has to be set before this is read; the
        // content size would give the full width of the frame.
        const float boxWidth = icon->getBoundingBox().size.width;
        if (first) {
            iconY = bottom + icon->getContentSize().height / 2;
            labelY = iconY + nameH / 2;
            icon->setPosition(nextX, iconY);
        } else {
            // The icon's centre goes one icon width past the end of the label before it, which
            // leaves half an icon as a gap: an end at 300 and a width of 40 put the centre at 340
            // and the left edge at 320.
            icon->setPosition(nextX + boxWidth, iconY);
        }
        first = false;
        card->addChild(icon);
        Label* amount = label(plus(reward.first), Vec2(0, 1));
        amount->setPosition(icon->getPositionX() + boxWidth / 2 + 10, labelY);
        card->addChild(amount);
        // The label is anchored on its left, so its position plus its width is where it ends and
        // where the next reward begins to count.
        nextX = amount->getPositionX() + amount->getContentSize().width;
    }

    engine::Sprite* back = frameSprite("ico_info.png");
    // Half a turn about the upright axis shows the info icon mirrored, here in the lower left
    // corner.
    back->setRotationY(180);
    back->setPosition(back->getContentSize().width / 2 + 5, back->getContentSize().height - 5);
    card->addChild(back);
    return card;
}

// ---- table --------------------------------------------------------------------------------------

Size TaskPop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    // The 112 has to match the row height in createTableViewCellAchive, which places its parts by
    // it.
    return getCurTableDataType() == tableDataType_Goals ? Size(520, 160) : Size(520, 112);
}

ssize_t TaskPop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    const ssize_t count =
        static_cast<ssize_t>(getCurTableDataType() == tableDataType_Goals ? goals.size() : achievements.size());
    // Asking for the count also passes it on, so the stored size follows when the tab changes.
    setCellSize(static_cast<int>(count));
    return count;
}

engine::Node* TaskPop::createTableCell(ssize_t idx) {
    // Uses the same test as the cell size and the count. The three have to agree, or a row number
    // of one list would be applied to the other.
    return getCurTableDataType() == tableDataType_Goals ? createTableViewCellGoals(idx)
                                                        : createTableViewCellAchive(idx);
}
