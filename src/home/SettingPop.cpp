/*
 * Shows a web page over a framed panel inside a pop. initView computes the sizes, builds the panel
 * and then opens the web view, which relies on those sizes. The view is not a node of the pop, so
 * it has to be removed explicitly; the close button and onExit both do this through removeWebView,
 * and a flag makes the second call do nothing.
 */
#include "src/home/SettingPop.h"

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/WebViewAndroid.h"
#include "src/social/SocialUi.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/util/Encoding.h"

namespace {
const char* const kTag = "SettingPop";
} // namespace

SettingPop* SettingPop::create() {
    return engine::createWithInit(new SettingPop);
}

SettingPop::~SettingPop() = default;

void SettingPop::onExit() {
    removeWebView();
    BasePop::onExit();
}

std::string SettingPop::pageAddress(int type) {
    std::string path;
    switch (type) {
    case URLTYPE_Help:
        path = "/im/help.html";
        break;
    case URLTYPE_Feedback: {
        // The id and name are encoded so that a character such as & or = in them cannot split the
        // query into other fields.
        const std::string user = Encoding::percentEncode(LoginDB::getInstance()->getuId());
        const std::string name = Encoding::percentEncode(UserDB::getInstance()->getUserData(0)->getname());
        path = "/im/qa.php?user=" + user + "&name=" + name +
               "&ver=" + std::to_string(ClientInfoDB::getInstance()->getVersion());
        break;
    }
    default:
        path = "/im/aboutus.html";
        break;
    }
    return ClientInfoDB::getWebSiteBase() + path;
}

void SettingPop::initView(URLTYPE type) {
    windowSize = engine::Director::getInstance()->getWinSize();
    setTouchEnabled(true);
    preferredSize = engine::Size(windowSize.width * kPanelShare, windowSize.height * kPanelShare);

    contentNode = engine::Node::create();
    contentNode->setPosition(windowSize.width / 2, windowSize.height / 2);

    panel = SocialUi::scale9("bar_bk.png", preferredSize);
    panelSize = panel->getContentSize();
    contentNode->addChild(panel);

    closeButton = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                           [this](engine::Ref* sender) { warnPopBtnCall(sender); });
    // The button is centred on the panel's top right corner, in the panel's coordinates.
    closeButton->setPosition(panelSize.width, panelSize.height);
    closeButton->setTag(kCloseButtonTag);
    panel->addChild(closeButton, 50);

    handleWebView(type);
    setNode(contentNode);
}

void SettingPop::handleWebView(URLTYPE type) {
    const std::string address = pageAddress(type);
    ENGINE_LOGI(kTag, "--------------SettingPop::handleWebView------------------");
    // A 1000 x 600 window gives an 800 x 480 panel, so the view gets x = 100, y = 60, width 800
    // and height 480 - 80 = 400. The casts drop any fraction.
    const int x = static_cast<int>(windowSize.width / 2 - preferredSize.width / 2);
    const int y = static_cast<int>(windowSize.height / 2 - preferredSize.height / 2);
    const int width = static_cast<int>(preferredSize.width);
    const int height = static_cast<int>(preferredSize.height - kViewBottomMargin);
    WebViewAndroid::getInstance()->webViewAtSetting(address, x, y, width, height);
    webViewShown = true;
}

void SettingPop::warnPopBtnCall(engine::Ref* sender) {
    (void)sender;
    // The view goes first because the pop's exit animation would not move or hide it.
    removeWebView();
    hide(true);
}

void SettingPop::removeWebView() {
    if (!webViewShown)
        return;
    webViewShown = false;
    WebViewAndroid::getInstance()->removeWebViewSetting();
}

void SettingPop::setCallbackFunc(engine::Ref* target, ConfirmCallback callback) {
    confirmTarget = target;
    confirmCallback = callback;
}

void SettingPop::warnCofirm(float dt) {
    (void)dt;
    // Both must be set, since a member function pointer needs an object to be called on; the
    // target is not owned, so it must still exist at this point.
    if (confirmCallback && confirmTarget)
        (confirmTarget->*confirmCallback)(nullptr);
}
