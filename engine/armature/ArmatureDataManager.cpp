/*
 * Registers armature files under the path the caller passes and keeps a name lookup built from
 * them. The first add of a path goes through addFile, which resolves and parses the file, loads
 * its sheets, stores the entry and rebuilds byName_; later adds only raise the entry's count.
 * Sheets have a second count in sheetUsers_, one per file using them, so the last removal of a
 * file unloads just those sheets that this manager loaded and no other file still uses.
 */
#include "engine/armature/ArmatureDataManager.h"

#include <algorithm>

#include "engine/armature/ArmatureData.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "armature";

// The slash stays, so "a/b.ExportJson" gives "a/" and a sheet name can be appended as it is; a
// path without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ArmatureDataManager* ArmatureDataManager::getInstance() {
    return processSingleton<ArmatureDataManager>();
}

ArmatureDataManager::~ArmatureDataManager() = default;

bool ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    return addFile(configFilePath, nullptr);
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    const Sheet sheet{plistPath, imagePath};
    return addFile(configFilePath, &sheet);
}

bool ArmatureDataManager::addFile(const std::string& configFilePath, const Sheet* extraSheet) {
    // The key is the path as passed, not the resolved one, so a removal must use the same spelling
    // as the add.
    auto known = files_.find(configFilePath);
    if (known != files_.end()) {
        ++known->second.references;
        return true;
    }
    const std::string fullPath = TextureCache::fullPathFor(configFilePath);
    if (fullPath.empty()) {
        ENGINE_LOGE(kTag, "no armature file %s", configFilePath.c_str());
        return false;
    }
    std::unique_ptr<ArmatureFileData> data =
        ArmatureFileData::parse(FileUtils::getInstance()->readText(fullPath), configFilePath);
    if (!data)
        return false;

    // The entry is filled locally and stored last, so a missing or unparsable file leaves files_
    // unchanged. The order is set once per entry: adding a registered path again keeps its rank,
    // while a path fully removed and added again ranks as newest.
    File file;
    file.references = 1;
    file.order = nextOrder_++;
    if (extraSheet)
        loadSheet(file, extraSheet->plist, extraSheet->image);
    const std::string folder = folderOf(fullPath);
    for (const std::string& sheet : data->sheets) {
        // Beside the armature file first, then the search paths.
        const std::string beside = folder + sheet;
        loadSheet(file, FileUtils::isAbsolute(sheet) || !FileUtils::getInstance()->exists(beside) ? sheet : beside,
                  std::string());
    }
    file.data = std::move(data);
    files_.emplace(configFilePath, std::move(file));
    reindex();
    return true;
}

void ArmatureDataManager::loadSheet(File& file, const std::string& plist, const std::string& image) {
    const std::string sheetPath = TextureCache::fullPathFor(plist);
    if (sheetPath.empty()) {
        ENGINE_LOGE(kTag, "armature sheet %s not found; its skins stay missing", plist.c_str());
        return;
    }
    // A sheet named twice for one file counts once, because removal lowers its count once per
    // loadedSheets entry.
    if (std::find(file.loadedSheets.begin(), file.loadedSheets.end(), sheetPath) != file.loadedSheets.end())
        return;
    auto users = sheetUsers_.find(sheetPath);
    if (users != sheetUsers_.end()) {
        ++users->second;
        file.loadedSheets.push_back(sheetPath);
        return;
    }
    // A sheet already in the cache but absent from sheetUsers_ is neither counted nor listed, so
    // removing the file leaves it loaded.
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    if (frames->isSpriteFramesWithFileLoaded(sheetPath))
        return; // someone else's: left to them
    const bool added =
        image.empty() ? frames->addSpriteFramesWithFile(sheetPath) : frames->addSpriteFramesWithFile(sheetPath, image);
    if (!added)
        return; // logged by the cache
    sheetUsers_[sheetPath] = 1;
    file.loadedSheets.push_back(sheetPath);
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    auto found = files_.find(configFilePath);
    if (found == files_.end())
        return;
    if (--found->second.references > 0)
        return;
    for (const std::string& sheet : found->second.loadedSheets) {
        auto users = sheetUsers_.find(sheet);
        // With two files on a sheet, the first removal takes the count from 2 to 1 and the sheet
        // stays; the second reaches 0 and unloads it.
        if (users == sheetUsers_.end() || --users->second > 0)
            continue;
        sheetUsers_.erase(users);
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(sheet);
    }
    // Erased only after the loop, which walks the loadedSheets owned by this entry.
    files_.erase(found);
    reindex();
}

// Rebuilds the whole lookup, so that when two files share an armature name and the newer one goes,
// the older one's armature is found again. files_ iterates by path, hence the sort by order: later
// files overwrite earlier ones.
void ArmatureDataManager::reindex() {
    std::vector<const File*> ordered;
    for (const auto& entry : files_)
        ordered.push_back(&entry.second);
    std::sort(ordered.begin(), ordered.end(), [](const File* a, const File* b) { return a->order < b->order; });
    byName_.clear();
    for (const File* f : ordered)
        for (const auto& armature : f->data->armatures)
            byName_[armature->name] = armature;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

int ArmatureDataManager::getFileReferenceCount(const std::string& configFilePath) const {
    auto found = files_.find(configFilePath);
    return found == files_.end() ? 0 : found->second.references;
}

} // namespace engine
