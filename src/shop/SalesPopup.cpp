/*
 * Turns the promotions text of the user store into a list of packs, and that list into cards, a
 * preview figure and buy buttons. Parsing comes first, because cards, prices and texts are read
 * from the list by index. Clicks then arrive in one handler that tells the buttons apart by tag,
 * while a repeating action on a filled card's clothes layer calls back for the next icon. The pack
 * index is the shared key: the same k picks the pack, its card, its button, its marker and its
 * carousel counter.
 */
#include "src/shop/SalesPopup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/home/HomeScene.h"
#include "src/scenery/AutoPeople.h"
#include "src/scenery/People.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/GameScene.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {
const char* const kTag = "SalesPopup";
constexpr float kItemScale = 0.4f;
// Later reward items on a strip: the second at the middle, each further one this far right of the one before.
constexpr float kStripStep = 70.f;
// The width of 140 ties in with the start position and the moves in initASaleView; change them
// together.
const Size kClothesWindow(140, 155);

// An amount text as the store adds it: a number, or 0 when it is none.
int amountOf(const std::string& text) {
    return std::atoi(text.c_str());
}
} // namespace

SalesPopup* SalesPopup::create() {
    return createWithInit(new SalesPopup);
}

SalesPopup::~SalesPopup() = default;

void SalesPopup::onEnter() {
    BasePop::onEnter();
}

void SalesPopup::onExit() {
    BasePop::onExit();
}

bool SalesPopup::init() {
    return BasePop::init();
}

// ---- packs -----------------------------------------------------------------------------------------

void SalesPopup::analysizeData() {
    // Emptied first, so a second parse replaces the packs instead of adding to them.
    sales.clear();
    description.clear();
    const std::vector<std::string> pieces = Tools::getDelimitedVec(UserDB::getInstance()->getpromotionsData(), ";");
    if (pieces.empty())
        return;
    description = pieces.back();
    // The last piece is already taken as the description, so a text of one piece gives no packs.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const std::vector<std::string> fields = Tools::getDelimitedVec(pieces[i], ",");
        // Four single values and one clothing id make the minimum of five. A skipped piece leaves
        // no gap: when the first pack is too short, the second becomes pack 0 and fills the first
        // card.
        if (fields.size() < static_cast<size_t>(kPackFields)) {
            ENGINE_LOGW(kTag, "pack %zu has %zu fields, fewer than %d; skipped", i, fields.size(), kPackFields);
            continue;
        }
        SaleData sale;
        sale.price = fields[0];
        sale.kValue = fields[1];
        sale.money = fields[2];
        sale.stamina = fields[3];
        // Fields 30, 0, 500, 20, 601, 602 give price 30, kValue 0, money 500, stamina 20 and the
        // clothes 601 and 602.
        sale.clothes.assign(fields.begin() + 4, fields.end());
        sales.push_back(sale);
    }
}

// Null stands for a card without a pack. The pointer aims into sales and must not be kept across
// analysizeData, which refills that vector.
const SalesPopup::SaleData* SalesPopup::pack(int k) const {
    return k >= 0 && static_cast<size_t>(k) < sales.size() ? &sales[static_cast<size_t>(k)] : nullptr;
}

// A sign, a blank or a decimal point fails the digit test, so the value can't be negative. "0" and
// "2147483647" pass, "2147483648" does not. On false *price is left untouched.
bool SalesPopup::readPrice(const std::string& text, int* price) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoll sets errno for a number beyond long long but does not clear it on success, so an
    // older error would otherwise refuse a good price.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno != 0 || value > INT_MAX)
        return false;
    *price = static_cast<int>(value);
    return true;
}

// ---- building ----------------------------------------------------------------------------------------

void SalesPopup::initView(int type) {
    (void)type;
    // Must run before the building below: the figure's clothes, the content text, the cards and
    // the price labels read what it stores.
    analysizeData();
    contentNode = Node::create();
    background = Scale9Sprite::createWithSpriteFrameName("setting_bg.png");
    if (!background)
        background = Scale9Sprite::create();
    background->setPreferredSize(Size(836, winSize.height - 100));
    contentNode->addChild(background);
    backgroundSize = background->getContentSize();
    const float bgW = backgroundSize.width;
    const float bgH = backgroundSize.height;

    Sprite* panel = frameSprite("sales_people_bg.png");
    panel->setAnchorPoint(Vec2(0, 0.5f));
    panel->setPosition(20, bgH / 2);
    background->addChild(panel, 10);
    const float pW = panel->getContentSize().width;
    figure = AutoPeople::create();
    if (figure) {
        figure->initPeople(defaultOutfit, UserSkeletonModel::Lady);
        figure->setPosition(100, 15);
        panel->addChild(figure);
    }
    if (!sales.empty())
        reSetDecorateStr(0);

    titleLabel = gameLabel(TextDB::getInstance()->getStringById(107), 30, Color3B::WHITE, Vec2(0.5f, 0.5f));
    titleLabel->setHorizontalAlignment(TextHAlignment::CENTER);
    titleLabel->setPosition((pW + bgW + 30) / 2, bgH - 60);
    background->addChild(titleLabel, 10);
    contentLabel = gameLabel(description, 25, Color3B::WHITE, Vec2(0, 1));
    contentLabel->setWidth(bgW - pW - 60);
    contentLabel->setPosition(pW + 40, bgH - 100);
    background->addChild(contentLabel, 10);

    for (int k = 0; k < kCards; ++k) {
        cards[k] = createTipSpr(kFirstCardTag + k);
        cards[k]->setPosition(pW + 140 + 170 * k, 220);
        background->addChild(cards[k], 10);
        initASaleView(k, cards[k]);
    }

    BaseButton* close = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                                 [this](Ref* sender) { warnPopBtnCall(sender); });
    close->setTag(kCloseTag);
    close->setPosition(bgW - 32, bgH - 32);
    background->addChild(close, 10);

    for (int k = 0; k < kCards; ++k) {
        // The button and its marker share one spot, since reFreshBtnsVisable shows one of the two.
        // The spot hangs on the card's left edge, so the cards must be placed before this loop.
        const float x = cards[k]->getBoundingBox().getMinX();
        buyButtons[k] = BaseButton::createButton(ButtonType_Scale, "sales_money_btn.png", "",
                                                 [this](Ref* sender) { warnPopBtnCall(sender); });
        buyButtons[k]->setTag(kFirstBuyTag + k);
        buyButtons[k]->setPosition(x, 100);
        background->addChild(buyButtons[k], 10);
        soldMarkers[k] = frameSprite("sales_money_btn2.png");
        soldMarkers[k]->setPosition(x, 100);
        soldMarkers[k]->setVisible(false);
        background->addChild(soldMarkers[k], 10);
        if (const SaleData* sale = pack(k)) {
            // Written on the button and on the marker, so the price stays readable after the swap.
            // A card without a pack gets no price text.
            auto priceLabel = [&sale](Node* holder, const Size& size) {
                Label* label = gameLabel(sale->price, 20, Color3B::BLACK, Vec2(0.5f, 0.5f));
                label->setHorizontalAlignment(TextHAlignment::CENTER);
                label->setPosition(size.width / 2 + 20, size.height / 2);
                holder->addChild(label);
            };
            priceLabel(buyButtons[k], buyButtons[k]->getBtnSize());
            priceLabel(soldMarkers[k], soldMarkers[k]->getContentSize());
        }
    }

    setNode(contentNode);
    contentNode->setPosition(winSize.width / 2, winSize.height / 2 - 45);
    reFreshBtnsVisable();
}

BaseButton* SalesPopup::createTipSpr(int tag) {
    BaseButton* card = BaseButton::createButton(ButtonType_Actimg,
                                                tag == kFirstCardTag + 1 ? "shop_itemsbg.png" : "shop_itemsbg_y.png",
                                                "", [this](Ref* sender) { warnPopBtnCall(sender); });
    card->setTag(tag);
    return card;
}

// The icon is looked up for the player's gender. When there is none, the carousel still runs and
// this clothing's turn passes as a blank.
void SalesPopup::addClothingIcon(Node* layer, const std::string& clothingId) const {
    const int gender = UserDB::getInstance()->getUserData()->getGender();
    const SkeletonDataPro::Clothing clothing =
        SkeletonDataPro::getInstance()->getClotingDataById(std::atoi(clothingId.c_str()), gender);
    if (clothing.icon.empty()) {
        ENGINE_LOGW(kTag, "clothing %s has no icon; the window stays empty", clothingId.c_str());
        return;
    }
    Sprite* icon = frameSprite(clothing.icon);
    icon->setName("clothing icon");
    icon->setPosition(layer->getContentSize().width / 2 + 20, layer->getContentSize().height / 2);
    layer->addChild(icon);
}

// k must be below kCards because it indexes strips and clothesLayers; pack(k) does not check that,
// as the text may list more packs than there are cards.
void SalesPopup::initASaleView(int k, Node* card) {
    const SaleData* sale = pack(k);
    if (!sale || !card)
        return;
    // A card button measures by its background image.
    auto* button = dynamic_cast<BaseButton*>(card);
    const Size size = button ? button->getBtnSize() : card->getContentSize();

    ScrollView* window = ScrollView::create(kClothesWindow);
    window->setDirection(ScrollView::Direction::HORIZONTAL);
    window->setTouchEnabled(false);
    window->setDelegate(this);
    window->setPosition(-70, -70);
    Layer* layer = Layer::create();
    layer->setContentSize(kClothesWindow);
    // Carries the card index into pointCallback, which gets just the node and subtracts the 1
    // again.
    layer->setTag(k + 1);
    window->setContainer(layer);
    layer->setPosition(140, 0);
    if (!sale->clothes.empty())
        addClothingIcon(layer, sale->clothes.front());
    card->addChild(window);
    clothesLayers[k] = layer;

    Sprite* strip = frameSprite("sales_tip_bg.png");
    strip->setName("reward strip");
    strip->setPosition(size.width / 2, -35);
    card->addChild(strip, 2);
    strips[k] = strip;
    Sprite* box = frameSprite(k == 1 ? "sales_box1.png" : "sales_box2.png");
    box->setPosition(size.width / 2, size.height / 2);
    card->addChild(box, 1);
    addStripItems(strip, *sale);

    // One cycle takes two seconds. The icon sits at 140 / 2 + 20 = 90 in the layer, so with the
    // layer at 140 it starts at 230, right of the 140-wide window. The first move brings the layer
    // to -20 and the icon to 70, the window's middle; the second takes the icon to -90, out at the
    // left. The moves are relative, so pointCallback has to put the layer back or it would drift
    // further left.
    auto* step = Sequence::create(MoveBy::create(0.5f, Vec2(-160, 0)), DelayTime::create(1.0f),
                                  MoveBy::create(0.5f, Vec2(-160, 0)),
                                  CallFuncN::create([this](Node* node) { pointCallback(node); }));
    layer->runAction(RepeatForever::create(step));
}

void SalesPopup::addStripItems(Sprite* strip, const SaleData& sale) const {
    const Size stripSize = strip->getContentSize();
    struct Item {
        const std::string* amount;
        const char* icon;
        bool premium;
    };
    const Item items[] = {{&sale.stamina, "ico_stamina.png", false},
                          {&sale.kValue, "ico_kv.png", true},
                          {&sale.money, "ico_money.png", false}};
    // Counts the items shown, not the ones looked at, so positions close up when an amount of "0"
    // is skipped.
    int placed = 0;
    for (const Item& item : items) {
        if (*item.amount == "0")
            continue;
        Sprite* icon = frameSprite(item.icon);
        icon->setName(item.icon);
        icon->setScale(kItemScale);
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        if (placed == 0) {
            icon->setPosition(20, item.premium ? stripSize.height / 2 - 2 : stripSize.height / 2);
        } else {
            // Every later item gets a plus sign before it; the third stands after the second, not on it.
            const float shift = kStripStep * static_cast<float>(placed - 1);
            Sprite* plus = frameSprite("sales_add.png");
            plus->setName("plus");
            plus->setPosition(stripSize.width / 2 + shift, stripSize.height / 2);
            strip->addChild(plus);
            icon->setPosition(stripSize.width / 2 + 25 + shift, stripSize.height / 2);
        }
        strip->addChild(icon);
        Label* amount = gameLabel(*item.amount, 18, Color3B::BLACK, Vec2(0, 0.5f));
        amount->setName("amount");
        // Left edge plus scaled width is the icon's right edge, where the left-anchored text
        // begins. The icon's scale and position must be set before its bounding box is read.
        amount->setPosition(icon->getBoundingBox().getMinX() + kItemScale * icon->getContentSize().width,
                            stripSize.height / 2);
        strip->addChild(amount);
        ++placed;
    }
}

void SalesPopup::pointCallback(Node* layer) {
    if (!layer)
        return;
    // Done before the early return below, because a pack with one clothing keeps its icon but
    // still has to slide in again.
    layer->setPosition(140, 0);
    const int k = layer->getTag() - 1;
    const SaleData* sale = pack(k);
    if (!sale || sale->clothes.size() < 2)
        return;
    // With three clothes the index runs 0, 1, 2 and back to 0.
    counters[k] = (counters[k] + 1) % static_cast<int>(sale->clothes.size());
    layer->removeAllChildren();
    addClothingIcon(layer, sale->clothes[static_cast<size_t>(counters[k])]);
}

// Nothing is taken off here first: the pack's clothes go, in pack order, onto whatever the figure
// already wears.
void SalesPopup::reSetDecorateStr(int k) {
    const SaleData* sale = pack(k);
    if (!sale || !figure)
        return;
    for (const std::string& id : sale->clothes)
        figure->setSkeletonModelByCId(std::atoi(id.c_str()), figure->getGender());
}

// ---- buying ------------------------------------------------------------------------------------------

void SalesPopup::reFreshBtnsVisable() {
    for (int k = 0; k < kCards; ++k) {
        const SaleData* sale = pack(k);
        // A card with no pack also counts as not buyable and shows the marker.
        const bool buyable = sale && !sale->clothes.empty() && !isHaveClothes(sale->clothes);
        if (buyButtons[k])
            buyButtons[k]->setVisible(buyable);
        if (soldMarkers[k])
            soldMarkers[k]->setVisible(!buyable);
    }
}

bool SalesPopup::isHaveClothes(const std::vector<std::string>& clothes) const {
    for (const std::string& owned : Tools::getDelimitedVec(UserDB::getInstance()->getColthesOwnd(), ","))
        for (const std::string& id : clothes)
            if (owned == id)
                return true;
    return false;
}

// Old ids are written with a comma behind them and the new ones joined on, so "524,403" plus 615
// and 706 becomes "524,403,615,706". An empty list would leave a comma at the end; buyPack turns
// such packs away beforehand.
void SalesPopup::resetOwnClothse(const std::vector<std::string>& clothes) {
    std::string owned;
    for (const std::string& id : Tools::getDelimitedVec(UserDB::getInstance()->getColthesOwnd(), ","))
        owned += std::to_string(std::atoi(id.c_str())) + ",";
    for (size_t i = 0; i < clothes.size(); ++i) {
        owned += std::to_string(std::atoi(clothes[i].c_str()));
        if (i + 1 < clothes.size())
            owned += ",";
    }
    for (const std::string& id : clothes)
        setPerSonClothes(std::atoi(id.c_str()));
    UserDB::getInstance()->setClothesOwnd(owned);
}

// Without a home scene or its figure the worn outfit stays as it is, while resetOwnClothse still
// records the clothes as owned.
void SalesPopup::setPerSonClothes(int id) {
    People* person = homeScene ? homeScene->getRolePeoPle() : nullptr;
    if (!person)
        return;
    person->setSkeletonModelByCId(id, person->getGender());
    UserDB::getInstance()->setClothes(person->getDecorationStr());
}

void SalesPopup::buyPack(int k) {
    const SaleData* sale = pack(k);
    if (!sale || sale->clothes.empty())
        return;
    int price = 0;
    if (!readPrice(sale->price, &price)) {
        ENGINE_LOGW(kTag, "pack %d has no price that can be spent; not sold", k);
        return;
    }
    UserDB* user = UserDB::getInstance();
    // Payment comes before the goods, and the pack's own kValue is added later, so a pack for 50
    // that grants 60 still needs 50 in hand.
    if (!user->delKValue(price))
        return; // the store has told its listeners of the shortage
    // A copy, because sale points into sales: it stays valid even if something reached by the
    // calls below parses the promotions again.
    const SaleData bought = *sale;
    resetOwnClothse(bought.clothes);
    user->addMoney(amountOf(bought.money));
    user->addStamina(amountOf(bought.stamina), true);
    user->addKValue(amountOf(bought.kValue));
    // Has to follow resetOwnClothse: the new clothes now count as owned, so this card, and another
    // one sharing a clothing with it, switches to the marker.
    reFreshBtnsVisable();
    if (auto* host = dynamic_cast<GameScene*>(parentScene))
        host->showAlert(TextDB::getInstance()->getStringById(108), TextDB::getInstance()->getStringById(109), nullptr,
                        1, true);
}

void SalesPopup::warnPopBtnCall(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button)
        return;
    // Subtracting the first tag gives the pack index: tag 3 buys pack 1. The buy and card ranges
    // stay apart as long as kCards is at most 99.
    const int tag = button->getTag();
    if (tag == kCloseTag)
        hide(true);
    else if (tag >= kFirstBuyTag && tag < kFirstBuyTag + kCards)
        buyPack(tag - kFirstBuyTag);
    else if (tag >= kFirstCardTag && tag < kFirstCardTag + kCards)
        reSetDecorateStr(tag - kFirstCardTag);
}

// ---- unused by the screens -----------------------------------------------------------------------------

void SalesPopup::setShowInfor(const char* title, const char* content) {
    if (titleLabel)
        titleLabel->setString(title ? title : "");
    if (contentLabel)
        contentLabel->setString(content ? content : "");
}

void SalesPopup::setCallbackFunc(Ref* target, ConfirmSelector selector) {
    confirmTarget = target;
    confirmSelector = selector;
}

void SalesPopup::warnCofirm(float dt) {
    (void)dt;
    if (confirmTarget && confirmSelector)
        (confirmTarget->*confirmSelector)(nullptr);
}
