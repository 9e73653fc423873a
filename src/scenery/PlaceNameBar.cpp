/*
 * Builds the bar once in initView and fits it again whenever the name changes. Both paths end in
 * layout, which derives the positions from the label's current width and the picture size kept in
 * barSize. The background and the label share one container, while the button hangs on the bar
 * itself and is placed separately. The button's tap works through the home scene, so setHomescene
 * has to be called before a tap can open the share pop.
 */
#include "src/scenery/PlaceNameBar.h"

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/LabelTTF.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/social/WeChatSharePop.h"
#include "src/store/LocationDB.h"
#include "src/task/GuideManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"

namespace {
constexpr int kSharePopZOrder = 7;
constexpr const char* kTakePhotoImage = "bar_takephoto.png";
} // namespace

PlaceNameBar* PlaceNameBar::create() {
    return engine::createWithInit(new PlaceNameBar);
}

PlaceNameBar* PlaceNameBar::createPlaceNameBar(const char* name) {
    PlaceNameBar* bar = new PlaceNameBar;
    bar->setM_placeName(name);
    return engine::createWithInit(bar);
}

bool PlaceNameBar::init() {
    return engine::Node::init();
}

void PlaceNameBar::initView() {
    container = engine::Node::create();
    addChild(container);
    background = engine::Scale9Sprite::createWithSpriteFrameName("bar_bk.png", engine::Rect(31, 31, 2, 2));
    if (background) {
        // The picture's own size has to be read here, before layout stretches it. Without a
        // picture it stays zero and the bar shows only the label and the button.
        barSize = background->getContentSize();
        background->setTag(kBackgroundTag);
        container->addChild(background);
    }
    GameManager* game = GameManager::getInstance();
    nameLabel = engine::LabelTTF::create(LocationDB::getInstance()->getName(game->getcurLocationId()), gameFontFile(),
                                         kFontSize, engine::Size::ZERO, engine::TextHAlignment::CENTER,
                                         engine::TextVAlignment::TOP);
    nameLabel->setTextColor(engine::Color4B(255, 255, 255, 255));
    container->addChild(nameLabel);
    takePhotoButton =
        BaseButton::createButton(ButtonType_Scale, kTakePhotoImage, "", [this](engine::Ref*) { takePhotoCallBack(); });
    if (takePhotoButton)
        addChild(takePhotoButton);
    layout();
    GuideManager::getInstance()->setReferNode_TakephotoBtn(takePhotoButton);
}

void PlaceNameBar::layout() {
    const float labelWidth = nameLabel->getBoundingBox().size.width;
    // The width starts from the unstretched picture each time, so repeated name changes do not add
    // up. A label 100 wide on a picture 64 wide gives 100 + 64 + 50 = 214.
    if (background)
        background->setPreferredSize(engine::Size(labelWidth + barSize.width + 50, barSize.height));
    container->setPosition(labelWidth / 2 + 25, barSize.height / 2 + 15);
    // Beside the name: the button's centre half its picture's width inside the stretched background's width.
    if (takePhotoButton && background) {
        const engine::Sprite* image = takePhotoButton->getButtonSpriteBg();
        const float half = image ? image->getContentSize().width / 2 : 0;
        takePhotoButton->setPosition(background->getContentSize().width - half, barSize.height / 2);
    }
}

void PlaceNameBar::setPlaceName(const std::string& name) {
    if (!nameLabel)
        return;
    nameLabel->setString(name);
    layout();
}

void PlaceNameBar::takePhotoCallBack() {
    // Without a home scene the tap ends here, before even the camera sound.
    if (!homeScene)
        return;
    SoundCtrl::getInstance()->playEffect(Effect_Photograph, false);
    WeChatSharePop* pop = WeChatSharePop::create();
    if (!pop)
        return;
    pop->setHomscene(homeScene);
    pop->intView();
    homeScene->addChild(pop, kSharePopZOrder);
    pop->setPosition(0, 0);
}
