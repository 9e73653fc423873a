/*
 * Fans out a menu of buttons, one for each entry plus a closing one, and reports the tapped entry
 * to a callback. The create functions fill one of two entry lists; showListBtn picks the list by
 * kind, 1 being the buy list, builds the buttons and starts their drop-down. A button's tag is its
 * index in that list and btnClickHandle finds the entry by it, so the list must keep its order
 * while the menu is open. Closing runs a pull-up action whose end callback takes the menu off its
 * parent.
 */
#include "src/scenery/ListButton.h"

#include <cmath>

#include "engine/actions/InstantActions.h"
#include "engine/scene/Director.h"
#include "src/scenery/FitmentBtnData.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kFront = "list_btn_front_01.png";
const char* const kBack = "list_btn_back_01.png";
const char* const kBackLocked = "list_btn_back_02.png";
const char* const kBackPriced = "list_btn_back_03.png";
const char* const kBackHighlight = "list_btn_back_04.png";
const engine::Size kButtonSize(260, 65);
const engine::Size kEntryFront(150, 50);
const engine::Size kCloseFront(130, 50);
constexpr int kCloseText = 100;
constexpr int kBuyText = 99;

// The result borrows its pointers: they last only as long as something, such as this menu, holds
// the entries.
template <class T> std::vector<T*> rawOf(const std::vector<engine::RefPtr<T>>& held) {
    std::vector<T*> out;
    out.reserve(held.size());
    for (const engine::RefPtr<T>& entry : held)
        out.push_back(entry.get());
    return out;
}

// Takes a reference to each entry, so autoreleased entries outlive the pool's next drain.
template <class T> std::vector<engine::RefPtr<T>> heldOf(const std::vector<T*>& entries) {
    std::vector<engine::RefPtr<T>> out;
    out.reserve(entries.size());
    for (T* entry : entries)
        out.emplace_back(entry);
    return out;
}
} // namespace

ListButton* ListButton::create(const std::vector<SceneryBtnData*>& entries, Callback callback) {
    ListButton* menu = new ListButton;
    menu->setBtnDataes(entries);
    menu->setM_callback(std::move(callback));
    return engine::createWithInit(menu);
}

ListButton* ListButton::createbuyList(const std::vector<FitmentBtnData*>& entries, Callback callback) {
    ListButton* menu = new ListButton;
    menu->setFitmentBtnDataes(entries);
    menu->setM_callback(std::move(callback));
    return engine::createWithInit(menu);
}

ListButton::~ListButton() = default;

bool ListButton::init() {
    if (!engine::Node::init())
        return false;
    schedule(&ListButton::updataPos);
    return true;
}

// Keeps a copy of the position because showListBtn later tests its x to choose the side of a buy
// list.
void ListButton::setPosition(const engine::Vec2& position) {
    engine::Node::setPosition(position);
    Vec2Position = position;
}

std::vector<SceneryBtnData*> ListButton::getBtnDataes() const {
    return rawOf(BtnDataes);
}

void ListButton::setBtnDataes(const std::vector<SceneryBtnData*>& entries) {
    BtnDataes = heldOf(entries);
}

std::vector<FitmentBtnData*> ListButton::getFitmentBtnDataes() const {
    return rawOf(FitmentBtnDataes);
}

void ListButton::setFitmentBtnDataes(const std::vector<FitmentBtnData*>& entries) {
    FitmentBtnDataes = heldOf(entries);
}

// Moves the menu at once, so it does not wait for the next scheduled update to reach its target.
void ListButton::setPointerTarget(engine::Node* node, const engine::Vec2& offset) {
    targetNode = node;
    targetOffset = offset;
    updataPos(0);
}

// The world point becomes the menu's own position, which fits a parent whose space coincides with
// the world's.
void ListButton::updataPos(float dt) {
    (void)dt;
    if (targetNode)
        setPosition(targetNode->convertToWorldSpace(targetOffset));
}

void ListButton::startOfFan(int count, float& y, float& xGap) const {
    const float screenHeight = engine::Director::getInstance()->getWinSize().height;
    const engine::Vec2 p = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
    xGap = 20;
    // The higher start needs more than three steps of room between the menu and the top of the
    // screen; otherwise the fan begins one step up.
    if (p.y + 2 * kStep < screenHeight - kStep) {
        y = kStep * 1.7f;
        if (count > 2) {
            // Near the bottom the fan starts higher (and further out) by whole steps until the last fits.
            const float d = p.y - 1.5f * kStep - kStep * (count - 1.5f);
            // Here d works out as p.y - count * kStep, negative when the rows do not fit above the
            // bottom edge. For d = -100, k is 100 / 65 + 1 = 2, so y rises by 130 and xGap grows
            // from 20 to 50.
            if (d < 0) {
                const int k = static_cast<int>(std::floor(std::fabs(d))) / 65 + 1;
                y += 65.f * k;
                xGap += 15.f * k;
            }
        }
    } else {
        y = kStep;
    }
}

BaseButton* ListButton::makeButton(const std::string& back, const engine::Size& frontSize, int tag) {
    BaseButton* button =
        BaseButton::createScale9Button(kFront, back, frontSize, kButtonSize, ButtonType_Scale, nullptr);
    if (!button)
        return nullptr;
    button->setTag(tag);
    button->setFrontPoint(engine::Vec2(0, 0));
    // The plain this is enough because the button becomes a child of this menu.
    button->setCallback([this](engine::Ref* sender) { btnClickHandle(sender); });
    return button;
}

void ListButton::showListBtn(int kind) {
    listKind = kind;
    const float direction = mBtnFront == BtnFront_Left ? -1.f : 1.f;
    if (IsOpen)
        return;
    IsOpen = true;
    const int entries = kind == 1 ? static_cast<int>(FitmentBtnDataes.size()) : static_cast<int>(BtnDataes.size());
    // Counts the closing button too, so the n == 2 case below means a single entry.
    const int n = entries + 1;
    float y = 0;
    float xGap = 0;
    startOfFan(n, y, xGap);

    // All buttons start at the same y; the drop-down action spreads them by index. An entry whose
    // button cannot be made is skipped without shifting the tags of those after it.
    for (int i = 0; i < entries; ++i) {
        std::string back = kBack;
        std::string tail;
        std::string value;
        BaseButton* button = nullptr;
        if (kind == 1) {
            const FitmentBtnData* entry = FitmentBtnDataes[i].get();
            const bool premium = entry->getcurrencyType() == 1;
            back = premium ? kBackHighlight : kBackPriced;
            button = makeButton(back, kEntryFront, i);
            if (!button)
                continue;
            const float width = button->getBtnSize().width;
            // Right of x 900 the buy list opens to the left: a width of 260 gives x -210 there and
            // 150 elsewhere.
            button->setPosition(Vec2Position.x > 900 ? -width / 2 - 80 : width / 2 + 20, y);
            button->setContent(TextDB::getInstance()->getStringById(kBuyText));
            button->setMiddleImg(entry->getfitmentType() == 1 ? "icon_star.png" : "icon_love.png", 1.0f);
            button->setTailImgAndValue(premium ? "ico_kv.png" : "ico_money.png", std::to_string(entry->getprice()),
                                       0.8f);
        } else {
            const SceneryBtnData* entry = BtnDataes[i].get();
            // Later tests override earlier ones: the highlight replaces the priced back but keeps
            // the price, and the lock replaces both.
            if (entry->getprice() != 0) {
                back = kBackPriced;
                tail = "ico_money.png";
                value = std::to_string(entry->getprice());
            }
            if (entry->getislocBtn())
                back = kBackHighlight;
            // The flag reads the other way round: an entry with getisLock set is open.
            const bool locked = !entry->getisLock();
            if (locked) {
                // A locked entry shows the lock and no price.
                back = kBackLocked;
                tail = "btn_lock.png";
                value.clear();
            }
            button = makeButton(back, kEntryFront, i);
            if (!button)
                continue;
            button->setPosition(direction * (button->getBtnSize().width / 2 + xGap), y);
            button->setContent(entry->getsceneName());
            if (locked) {
                button->setTailImg(tail, 0.65f);
                button->setTouchInVail(true);
            } else if (!tail.empty() && !value.empty()) {
                button->setTailImgAndValue(tail, value, 0.8f);
            }
        }
        MContentSize = button->getBtnSize();
        addChild(button);
        buttons.push_back(button);
    }

    BaseButton* close = makeButton(kBack, kCloseFront, kCloseTag);
    if (close) {
        const float half = close->getBtnSize().width / 2;
        // With half = 130 and xGap = 20, three buttons give x 150 on the right and -110 on the
        // left, two give 150 and -150, and other counts give 170 and -130. A buy list right of x
        // 900 gives -220.
        float x = 0;
        if (kind == 1 && Vec2Position.x > 900)
            x = -half - 90;
        else if (n == 3)
            x = direction * (half + xGap) + 20 - direction * 20;
        else if (n == 2)
            x = direction * (half + 20);
        else
            x = direction * (half + xGap) + 20;
        close->setPosition(x, y);
        close->setContent(TextDB::getInstance()->getStringById(kCloseText));
        // With no entry button built, the closing one supplies the row height that the drop-down
        // needs.
        if (MContentSize.height == 0)
            MContentSize = close->getBtnSize();
        addChild(close);
        buttons.push_back(close);
    }
    bezierToAction(buttons);
}

// Replays the drop-down on the buttons already built; it creates none.
void ListButton::initView() {
    IsOpen = true;
    bezierToAction(buttons);
}

// The action manager is shared, so the curves stored for an earlier fan are released before new
// ones are made.
void ListButton::bezierToAction(const std::vector<BaseButton*>& list) {
    MyActionManager* actions = MyActionManager::getInstance();
    actions->releaseBezierConfigVec();
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->runAction(actions->createBtnDropDownAction(static_cast<int>(i), MContentSize.height, mBtnFront));
}

// Each button carries the end callback. The first to finish removes the menu, and a later call
// returns early because there is no parent any more.
void ListButton::packUpListBtnAction() {
    IsOpen = false;
    MyActionManager* actions = MyActionManager::getInstance();
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->runAction(actions->createBtnUpwardPullAction(
            static_cast<int>(i),
            engine::CallFuncN::create([this](engine::Node* node) { packUpListBtnEndCallback(node); })));
    }
}

void ListButton::packUpListBtnEndCallback(engine::Node* sender) {
    (void)sender;
    if (!getParent())
        return;
    // Freed by the pool once the action step that got here is over.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

// Empties the fan but leaves the menu on its parent with its entries. The vector holds plain
// pointers, so it is cleared once the buttons are detached.
void ListButton::removeAllListBtnAndChiren() {
    for (BaseButton* button : buttons) {
        button->removeAllChildrenWithCleanup(true);
        button->removeFromParentAndCleanup(true);
    }
    buttons.clear();
    MyActionManager::getInstance()->releaseBezierConfigVec();
}

void ListButton::btnClickHandle(engine::Ref* sender) {
    const engine::Node* button = dynamic_cast<engine::Node*>(sender);
    if (!button)
        return;
    // The owner may take the menu away while it handles the tap.
    engine::RefPtr<ListButton> keep(this);
    const int tag = button->getTag();
    // The callback gets null to tell the owner that the menu closes without a choice; the menu
    // itself stays until the pull-up ends.
    if (tag == kCloseTag) {
        packUpListBtnAction();
        if (M_callback)
            M_callback(nullptr);
        return;
    }
    if (listKind == 1) {
        if (tag < 0 || tag >= static_cast<int>(FitmentBtnDataes.size()))
            return;
        // Holds the entry through the callback, which may replace the list. The menu then goes at
        // once, without the pull-up.
        engine::RefPtr<FitmentBtnData> entry = FitmentBtnDataes[tag];
        if (M_callback)
            M_callback(entry.get());
        packUpListBtnEndCallback(nullptr);
        return;
    }
    if (tag < 0 || tag >= static_cast<int>(BtnDataes.size()))
        return;
    // A destination tap only reports the entry; taking the menu away is left to the callback's
    // owner.
    engine::RefPtr<SceneryBtnData> entry = BtnDataes[tag];
    if (M_callback)
        M_callback(entry.get());
}
