#include "src/figure/ClothesDataFileManager.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/res/ResPathManager.h"
#include "src/util/Tools.h"

namespace {
constexpr const char* kTag = "clothes";
} // namespace

ClothesDataFileManager* ClothesDataFileManager::getInstance() {
    return engine::processSingleton<ClothesDataFileManager>();
}

void ClothesDataFileManager::addClothesFileByID(int clothingId, Gender gender) {
    auto counted = _fileCounts.find(keyOf(clothingId, gender));
    if (counted != _fileCounts.end()) {
        ++counted->second;
        return;
    }
    loadFileByID(clothingId, gender);
}

void ClothesDataFileManager::removeClothesFileByID(int clothingId, Gender gender) {
    auto counted = _fileCounts.find(keyOf(clothingId, gender));
    if (counted == _fileCounts.end())
        return;
    if (counted->second <= 1) {
        removeFileByID(clothingId, gender);
        return;
    }
    --counted->second;
}

void ClothesDataFileManager::removeAllClothes() {
    const std::map<Key, int> counted = std::move(_fileCounts);
    _fileCounts.clear();
    for (const auto& [key, count] : counted)
        removeImageWithID(key.second, static_cast<Gender>(key.first));
}

void ClothesDataFileManager::clearData() {
    removeAllClothes();
}

int ClothesDataFileManager::fileAddNum(int clothingId, Gender gender) const {
    auto counted = _fileCounts.find(keyOf(clothingId, gender));
    return counted != _fileCounts.end() ? counted->second : 0;
}

void ClothesDataFileManager::changeReplyNum(int clothingId, int delta, Gender gender) {
    auto counted = _fileCounts.find(keyOf(clothingId, gender));
    if (counted == _fileCounts.end()) {
        ENGINE_LOGW(kTag, "no sheet count of clothing %d to change", clothingId);
        return;
    }
    counted->second += delta;
    if (counted->second <= 0)
        removeFileByID(clothingId, gender);
}

void ClothesDataFileManager::addClothesFileWithIDString(const std::string& clothes, Gender gender) {
    for (const std::string& id : Tools::getDelimitedVec(clothes, ","))
        addClothesFileByID(std::atoi(id.c_str()), gender);
}

void ClothesDataFileManager::removeClothesFileWithIDString(const std::string& clothes) {
    (void)clothes;
}

void ClothesDataFileManager::loadFileByID(int clothingId, Gender gender) {
    loadImageWithID(clothingId, gender);
    _fileCounts[keyOf(clothingId, gender)] = 1;
}

void ClothesDataFileManager::removeFileByID(int clothingId, Gender gender) {
    _fileCounts.erase(keyOf(clothingId, gender));
    // Clothing of different ids may share a sheet (a non-player item drawn with a player item's skins):
    // the frames stay while one of them is still counted.
    const std::string path = getClothesStrById(clothingId, gender);
    for (const auto& [key, count] : _fileCounts) {
        if (getClothesStrById(key.second, static_cast<Gender>(key.first)) == path) {
            ENGINE_LOGI(kTag, "sheet %s still worn as clothing %d; kept loaded", path.c_str(), key.second);
            return;
        }
    }
    removeImageWithID(clothingId, gender);
}

void ClothesDataFileManager::loadImageWithID(int clothingId, Gender gender) {
    const std::string plist = getClothesStrById(clothingId, gender) + ".plist";
    // A missing sheet is counted all the same; the figure shows default underwear for its skins.
    if (!engine::softAssert(engine::FileUtils::getInstance()->exists(plist), kTag, "clothes res not fount =====%s",
                            plist.c_str()))
        return;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

void ClothesDataFileManager::removeImageWithID(int clothingId, Gender gender) {
    const std::string path = getClothesStrById(clothingId, gender);
    if (engine::FileUtils::getInstance()->exists(path + ".plist"))
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(path + ".plist");
    engine::TextureCache::getInstance()->removeTextureForKey(path + ".png");
}

std::string ClothesDataFileManager::getClothesStrById(int clothingId, Gender gender) const {
    const std::string folder = gender == UserSkeletonModel::Lady ? "decoration/" : "b_decoration/";
    return ResPathManager::getInstance()->getAppPath() + folder +
           SkeletonDataPro::getInstance()->getClotingDataById(clothingId, gender).sheet;
}
