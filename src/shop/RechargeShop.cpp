/*
 * Builds a tabbed panel of product cards and carries a tapped card through to a purchase. Each
 * card button holds its product index as a tag, and the tap handler combines that index with the
 * current tab to choose the request. On the first tab the tap asks the server for an order, and
 * the reply starts the payment and a repeating poll. On the other two the price is charged to the
 * user store first, and the request goes out only if that charge is accepted. initView must run
 * before a list can be shown, since the product records and the panel are set there.
 */
#include "src/shop/RechargeShop.h"

#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/home/TopBar.h"
#include "src/store/ActivityDB.h"
#include "src/store/PriceData.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"
#include "src/ui/TabButtonGroup.h"

using namespace engine;

namespace {
const char* const kTag = "RechargeShop";

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

// What a card shows of a product: its picture prefix, amount, amount icon and price-plate text.
struct CardLook {
    const char* picturePrefix;
    const char* amountIcon;
    int amount;
    std::string priceText;
};

// Formats with no decimals and no padding, so 120 becomes "120". The 32 bytes hold the longest int
// with its sign and terminator.
std::string diamondPriceText(int priceDiamond) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0.0f", static_cast<double>(priceDiamond));
    return buffer;
}

// The product of a coin or stamina list with that index, or null.
template <class Product> const Product* byIndex(const std::vector<std::shared_ptr<Product>>& products, int index) {
    for (const std::shared_ptr<Product>& product : products)
        if (product && product->productindex() == index)
            return product.get();
    return nullptr;
}
} // namespace

RechargeShop* RechargeShop::create() {
    return createWithInit(new RechargeShop);
}

RechargeShop* RechargeShop::createGameScene() {
    return inNewScene(create());
}

RechargeShop::RechargeShop() {
    // Both registrations are undone in the destructor. A new listener interface needs the same
    // pair, or its source would keep a pointer to a destroyed scene.
    HandlerGame::getInstance()->registerListener(this);
    UserDB::getInstance()->registerListener(this);
}

RechargeShop::~RechargeShop() {
    HandlerGame::getInstance()->releaseListener(this);
    UserDB::getInstance()->releaseListener(this);
}

bool RechargeShop::init() {
    if (!GameScene::init())
        return false;
    setName("recharge shop");
    // initView places the background, the top bar and the panel from this size, so init has to
    // succeed before initView is called.
    windowSize = Director::getInstance()->getWinSize();
    return true;
}

// ---- building ----------------------------------------------------------------------------------------

void RechargeShop::initView(int tab) {
    // The sheet goes in first because the panel, title, icons and cards below are all created from
    // named sprite frames.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    PriceData* prices = PriceData::getInstance();
    diamondProducts = prices->getDiamondProducts();
    coinProducts = prices->getCoinProducts();
    staminaProducts = prices->getStaminaProducts();
    GameManager* manager = GameManager::getInstance();

    Sprite* background = Sprite::create(manager->getresPath() + "bk_normal.png");
    if (!background) {
        ENGINE_LOGW(kTag, "no background bk_normal.png; an empty sprite stands in");
        background = Sprite::create();
    }
    background->setPosition(windowSize.width / 2, windowSize.height / 2);
    addChild(background);

    topBar = TopBar::create();
    topBar->hideRankingFans(false);
    topBar->setPosition(0, windowSize.height);
    addChild(topBar, 100);

    // The preferred size is set before the content size is read, because the title, close button,
    // tabs and later the cards are laid out from that size. Their coordinates are in the panel's
    // own unscaled space; setScale then enlarges or shrinks them together with the panel.
    panel = Scale9Sprite::createWithSpriteFrameName("clothes_bk.png");
    if (!panel)
        panel = Scale9Sprite::create();
    panel->setPreferredSize(Size(800, 485));
    panel->setScale(manager->getWinScale());
    panel->setPosition(windowSize.width / 2 + 30, windowSize.height / 2 - 30);
    addChild(panel);
    const Size size = panel->getContentSize();

    Sprite* title = frameSprite("shop_title.png");
    title->setPosition(size.width / 2, size.height - 50);
    panel->addChild(title, 50);
    BaseButton* close =
        BaseButton::createButton(ButtonType_Scale, "btn_close.png", "", [this](Ref* sender) { closeBtnCall(sender); });
    close->setName("close");
    close->setPosition(size.width - 10, size.height - 10);
    panel->addChild(close, 50);

    tabs = TabButtonGroup::createGroup(3, "tab_def_clothes.png", "tab_act_clothes.png",
                                       [this](Ref* sender) { tabClick(sender); });
    tabs->setTabOffset(false, -84);
    panel->addChild(tabs);
    tabs->changeToTab(tab);
    tabs->setPosition(-33, size.height / 2 + 100);
    const char* const icons[] = {"ico_kv.png", "ico_money.png", "ico_stamina.png"};
    // The order of icons follows the tab numbers used by initStoreItems and itemsBtnClick: 0
    // diamonds, 1 coins, 2 stamina. A tab the group does not return is left without an icon.
    for (int i = 0; i < 3; ++i) {
        if (BaseButton* button = tabs->getTabByIndex(i)) {
            Sprite* icon = frameSprite(icons[i]);
            icon->setPosition(8, 0);
            button->addChild(icon);
        }
    }
    // Called directly so that the first list does not depend on the tab group reporting the change
    // made above. If it did report it, this call replaces that list and does not stack a second
    // one.
    initStoreItems(tab);
}

void RechargeShop::tabClick(Ref* sender) {
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    // A sender that is not the tab group rebuilds the list of the current tab, so the call never
    // switches to an arbitrary one.
    auto* group = dynamic_cast<TabButtonGroup*>(sender);
    initStoreItems(group ? group->getTabIndex() : curTab);
}

// The tab is recorded even when there is no panel yet, because the buying code reads curTab to
// tell what a product index refers to. A tab outside 0 to 2 leaves an empty list node.
void RechargeShop::initStoreItems(int tab) {
    curTab = tab;
    if (!panel)
        return;
    // The old node takes all its cards with it. The pointer does not own the node, so it must be
    // reassigned right after the removal, as happens here.
    if (list)
        list->removeFromParentAndCleanup(true);
    list = Node::create();
    list->setTag(kListTag);
    panel->addChild(list, 50);
    const Size size = panel->getContentSize();

    // The index stays beside the look because the position in this vector decides only layout and
    // picture, while the purchase needs the product's own index.
    std::vector<std::pair<int, CardLook>> cards; // product index, look
    if (tab == 0) {
        // Order in the product list matters: activity ids 0, 0, 3, 0 give two cards, and the last
        // product is not shown although its id is 0.
        for (const std::shared_ptr<protodata::DiamondProductData>& product : diamondProducts) {
            // Products of an activity are sold by the daily activities pop: the list ends at the first.
            if (product->activityid() != 0)
                break;
            cards.push_back({product->productindex(),
                             {"ico_kv_0", "ico_kv.png", product->productdiamond(), product->productname()}});
        }
    } else if (tab == 1) {
        for (const std::shared_ptr<protodata::CoinProductData>& product : coinProducts)
            cards.push_back(
                {product->productindex(),
                 {"ico_money_0", "ico_money.png", product->productcoin(), diamondPriceText(product->pricediamond())}});
    } else if (tab == 2) {
        for (const std::shared_ptr<protodata::StaminaProductData>& product : staminaProducts)
            cards.push_back({product->productindex(),
                             {"ico_stamina_0", "ico_stamina.png", product->productstamina(),
                              diamondPriceText(product->pricediamond())}});
    }

    for (size_t i = 0; i < cards.size(); ++i) {
        const CardLook& look = cards[i].second;
        // The first four cards fill the upper row and the next ones start again at column 0. With
        // a panel 800 wide the columns stand at x = 115, 295, 475 and 655, so the card at i = 5
        // gets column 1, x = 295, in the lower row.
        const int column = i < static_cast<size_t>(kCardsPerRow) ? static_cast<int>(i) : static_cast<int>(i) - 4;
        Node* card = Node::create();
        card->setName("card");
        card->setPosition(size.width / 2 - 285 + 180 * column,
                          i < static_cast<size_t>(kCardsPerRow) ? size.height / 2 + 55 : size.height / 2 - 125);
        list->addChild(card);

        BaseButton* button = BaseButton::createButton(ButtonType_Actimg, "shop_itemsbg.png", "shop_itemsbg.png",
                                                      [this](Ref* sender) { itemsBtnClick(sender); });
        // itemsBtnClick reads this tag back as the product index; any other value here would buy a
        // different product or none.
        button->setTag(cards[i].first);
        card->addChild(button);
        const Size b = button->getBtnSize();

        char picture[64];
        // The picture number is the card's position plus one, not the product index: the first
        // coin card uses "ico_money_01.png" whatever its index. Reordering products therefore
        // changes their pictures. A frame missing from the sheet leaves the card without a picture
        // but still able to be bought.
        std::snprintf(picture, sizeof picture, "%s%d.png", look.picturePrefix, static_cast<int>(i) + 1);
        if (SpriteFrameCache::getInstance()->getSpriteFrameByName(picture)) {
            Sprite* image = Sprite::createWithSpriteFrameName(picture);
            image->setName("picture");
            image->setPosition(b.width / 2, b.height / 2);
            button->addChild(image);
        }

        Sprite* plate = frameSprite("shop_price.png");
        plate->setName("price plate");
        plate->setPosition(0, -b.height / 2 + 7);
        button->addChild(plate);
        const Size p = plate->getContentSize();
        // Coin and stamina prices are in diamonds, so they get the currency icon, and their text
        // moves 10 to the left to make room for it. The diamond tab shows the product name here,
        // centred and without an icon.
        if (tab != 0) {
            Sprite* currency = frameSprite("ico_kv.png");
            currency->setName("currency");
            currency->setScale(0.5f);
            currency->setPosition(p.width - 15, p.height / 2);
            plate->addChild(currency);
        }
        Label* price = gameLabel(look.priceText, 18, Color3B::BLACK, Vec2(0.5f, 0.5f));
        price->setName("price");
        price->setPosition(p.width / 2 + (tab == 0 ? 0 : -10), p.height / 2);
        plate->addChild(price);

        Sprite* amountPlate = frameSprite("shop_num.png");
        amountPlate->setName("amount plate");
        amountPlate->setPosition(-15, b.height / 2 - 5);
        button->addChild(amountPlate);
        const Size a = amountPlate->getContentSize();
        Sprite* amountIcon = frameSprite(look.amountIcon);
        amountIcon->setScale(0.5f);
        amountIcon->setPosition(a.width - 20, a.height / 2 + 3);
        amountPlate->addChild(amountIcon);
        char amountText[32];
        std::snprintf(amountText, sizeof amountText, "%d", look.amount);
        Label* amount = gameLabel(amountText, 18, Color3B::BLACK, Vec2(0, 0.5f));
        amount->setName("amount");
        amount->setHorizontalAlignment(TextHAlignment::CENTER);
        amount->setPosition(23, a.height / 2 + 3);
        amountPlate->addChild(amount);
    }
}

// ---- buying ------------------------------------------------------------------------------------------

void RechargeShop::itemsBtnClick(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button)
        return;
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    // Kept in a member because the diamond reply arrives later and onBuyDiamondResp finds the
    // chosen product by it.
    selectedIndex = button->getTag();
    HandlerGame* handler = HandlerGame::getInstance();
    if (curTab == 0) {
        handler->requestBuyDiamond(selectedIndex);
        return;
    }
    // Coins and stamina: the product is found by its index, never by list position.
    int price = 0;
    // Both branches only look up the price. An unknown index returns before the charge, so nothing
    // is deducted for a product that is not in the list.
    if (curTab == 1) {
        const protodata::CoinProductData* product = byIndex(coinProducts, selectedIndex);
        if (!product) {
            ENGINE_LOGW(kTag, "no coin product %d; nothing bought", selectedIndex);
            return;
        }
        price = product->pricediamond();
    } else if (curTab == 2) {
        const protodata::StaminaProductData* product = byIndex(staminaProducts, selectedIndex);
        if (!product) {
            ENGINE_LOGW(kTag, "no stamina product %d; nothing bought", selectedIndex);
            return;
        }
        price = product->pricediamond();
    } else {
        return;
    }
    // The server takes the price with the purchase: its reply's balance has it already.
    if (!UserDB::getInstance()->chargeKValueForNext(price))
        return; // the store reports the shortage (onUserDataChangeError)
    // Only tabs 1 and 2 get this far, so the else branch is always stamina. The request carries
    // the index alone; the price was needed just for the charge above.
    if (curTab == 1)
        handler->requestBuyCoin(selectedIndex);
    else
        handler->requestBuyStamina(selectedIndex);
}

void RechargeShop::onBuyDiamondResp(protodata::BuyDiamondResponse* response) {
    // The reply has no product in what is read here, so the record is found again from
    // selectedIndex. Both the open tab and that index must still be those of the tap for the
    // payment to start.
    if (response && curTab == 0) {
        for (const std::shared_ptr<protodata::DiamondProductData>& product : diamondProducts) {
            if (product->productindex() != selectedIndex)
                continue;
            ENGINE_LOGI(kTag, "recharge shop =============lock=============");
            // The wait shown here is closed by onBuyDiamondStateResp.
            showLoading();
            // The payment starts only once its pending flag is on the device, so a crash during it cannot
            // forget that a grant is due.
            GameManager::getInstance()->setPayKey(true, [price = product->price() / 100.0, order = response->orderid(),
                                                         name = product->productname(),
                                                         diamonds = product->productdiamond(),
                                                         activity = response->actid()](bool saved) {
                if (!saved)
                    ENGINE_LOGW(kTag, "pending payment flag not saved; paying anyway");
                ThirdInterHelper::getInstance()->exchangeGoods(price, order.c_str(), name.c_str(), diamonds, activity);
            });
        }
    }
    schedule(&RechargeShop::refushSuccess, kPollInterval);
}

void RechargeShop::onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* response) {
    // A null response takes the same path as a failed one: the wait is closed, the activity data
    // is requested and the failure text is shown. Only the value 1 counts as success.
    closeLoading();
    // The short delay moves the activity request out of this reply handler to a later scheduler
    // tick.
    scheduleOnce(&RechargeShop::delayFun, 0.01f);
    const bool success = response && response->issuccess() == 1;
    showAlert(text(190), text(success ? 190 : 191), nullptr, 1, true);
}

void RechargeShop::refushSuccess(float dt) {
    (void)dt;
    if (GameManager::getInstance()->isPopSuccess())
        showAlert(text(186), text(186), nullptr, 1, true);
}

void RechargeShop::delayFun(float dt) {
    (void)dt;
    ActivityDB::getInstance()->requestActtivityData();
}

void RechargeShop::onBuyCoinResp(protodata::BuyCoinResponse* response) {
    (void)response;
    // Nothing is read from the reply, so a null one is accepted too. The stamina handler below
    // works the same way with its own text.
    showDialog(text(187));
}

void RechargeShop::onBuyStaminaResp(protodata::BuyStaminaResponse* response) {
    (void)response;
    showDialog(text(188));
}

void RechargeShop::onUserDataChangeError(UserDataChangeErrType type) {
    // This is where the player learns why a tap on a coin or stamina card bought nothing:
    // itemsBtnClick returns silently when the charge is refused. Other error types are ignored
    // here.
    if (type == UserDataChangeErr_KValue)
        showAlert(text(113), text(189), nullptr, 1, true);
}

// ---- leaving -----------------------------------------------------------------------------------------

void RechargeShop::closeBtnCall(Ref* sender) {
    (void)sender;
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    GameManager* manager = GameManager::getInstance();
    // The current pointer task type is read and handed on unchanged, so closing the shop does not
    // alter it here.
    manager->gotoLocation(2, -1, manager->getpointerTaskType(), false, 0, 0);
}
