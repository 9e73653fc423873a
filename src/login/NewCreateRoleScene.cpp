/*
 * Lets a new player choose gender, clothes and name, then stores them and moves on to
 * LoginClientScene. ClientInfoDB carries the choices between scenes: the name and clothes are
 * written to it and the server id is read from it, while the gender goes to the user data.
 * Building has a fixed order: initUI makes rootNode, to which the figure and then the buttons are
 * added. The taps change the figure in place, and the start button reads the final state from the
 * figure and the name box.
 */
#include "src/login/NewCreateRoleScene.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/login/LoginClientScene.h"
#include "src/login/LoginSheet.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {
const char* const kTag = "NewCreateRoleScene";

// The sheet of both decorations' armatures.
constexpr const char* kDecorationSheet = "animation/kuangpai0.plist";

std::string resPath() {
    return GameManager::getInstance()->getresPath();
}

void click() {
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
}
} // namespace

NewCreateRoleScene* NewCreateRoleScene::create() {
    return createWithInit(new NewCreateRoleScene);
}

NewCreateRoleScene* NewCreateRoleScene::createGameScene() {
    return inNewScene(create());
}

void NewCreateRoleScene::openWhenLoaded() {
    // Both sheets are loaded before the scene is created, because init builds the figure and the
    // decorations at once. The callback captures nothing, as no instance exists yet; if creation
    // fails, the running scene stays.
    preloadThen({}, {UserSkeletonModel::defaultSheet(), resPath() + kDecorationSheet}, [] {
        if (NewCreateRoleScene* scene = createGameScene())
            Director::getInstance()->replaceScene(scene->getScene());
    });
}

NewCreateRoleScene::NewCreateRoleScene() {
    // Done in the constructor so that the frames are in the cache before init, where initUI looks
    // up sprites by frame name.
    LoginSheet::load();
}

bool NewCreateRoleScene::init() {
    if (!GameScene::init())
        return false;
    setName("create role scene");
    initView();
    return true;
}

void NewCreateRoleScene::initView() {
    initUI();
    initUserModel(UserSkeletonModel::Lady, "");
    initButton();
}

// --- building ---

void NewCreateRoleScene::addDecoration(const std::string& name, const Vec2& position) {
    // Dropped and added again, so a re-created scene reads the file afresh.
    const std::string file = resPath() + "animation/" + name + ".ExportJson";
    ArmatureDataManager* armatures = ArmatureDataManager::getInstance();
    armatures->removeArmatureFileInfo(file);
    armatures->addArmatureFileInfo(file);
    // The armature is created by name from the data just added, so the file has to be registered
    // first. A null result costs only this decoration.
    Armature* armature = Armature::create(name);
    if (!armature) {
        ENGINE_LOGW(kTag, "no armature %s; role creation shows without it", name.c_str());
        return;
    }
    armature->getAnimation()->play("wait");
    armature->setPosition(position);
    rootNode->addChild(armature);
}

void NewCreateRoleScene::initUI() {
    const float w = winSize.width;
    const float h = winSize.height;
    // Parent of all that follows, including the figure and the buttons, so it must exist before
    // initUserModel and initButton run.
    rootNode = Node::create();
    addChild(rootNode);

    if (Sprite* back = Sprite::create(resPath() + "bk_normal.png")) {
        back->setPosition(w / 2, h / 2);
        rootNode->addChild(back);
    }
    if (Sprite* title = Sprite::createWithSpriteFrameName("start_yourstar.png")) {
        title->setPosition(w / 2, h - 60);
        rootNode->addChild(title);
    }
    addDecoration("kuangpai3", Vec2(220, 0));
    addDecoration("kuangpai2", Vec2(w - 200, -5));

    Scale9Sprite* nameFrame = Scale9Sprite::createWithSpriteFrameName("login_editorbox.png");
    // An empty frame stands in when the picture is missing, because the name box below is attached
    // to it either way.
    if (!nameFrame)
        nameFrame = Scale9Sprite::create();
    nameFrame->setPreferredSize(Size(240, 59));
    nameFrame->setPosition(w / 2 - 140, 60);
    rootNode->addChild(nameFrame, 10);

    nameBox = EditBox::create(Size(200, 40), Scale9Sprite::createWithSpriteFrameName("white.png"));
    nameBox->setFontSize(20);
    nameBox->setFontColor(Color3B(0, 0, 0));
    nameBox->setReturnType(EditBox::KeyboardReturnType::DONE);
    nameBox->setMaxLength(kNameMaxChars);
    nameBox->setDelegate(this);
    // The box is a child of the frame, so its position counts from the frame's own corner: a
    // content size of 240 by 59 puts it at 120, 29.5.
    const Size frameSize = nameFrame->getContentSize();
    nameBox->setPosition(frameSize.width / 2, frameSize.height / 2);
    nameFrame->addChild(nameBox, 10);
    ClientInfoDB* info = ClientInfoDB::getInstance();
    // A stored name is shown again, so returning from another scene keeps it. Only an empty one is
    // replaced by a random name, which is stored at once.
    if (info->getnewName().empty())
        info->setnewName(Tools::ramdonName());
    nameBox->setText(info->getnewName());
}

// Replaces the whole figure: the old one leaves the scene, the new one is created without clothes
// and then dressed, at random when `clothes` is empty. If creation fails, userModel stays null,
// which the gender, random and start handlers check for.
void NewCreateRoleScene::initUserModel(UserSkeletonModel::Gender gender, const std::string& clothes) {
    if (userModel)
        userModel->removeFromParent();
    userModel = UserSkeletonModel::create(gender, "");
    if (!userModel) {
        ENGINE_LOGE(kTag, "no figure of gender %d; role creation shows without it", static_cast<int>(gender));
        return;
    }
    userModel->setPosition(winSize.width / 2 - 20, winSize.height / 2 - 275);
    rootNode->addChild(userModel);
    // Has no effect during the first build, since the gender buttons come later; initButton calls
    // it again.
    scaleGenderButtons();
    if (clothes.empty())
        dressRandomly();
    else
        userModel->initClothingByData(clothes);
    // Read back from the figure after dressing, so a random outfit is recorded as it is actually
    // worn.
    ClientInfoDB::getInstance()->setnewClothes(userModel->getDecorationStr());
}

void NewCreateRoleScene::scaleGenderButtons() {
    if (!userModel || !girlButton || !boyButton)
        return;
    // The chosen gender's button has full size and the other kOtherGenderScale; with a lady shown,
    // the girl button gets 1.0.
    const bool lady = userModel->getGender() == UserSkeletonModel::Lady;
    girlButton->setScale(lady ? 1.0f : kOtherGenderScale);
    boyButton->setScale(lady ? kOtherGenderScale : 1.0f);
}

void NewCreateRoleScene::dressRandomly() {
    // The free clothes are looked up by the figure's current gender, so a gender change has to be
    // applied before this call.
    if (userModel)
        userModel->setRandomClothingByTable(SkeletonDataPro::getInstance()->getFreeClotingMap(userModel->getGender()));
}

protodata::ServerInfo* NewCreateRoleScene::getServerInfoById(int id) const {
    return ClientInfoDB::getInstance()->getServerInfoById(id);
}

std::string NewCreateRoleScene::serverLine() const {
    const int id = ClientInfoDB::getInstance()->getserverIdBefore();
    const std::string word = TextDB::getInstance()->getStringById(kServerWordText);
    const protodata::ServerInfo* server = getServerInfoById(id);
    // "<id><word>  <name>"; without a record the id and the word only.
    if (!server)
        return std::to_string(id) + word;
    return std::to_string(id) + word + "  " + server->servername();
}

void NewCreateRoleScene::initButton() {
    const float w = winSize.width;
    const float h = winSize.height;
    auto add = [this](const char* picture, const Vec2& position, BaseButton::ClickCallback callback, int z) {
        BaseButton* button = BaseButton::createButton(ButtonType_Scale, picture, "", std::move(callback));
        button->setPosition(position);
        rootNode->addChild(button, z);
        return button;
    };
    // Both gender buttons share this callback; the handler tells them apart by comparing the
    // sender with the two button pointers.
    auto gender = [this](Ref* sender) { changeGrendButtonClickEvent(sender); };
    girlButton = add("start_girl.png", Vec2(w / 2 - 290, h / 2 + 175), gender, 0);
    boyButton = add("start_boy.png", Vec2(w / 2 - 290, h / 2 + 75), gender, 0);
    dressButton = add(
        "start_formulate.png", Vec2(w / 2 + 255, h / 2 + 170), [this](Ref*) { dressButtonClick(); }, 0);
    randomButton = add(
        "start_randombtn.png", Vec2(w / 2 + 255, h / 2 + 90), [this](Ref*) { randomButtonClick(); }, 0);
    serverButton = add(
        "xuanzefuwu.png", Vec2(w / 2 + 255, h / 2), [this](Ref*) { serverButtonClick(); }, 0);
    // The server line is a child of the button's background and so moves and scales with it. Its
    // left edge sits at a quarter of the width: 50 for a background 200 wide.
    if (Sprite* back = serverButton->getButtonSpriteBg()) {
        Label* line = Label::createWithTTF(serverLine(), gameFontFile(), 18);
        line->setColor(Color3B(0, 0, 0));
        line->setAnchorPoint(Vec2(0, 0.5f));
        line->setTag(kServerLineTag);
        const Size size = back->getContentSize();
        line->setPosition(size.width / 4, size.height / 2);
        back->addChild(line);
    }
    startButton = add(
        "start_startbtn.png", Vec2(w / 2 + 140, 60), [this](Ref*) { startButtonClick(); }, 10);
    // Both buttons exist now, so the sizes can match the figure made earlier.
    scaleGenderButtons();
}

// --- taps ---

void NewCreateRoleScene::changeGrendButtonClickEvent(Ref* sender) {
    click();
    if (!userModel)
        return;
    const UserSkeletonModel::Gender wanted = sender == girlButton ? UserSkeletonModel::Lady : UserSkeletonModel::Man;
    // Any sender but the girl button yields Man above, so a foreign sender is turned away here.
    // Tapping the gender already shown also ends here and keeps the current clothes.
    if ((sender != girlButton && sender != boyButton) || userModel->getGender() == wanted)
        return;
    // The same node is set up again, so its place in the scene stays. This comes first because
    // both calls below read the new gender from it.
    userModel->initWithData(wanted, "");
    dressRandomly();
    scaleGenderButtons();
}

void NewCreateRoleScene::randomButtonClick() {
    click();
    dressRandomly();
    const std::string name = Tools::ramdonName();
    // The name is stored right away, whereas the new outfit stays on the figure until
    // startButtonClick reads it.
    ClientInfoDB::getInstance()->setnewName(name);
    if (nameBox)
        nameBox->setText(name);
}

void NewCreateRoleScene::dressButtonClick() {
    click();
    // Further taps are ignored while the sheet loads, so only one wardrobe is opened.
    if (wardrobeComing)
        return;
    // The wardrobe's sheet is read and decoded on the loader thread; the wardrobe opens once it is in place.
    wardrobeComing = true;
    // Holds a reference so that the scene still exists when the callback runs, even if it has been
    // replaced meanwhile.
    const RefPtr<NewCreateRoleScene> self(this);
    preloadThen({}, {NewClothesScene::kSheet}, [self] {
        // Cleared before the exits below, so if the wardrobe cannot be created the button works
        // again.
        self->wardrobeComing = false;
        // The player may have left through another button during loading; a late callback must not
        // replace the scene that came after.
        if (!self->isLive())
            return;
        NewClothesScene* wardrobe = NewClothesScene::createGameScene();
        if (!wardrobe)
            return;
        // The wardrobe receives the figure itself, with its present gender and clothes, before the
        // scene switch.
        wardrobe->initSceneWithModel(self->userModel, true);
        Director::getInstance()->replaceScene(wardrobe->getScene());
    });
}

void NewCreateRoleScene::serverButtonClick() {
    click();
    gotoChooseServerScene(true, false);
}

bool NewCreateRoleScene::isNameAccepted(const std::string& name) {
    return Tools::checkRoleName(name);
}

void NewCreateRoleScene::startButtonClick() {
    click();
    const std::string name = nameBox ? nameBox->getText() : std::string();
    // Checked before anything is stored, so a refused name leaves the gender, name and clothes
    // records as they were. A missing name box counts as an empty name.
    if (!userModel || !isNameAccepted(name)) {
        TextDB* texts = TextDB::getInstance();
        showAlert(texts->getStringById(kRefusedTitleText), texts->getStringById(kRefusedText), nullptr, 1, true);
        return;
    }
    // All three choices are stored before the next scene is created. If that creation fails, this
    // scene stays open with the values already recorded.
    UserDB::getInstance()->getUserData()->setGender(userModel->getGender());
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setnewName(name);
    info->setnewClothes(userModel->getDecorationStr());
    if (LoginClientScene* scene = LoginClientScene::createGameScene())
        Director::getInstance()->replaceScene(scene->getScene());
}
