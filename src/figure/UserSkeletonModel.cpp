/*
 * Turns clothing ids into skins on an armature's bones and remembers which id each body part
 * wears. An id string is split, each id is looked up in the catalogue, setSkeletonModelByData
 * settles sheets, suit conflicts and the worn entry, and dressSkins puts the frames on bone by
 * bone. The worn map is the shared state: it decides whether an item is skipped, which sheet is
 * released and whether a late skin still applies. Skins show only if an armature was loaded first.
 * A repeating action plays the idle animations.
 */
#include "src/figure/UserSkeletonModel.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Bone.h"
#include "engine/armature/Skin.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "src/figure/ClothesDataFileManager.h"
#include "src/res/ResPathManager.h"
#include "src/store/UserDB.h"
#include "src/util/Tools.h"

namespace {

constexpr const char* kTag = "figure";

// Sheet, frame and bone names are looked up by exact text, so the spelling here has to match the
// resources.
constexpr const char* kDefaultSheet = "decoration/g_defalut_clothes.plist";
constexpr const char* kEmptyFrame = "tm.png";
constexpr const char* kAngryFrame = "face_angry.png";
constexpr const char* kPantsTopBone = "pants_b1_t";
constexpr const char* kClothesBone = "clothes_b2";

// `file` is the path below the resource path that registers the armature data; `name` is the
// armature's own name, which Armature::create asks for afterwards.
struct ArmatureInfo {
    const char* file;
    const char* name;
};
constexpr ArmatureInfo kManArmature{"b_decoration/b_vuxo_nanmo1.ExportJson", "b_vuxo_nanmo1"};
constexpr ArmatureInfo kLadyArmature{"bones/vuxo_test_rect.ExportJson", "vuxo_test_rect"};

// Decides which skins setSkeletonModel collects for movePantSkins; a skin on a bone outside this
// set does not move with the pants.
bool isPantsBone(const std::string& name) {
    static const std::set<std::string> kPantsBones = {"pants_b1_u", "pants_b1_d", "pants_l_b1", "pants_l_b2",
                                                      "pants_r_b1", "pants_r_b2", kPantsTopBone};
    return kPantsBones.count(name) != 0;
}

// Callers append their relative path directly; no separator is added between the two.
std::string resPrefix() {
    return ResPathManager::getInstance()->getAppPath();
}

// A clothes-id string read as ids: split at ",", empty pieces dropped, each piece read like atoi.
std::vector<int> readClothesIds(const std::string& clothes) {
    // "101,205," gives {101, 205}. A piece that does not start with a number reads as 0 and goes
    // to the catalogue as id 0.
    std::vector<int> ids;
    for (const std::string& piece : Tools::getDelimitedVec(clothes, ","))
        ids.push_back(std::atoi(piece.c_str()));
    return ids;
}

// Marks a whole outfit going on for the length of a call (calls nest: the outer one clears the mark).
class DressingWhole {
public:
    explicit DressingWhole(bool& flag) : _flag(flag), _before(flag) { _flag = true; }
    // Puts back the earlier value rather than false, so an inner guard ending leaves the mark set
    // for the outer one, and an early return restores it too.
    ~DressingWhole() { _flag = _before; }
    DressingWhole(const DressingWhole&) = delete;
    DressingWhole& operator=(const DressingWhole&) = delete;

private:
    bool& _flag;
    bool _before;
};

} // namespace

// ---- creation ---------------------------------------------------------------------------------------

std::string UserSkeletonModel::defaultSheet() {
    return resPrefix() + kDefaultSheet;
}

// The default sheet is loaded before any dressing because setDefalutClothes takes its frames from
// the sprite frame cache by name.
UserSkeletonModel::UserSkeletonModel() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    const std::string sheet = defaultSheet();
    if (!frames->isSpriteFramesWithFileLoaded(sheet))
        frames->addSpriteFramesWithFile(sheet);
}

// Defined here because the header only forward-declares Skin and Bone, whose full types the RefPtr
// members need on destruction. Destroying `_alive` also turns pending sheet callbacks into no-ops.
UserSkeletonModel::~UserSkeletonModel() = default;

UserSkeletonModel* UserSkeletonModel::create(Gender gender, const std::string& clothes) {
    UserSkeletonModel* model = engine::createWithInit(new UserSkeletonModel());
    // The result is not checked: a figure whose armature could not be made is still returned, with
    // its worn ids recorded.
    if (model)
        model->initWithData(gender, clothes);
    return model;
}

// The copy is rebuilt from gender and id string alone, so the mouth point, sitting state and pants
// z-order start at their defaults.
UserSkeletonModel* UserSkeletonModel::copyModel(UserSkeletonModel* model) {
    if (!model) {
        ENGINE_LOGE(kTag, "copyModel of no figure");
        return nullptr;
    }
    return create(model->getGender(), model->getDecorationStr());
}

// ---- dressing ---------------------------------------------------------------------------------------

bool UserSkeletonModel::initWithData(Gender gender, const std::string& clothes) {
    // Set first, because the cleaning and catalogue lookups below read `_gender` to choose their
    // tables.
    _gender = gender;
    const ArmatureInfo& info = gender == Man ? kManArmature : kLadyArmature;
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(resPrefix() + info.file);

    if (_armature) {
        _armature->removeFromParent();
        _armature = nullptr;
    }
    // These skins and bones belong to the armature just removed; kept, they would make
    // movePantSkins shift skins that are no longer shown.
    _pantsSkins.clear();
    _pantsBones.clear();
    _armature = engine::Armature::create(info.name);
    if (!_armature) {
        ENGINE_LOGE(kTag, "no armature %s for gender %d; the figure stays empty", info.name, static_cast<int>(gender));
    } else {
        addChild(_armature);
        _armature->setScale(gender == Lady ? 0.9f : 0.86f);
    }

    // Dressing starts from a bare figure itself; only an undressed one is bared here.
    if (clothes.empty())
        cleanAllSkeletonModel();
    else
        initClothingByData(clothes);
    runRandomAction();
    scheduleUpdate();
    return _armature != nullptr;
}

void UserSkeletonModel::initClothingByData(const std::string& clothes) {
    const std::vector<int> ids = readClothesIds(clothes);
    engine::softAssert(!ids.empty(), kTag, "init cloting data is null ====%s", clothes.c_str());
    // Clearing the worn map matters as much as emptying the bones: after an armature change, an id
    // still recorded as worn would be skipped by setSkeletonModelByData and its new bones would
    // stay bare.
    cleanAllSkeletonModel();
    SkeletonDataPro* catalogue = SkeletonDataPro::getInstance();
    const DressingWhole whole(_dressingWhole);
    for (int id : ids)
        setSkeletonModelByData(catalogue->getClotingDataById(id, _gender));
}

void UserSkeletonModel::setSkeletonModelByData(SkeletonDataPro::Clothing clothing) {
    if (clothing.id < 0) {
        ENGINE_LOGW(kTag, "cloing cid ========%d", clothing.id);
        return;
    }
    // Putting on what is already worn changes nothing and, above all, adds no second sheet
    // reference that a single take-off would leave behind.
    if (getCurClotingIdByPartId(clothing.partId) == clothing.id)
        return;

    if (_dressingWhole)
        ClothesDataFileManager::getInstance()->preloadSheet(clothing.id, _gender);
    // The new reference is taken before the old item is released, so a sheet shared by both keeps
    // a reference throughout the swap.
    ClothesDataFileManager::getInstance()->addClothesFileByID(clothing.id, _gender);
    cleanSkeletonByPartId(clothing.partId);

    if (clothing.partId == kSuitPart) {
        cleanSkeletonByPartId(kTopPart);
        cleanSkeletonByPartId(kBottomPart);
    } else if ((clothing.partId == kTopPart || clothing.partId == kBottomPart) &&
               getCurClotingIdByPartId(kSuitPart) != -1) {
        // The suit has to be marked off before the other part is dressed. That dressing re-enters
        // this method, and with the suit at -1 it skips this branch instead of recursing again.
        // Putting on a part 5 item over a suit thus ends with part 15 at -1, a random part 6 item
        // if there is one, and the new top.
        cleanSkeletonByPartId(kSuitPart);
        setRandomOwnByPartId(clothing.partId == kTopPart ? kBottomPart : kTopPart);
    }
    // Recorded before the skins go on, since the late-sheet callback compares this entry with its
    // own id to see whether the item is still worn.
    _wornClothes[clothing.partId] = clothing.id;

    ClothesDataFileManager* files = ClothesDataFileManager::getInstance();
    if (files->isSheetLoading(clothing.id, _gender)) {
        // The sheet is on its way: the skins go on when it arrives, unless the part changed meanwhile.
        const std::weak_ptr<int> alive = _alive;
        // The weak pointer is tested first: once the figure is gone it locks to null, and `this`
        // is not touched. The record is captured by value because the call may outlast this one.
        files->whenSheetReady(clothing.id, _gender, [this, alive, clothing] {
            if (alive.lock() && getCurClotingIdByPartId(clothing.partId) == clothing.id)
                dressSkins(clothing);
        });
        return;
    }
    dressSkins(clothing);
}

// Runs either directly or from the sheet callback. The missing mark is cleared first, set by
// setSkeletonModel during the loop and read by setDefalutClothes at the end, so it speaks for this
// clothing alone.
void UserSkeletonModel::dressSkins(const SkeletonDataPro::Clothing& clothing) {
    const std::vector<std::string> bones =
        SkeletonDataPro::getInstance()->getSkeletonNameVecByCloting(clothing, _gender);
    engine::softAssert(bones.size() == clothing.skinImages.size(), kTag, "skeleton id size != skeleton img size cid=%d",
                       clothing.id);
    _imageMissing = false;
    _pantsSkins.clear();
    _pantsBones.clear();
    // With lists of unequal length only the complete pairs are dressed: 5 bones and 4 images dress
    // the first 4 bones and leave the fifth as it is.
    const size_t count = std::min(bones.size(), clothing.skinImages.size());
    for (size_t i = 0; i < count; ++i)
        setSkeletonModel(bones[i], clothing.skinImages[i] + ".png");
    setDefalutClothes();
}

void UserSkeletonModel::setSkeletonModelByCId(int clothingId, int gender) {
    // Searches the gender's own map because getClotingDataById would fall back on non-player
    // clothing.
    const SkeletonDataPro::ClothingMap clothing = SkeletonDataPro::getInstance()->getClotingMap(gender);
    auto found = clothing.find(clothingId);
    if (found == clothing.end()) {
        ENGINE_LOGW(kTag, "set skeleton model cid not found====%d", clothingId);
        return;
    }
    setSkeletonModelByData(found->second);
}

void UserSkeletonModel::setRandomOwnByPartId(int partId) {
    SkeletonDataPro* catalogue = SkeletonDataPro::getInstance();
    std::map<int, std::vector<int>> candidates; // part -> ids
    for (int id : readClothesIds(UserDB::getInstance()->getColthesOwnd())) {
        const SkeletonDataPro::Clothing clothing = catalogue->getClotingDataById(id, _gender);
        // An owned id unknown to the catalogue comes back as the empty record, so it lands as -1
        // under part 0 and does not mix with parts 5 and 6.
        candidates[clothing.partId].push_back(clothing.id);
    }
    // An item both owned and free is listed twice, which makes it twice as likely to be drawn.
    for (const auto& [id, clothing] : catalogue->getFreeClotingMap(_gender))
        candidates[clothing.partId].push_back(id);

    auto part = candidates.find(partId);
    if (part == candidates.end())
        return;
    const int id = getRandomCIdByVector(part->second);
    if (id != -1)
        setSkeletonModelByCId(id, _gender);
}

void UserSkeletonModel::setRandomClothingByTable(const SkeletonDataPro::ClothingMap& table) {
    std::map<int, std::vector<int>> byPart; // part -> ids, ascending
    for (const auto& [id, clothing] : table)
        byPart[clothing.partId].push_back(id);

    // The draw is scaled to a whole number and an even one means suit: 0.42 gives 4 and a suit,
    // 0.37 gives 3 and none.
    const bool suit = static_cast<int>(engine::Random::rangeRand() * 10) % 2 == 0;
    SkeletonDataPro* catalogue = SkeletonDataPro::getInstance();
    const DressingWhole whole(_dressingWhole);
    // Parts come in ascending order, so a chosen suit (15) goes on after parts 5 and 6 and takes
    // them off again.
    for (const auto& [part, ids] : byPart) {
        if (part == kSuitPart && !suit)
            continue;
        const int id = getRandomCIdByVector(ids);
        if (id != -1)
            setSkeletonModelByData(catalogue->getClotingDataById(id, _gender));
    }
}

int UserSkeletonModel::getRandomCIdByVector(const std::vector<int>& ids) {
    if (ids.empty())
        return -1;
    const size_t index = static_cast<size_t>(engine::Random::rangeRand() * static_cast<double>(ids.size()));
    // Guards the upper end: with 4 ids a draw of 0.6 gives index 2, while a draw of exactly 1.0
    // would give 4 and is held at 3.
    return ids[std::min(index, ids.size() - 1)];
}

void UserSkeletonModel::cleanSkeletonByPartId(int partId) {
    // Has to come before the part is marked -1, because the release reads the worn id from the
    // map.
    removeImgFileByPartId(partId);
    _wornClothes[partId] = -1;
    SkeletonDataPro* catalogue = SkeletonDataPro::getInstance();
    for (int boneId : catalogue->getPartSkeletonIndexById(partId, _gender))
        cleanSkeletonByName(catalogue->getSkeletonNameById(boneId, _gender));
}

void UserSkeletonModel::cleanAllSkeletonModel() {
    _wornClothes.clear();
    for (const auto& [id, bone] : SkeletonDataPro::getInstance()->getSkeletonNameMap(_gender))
        cleanSkeletonByName(bone.name);
}

void UserSkeletonModel::cleanSkeletonByName(const std::string& boneName) {
    setSkeletonModel(boneName, "");
}

void UserSkeletonModel::setSkeletonModel(const std::string& boneName, const std::string& imageName) {
    engine::Bone* bone = _armature ? _armature->getBone(boneName) : nullptr;
    if (!engine::softAssert(bone != nullptr, kTag, "bone name not found ====%s", boneName.c_str()))
        return;

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The conditional yields a temporary string, which the const reference keeps alive to the end
    // of the method.
    const std::string& frameName = imageName.empty() ? std::string(kEmptyFrame) : imageName;
    if (!frames->hasSpriteFrame(frameName)) {
        // Only a missing clothing frame counts; a missing "tm.png" while emptying a bone must not
        // bring out the default underwear.
        if (!imageName.empty())
            _imageMissing = true;
        ENGINE_LOGW(kTag, "img not find===============%s", frameName.c_str());
        return;
    }
    engine::Skin* skin = engine::Skin::createWithSpriteFrameName(frameName);
    if (!skin)
        return;
    bone->addDisplay(skin, 0);
    bone->changeDisplayWithIndex(0, true);
    // Emptied bones are left out, so the list holds real pants skins and not the "tm.png"
    // placeholder.
    if (!imageName.empty() && isPantsBone(boneName)) {
        _pantsSkins.emplace_back(skin);
        _pantsBones.emplace_back(bone);
    }
}

void UserSkeletonModel::setDefalutClothes() {
    if (!_imageMissing)
        return;
    if (_gender == Lady) {
        setSkeletonModel("suit_b1", "g_defalut_undies.png");
        setSkeletonModel("suit_b2_u", "g_default_briefs.png");
    } else if (_gender == Man) {
        setSkeletonModel("b_suit_b2_u", "b_defalut_briefs.png");
    }
}

void UserSkeletonModel::removeImgFileByPartId(int partId) {
    // A part without an entry has never been dressed since the last full clean, so there is
    // nothing to release.
    auto worn = _wornClothes.find(partId);
    if (worn != _wornClothes.end())
        ClothesDataFileManager::getInstance()->removeClothesFileByID(worn->second, _gender);
}

// ---- reading ----------------------------------------------------------------------------------------

std::string UserSkeletonModel::getDecorationStr() const {
    std::string text;
    for (const auto& [part, id] : _wornClothes) {
        // Parts taken off stay in the map as -1 and are left out here: {5: 101, 6: -1, 8: 300}
        // gives "101,300,", which readClothesIds reads back despite the trailing comma.
        if (id >= 0)
            text += std::to_string(id) + ",";
    }
    return text;
}

int UserSkeletonModel::getCurClotingIdByPartId(int partId) const {
    auto worn = _wornClothes.find(partId);
    return worn != _wornClothes.end() ? worn->second : -1;
}

SkeletonDataPro::Clothing UserSkeletonModel::getClotingDataById(int clothingId) const {
    return SkeletonDataPro::getInstance()->getClotingDataById(clothingId, _gender);
}

// ---- idle and reactions -----------------------------------------------------------------------------

void UserSkeletonModel::runRandomAction() {
    // Without this, a second initWithData would leave two idle loops running side by side.
    stopAllActions();
    engine::Random::srand(static_cast<unsigned>(engine::WallClock::seconds()));
    // Drawn once per start, so the loop keeps one interval: a draw of 7 gives 5.7 s between idles
    // until the next restart. The callback stands before the delay, so the first idle does not
    // wait.
    const float wait = 5.0f + static_cast<float>(engine::Random::randMod(10)) / 10.0f;
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::CallFunc::create([this] { randomLoadAction(); }), engine::DelayTime::create(wait))));
}

void UserSkeletonModel::randomLoadAction() {
    std::vector<std::string> idles;
    if (_armature) {
        if (const engine::AnimationData* animations = _armature->getAnimation()->getAnimationData()) {
            for (const std::string& name : animations->getMovementNames()) {
                // A prefix match: "roading2" counts, while a name shorter than seven letters
                // compares unequal without an error.
                if (name.compare(0, 7, "roading") == 0)
                    idles.push_back(name);
            }
        }
    }
    if (idles.empty()) {
        ENGINE_LOGW(kTag, "UserSkeletonModel::randomLoadAction---not find person antion");
        return;
    }
    const std::string& idle = idles[static_cast<size_t>(engine::Random::randMod(static_cast<int>(idles.size())))];
    _armature->getAnimation()->play(idle, 0, 0);
    // Follows the play call so that an order chosen with setPantBoneZorder holds from one idle to
    // the next.
    resetPantBoneOrder();
}

void UserSkeletonModel::resetPantBoneOrder() {
    if (_pantsZOrder == 0 || !_armature)
        return;
    engine::Bone* pants = _armature->getBone(kPantsTopBone);
    if (pants && pants->getLocalZOrder() != _pantsZOrder)
        pants->setLocalZOrder(_pantsZOrder);
}

void UserSkeletonModel::triggerAngry() {
    engine::Sprite* face = engine::Sprite::createWithSpriteFrameName(kAngryFrame);
    if (!face) {
        ENGINE_LOGW(kTag, "no frame %s for the angry face", kAngryFrame);
        return;
    }
    face->setPosition(engine::Vec2(70, 500));
    // Starts invisible so that the fade-in does not begin with a flash of the full face. The
    // sequence runs on the face itself, so restarting the figure's idle loop does not cut it
    // short.
    face->setOpacity(0);
    addChild(face);
    face->runAction(engine::Sequence::create(engine::FadeIn::create(0.3f), engine::DelayTime::create(3.0f),
                                             engine::FadeOut::create(0.3f)));
}

// ---- ready-made armatures ---------------------------------------------------------------------------

bool UserSkeletonModel::isArmatureName(const std::string& name) {
    if (name.empty())
        return false;
    for (char c : name) {
        // Plain ASCII ranges keep the result independent of the locale. A comma fails, so an id
        // list such as "101,205," is not taken for an armature name; a lone "101" passes.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

engine::Armature* UserSkeletonModel::loadNamedArmature(const std::string& name) {
    // The old armature goes before the name is checked, so a rejected name also leaves the figure
    // without one. The worn map, the scale and the idle loop are not touched here.
    if (_armature) {
        _armature->removeFromParent();
        _armature = nullptr;
    }
    _pantsSkins.clear();
    _pantsBones.clear();
    if (!isArmatureName(name)) {
        ENGINE_LOGW(kTag, "outfit \"%s\" names no armature; none loaded", name.c_str());
        return nullptr;
    }
    const std::string base = resPrefix() + "bones/" + name;
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(base + "0.png", base + "0.plist",
                                                                    base + ".ExportJson");
    _armature = engine::Armature::create(name);
    if (!_armature) {
        ENGINE_LOGW(kTag, "no armature %s; the figure stays empty", name.c_str());
        return nullptr;
    }
    addChild(_armature);
    return _armature;
}

// ---- pants ------------------------------------------------------------------------------------------

void UserSkeletonModel::setPantBoneZorder(bool above) {
    engine::Bone* clothes = _armature ? _armature->getBone(kClothesBone) : nullptr;
    engine::Bone* pants = _armature ? _armature->getBone(kPantsTopBone) : nullptr;
    // The message names the bone that is absent, and "clothes_b2" when both are.
    if (!engine::softAssert(clothes && pants, kTag, "bone name not found ====%s",
                            clothes ? kPantsTopBone : kClothesBone))
        return;
    // Relative to the clothes bone: with "clothes_b2" at 12 the pants bone gets 13 above or 11
    // below. The value is kept for resetPantBoneOrder.
    _pantsZOrder = clothes->getLocalZOrder() + (above ? 1 : -1);
    pants->setLocalZOrder(_pantsZOrder);
}

void UserSkeletonModel::movePantSkins(float dx, float dy) {
    // Adds to the current offset, so calls accumulate: (0, 5) twice moves the skins by 10, and (0,
    // -10) brings them back.
    for (const engine::RefPtr<engine::Skin>& skin : _pantsSkins)
        skin->setSkinOffset(skin->getSkinOffset() + engine::Vec2(dx, dy));
}
