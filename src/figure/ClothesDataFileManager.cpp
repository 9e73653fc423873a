/*
 * Keeps a clothes sheet loaded while clothings use it, with two levels of counting. `_fileCounts`
 * holds the references to a clothing; however many there are, the clothing is one wearer of its
 * sheet in `_sheets`. The first reference leads through `loadFileByID` to `wear`, the last through
 * `removeFileByID` to `takeOff`, which queues a decoded sheet in `_unworn` for `trimTo` to unload.
 * Preloads use the same `_sheets` entries and finish in `preloadEnded`, so a wearer that arrives
 * meanwhile starts no second load.
 */
#include "src/figure/ClothesDataFileManager.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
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
    // A repeated reference changes only the count; the sheet gained its one wearer when the count
    // was created.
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
    const std::map<Key, std::string> worn = std::move(_wornSheet);
    _wornSheet.clear();
    _fileCounts.clear();
    _location = 0; // figures shown before the next location is known are not recorded
    // Two clothings that share a sheet are two entries here and take it off twice, which matches
    // the two wearers they added.
    for (const auto& [key, path] : worn)
        takeOff(path);
}

// The order matters: `trimTo` looks only at `_unworn`, so the sheets must be taken off first. A
// sheet still loading keeps its entry, and `preloadEnded` completes it later.
void ClothesDataFileManager::clearData() {
    removeAllClothes();
    trimTo(0);
    _locationSheets.clear();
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
    // `delta` may be negative. A count of 2 changed by -3 becomes -1 and ends the clothing, yet
    // its sheet loses just one wearer, since the references after the first added none.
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

// Expects a clothing without a count: the count is set to 1, not raised, while `wear` adds a
// wearer on every call. The path is kept in `_wornSheet` so that taking off reaches the same sheet
// that was put on.
void ClothesDataFileManager::loadFileByID(int clothingId, Gender gender) {
    const std::string path = getClothesStrById(clothingId, gender);
    _fileCounts[keyOf(clothingId, gender)] = 1;
    _wornSheet[keyOf(clothingId, gender)] = path;
    wear(path, clothingId, gender);
}

void ClothesDataFileManager::removeFileByID(int clothingId, Gender gender) {
    _fileCounts.erase(keyOf(clothingId, gender));
    auto worn = _wornSheet.find(keyOf(clothingId, gender));
    if (worn == _wornSheet.end())
        return;
    // Moved out before the erase, which destroys the map's string; `takeOff` still needs the path.
    const std::string path = std::move(worn->second);
    _wornSheet.erase(worn);
    takeOff(path);
}

bool ClothesDataFileManager::loadImageWithID(int clothingId, Gender gender) {
    const std::string plist = getClothesStrById(clothingId, gender) + ".plist";
    // A missing sheet is counted all the same; the figure shows default underwear for its skins.
    if (!engine::softAssert(engine::FileUtils::getInstance()->exists(plist), kTag, "clothes res not fount =====%s",
                            plist.c_str()))
        return false;
    return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

void ClothesDataFileManager::removeImageWithID(int clothingId, Gender gender) {
    unloadSheet(getClothesStrById(clothingId, gender));
}

// ---- cache and preload ------------------------------------------------------------------------------

void ClothesDataFileManager::setSheetBudgetBytes(size_t bytes) {
    _budgetBytes = bytes;
    // Worn sheets are not in `_unworn`, so the total can stay above a lowered budget until they
    // are taken off.
    trimTo(_budgetBytes);
}

bool ClothesDataFileManager::isSheetCached(int clothingId, Gender gender) const {
    auto sheet = _sheets.find(getClothesStrById(clothingId, gender));
    return sheet != _sheets.end() && sheet->second.cached;
}

bool ClothesDataFileManager::isSheetLoading(int clothingId, Gender gender) const {
    auto sheet = _sheets.find(getClothesStrById(clothingId, gender));
    return sheet != _sheets.end() && sheet->second.loading;
}

bool ClothesDataFileManager::preloadSheet(int clothingId, Gender gender) {
    return preload(getClothesStrById(clothingId, gender), nullptr);
}

// `ready` is not told the outcome: it also runs after a failed preload, and at once for a sheet
// that was never requested.
void ClothesDataFileManager::whenSheetReady(int clothingId, Gender gender, std::function<void()> ready) {
    auto sheet = _sheets.find(getClothesStrById(clothingId, gender));
    if (sheet != _sheets.end() && sheet->second.loading) {
        sheet->second.waiting.push_back(std::move(ready));
        return;
    }
    if (ready)
        ready();
}

void ClothesDataFileManager::preloadLocation(int locationId, const std::string& ownOutfit, Gender ownGender,
                                             std::function<void()> done) {
    // Takes the recorded sheets out and leaves an empty record, so what `wear` adds from now on
    // belongs to this showing alone. As a set, it asks once for a sheet that is both recorded and
    // in the own outfit.
    std::set<std::string> paths = std::move(_locationSheets[locationId]);
    _locationSheets[locationId].clear();
    _location = locationId;
    for (const std::string& id : Tools::getDelimitedVec(ownOutfit, ","))
        paths.insert(getClothesStrById(std::atoi(id.c_str()), ownGender));

    // With two loads started the count goes 1, 2, 3; the `ended()` at the bottom makes it 2, and
    // the last load to finish makes it 0 and runs `done`. Shared, because the loads outlive this
    // call.
    auto pending = std::make_shared<int>(1); // one for this call, so a load ending inside it ends nothing
    auto finish = std::make_shared<std::function<void()>>(std::move(done));
    auto ended = [pending, finish] {
        if (--*pending == 0 && *finish)
            (*finish)();
    };
    for (const std::string& path : paths) {
        // Raised before `preload`, because a load that ends inside that call has already lowered
        // it; taken back when no load is under way for the sheet.
        ++*pending;
        if (!preload(path, ended))
            --*pending;
    }
    ended();
}

bool ClothesDataFileManager::preload(const std::string& path, const std::function<void()>& ended) {
    Sheet& sheet = _sheets[path];
    if (sheet.loading) {
        // Joining a running load also returns true, since `ended` will be called with the other
        // waiters. `preloadSheet` passes an empty function, which is skipped when the load ends.
        sheet.waiting.push_back(ended);
        return true;
    }
    if (sheet.cached)
        return false;
    const std::string plist = path + ".plist";
    if (!engine::FileUtils::getInstance()->exists(plist)) {
        // Drops the entry that the lookup above may have just created. A worn sheet keeps its
        // entry, where `takeOff` finds the wearers.
        if (sheet.wearers == 0)
            _sheets.erase(path);
        return false;
    }
    // Both are set before the request, so a callback that comes inside the call finds the sheet
    // loading and its waiter queued.
    sheet.loading = true;
    sheet.waiting.push_back(ended);
    // The callback may come after this object is gone; the weak copy then no longer locks and
    // `this` is not touched.
    const std::weak_ptr<int> alive = _alive;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFileAsync(plist, [this, alive, path](bool added) {
        if (alive.lock())
            preloadEnded(path, added);
    });
    return true;
}

void ClothesDataFileManager::preloadEnded(const std::string& path, bool added) {
    auto found = _sheets.find(path);
    if (found == _sheets.end())
        return;
    Sheet& sheet = found->second;
    sheet.loading = false;
    if (added) {
        noteCached(path, sheet);
        // Everyone who wore the sheet during the load may have taken it off again; it then goes
        // straight to the unworn list.
        if (sheet.wearers == 0)
            noteUnworn(path, sheet);
    }
    // Moved out first, because a waiter may wear or take off sheets and so change or erase this
    // entry. `sheet` and `found` are not used once the waiters run.
    std::vector<std::function<void()>> waiting = std::move(sheet.waiting);
    sheet.waiting.clear();
    const bool keep = sheet.cached || sheet.wearers > 0;
    if (!keep)
        _sheets.erase(found);
    for (const std::function<void()>& ready : waiting) {
        if (ready)
            ready();
    }
    // Trimmed after the waiters, so that a figure which puts the sheet on in its callback takes it
    // off the unworn list in time.
    trimTo(_budgetBytes);
}

void ClothesDataFileManager::wear(const std::string& path, int clothingId, Gender gender) {
    Sheet& sheet = _sheets[path];
    // The stored iterator stays valid while other entries of the list come and go, so the sheet
    // leaves the list without a search.
    if (sheet.wearers++ == 0 && sheet.cached)
        _unworn.erase(sheet.unworn);
    if (_location != 0)
        _locationSheets[_location].insert(path);
    if (sheet.loading)
        return; // the figure dresses when the preload ends
    if (sheet.cached) {
        // Puts the frames back over any later sheet's of the same names; reads nothing while the texture is
        // cached.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path + ".plist");
        return;
    }
    ENGINE_LOGD(kTag, "sheet %s not preloaded; loading it now", path.c_str());
    // A failed load leaves the sheet uncached, and the next wearer tries again. Nothing is trimmed
    // here, so the total may pass the budget until a later trim.
    if (loadImageWithID(clothingId, gender))
        noteCached(path, sheet);
}

void ClothesDataFileManager::takeOff(const std::string& path) {
    auto found = _sheets.find(path);
    if (found == _sheets.end() || found->second.wearers <= 0)
        return;
    Sheet& sheet = found->second;
    if (--sheet.wearers > 0)
        return;
    // A sheet still loading keeps its entry for `preloadEnded`; one that is neither cached nor
    // loading has nothing to keep.
    if (sheet.cached)
        noteUnworn(path, sheet);
    else if (!sheet.loading)
        _sheets.erase(found);
    trimTo(_budgetBytes);
}

void ClothesDataFileManager::noteCached(const std::string& path, Sheet& sheet) {
    if (sheet.cached)
        return;
    const engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey(path + ".png");
    // Four bytes a pixel: a 1024 x 1024 texture counts 4,194,304 bytes, so twelve fill the default
    // budget. The casts keep the product from overflowing an int.
    sheet.bytes = texture ? size_t(texture->getPixelsWide()) * size_t(texture->getPixelsHigh()) * 4 : 0;
    sheet.cached = true;
    _cachedBytes += sheet.bytes;
}

void ClothesDataFileManager::noteUnworn(const std::string& path, Sheet& sheet) {
    sheet.unworn = _unworn.insert(_unworn.end(), path);
}

// Stops when the total fits or no unworn sheet is left. With a budget of 48 MB and thirteen sheets
// of 4 MB, unloading one brings 52 down to 48, which fits.
void ClothesDataFileManager::trimTo(size_t budget) {
    // A sheet whose texture did not load counts no bytes; an empty budget unloads it too.
    while (!_unworn.empty() && (_cachedBytes > budget || budget == 0)) {
        // A copy, because `pop_front` destroys the string.
        const std::string path = _unworn.front();
        _unworn.pop_front();
        auto found = _sheets.find(path);
        if (found != _sheets.end()) {
            _cachedBytes -= found->second.bytes;
            _sheets.erase(found);
        }
        unloadSheet(path);
    }
}

void ClothesDataFileManager::unloadSheet(const std::string& path) {
    if (engine::FileUtils::getInstance()->exists(path + ".plist"))
        engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(path + ".plist");
    engine::TextureCache::getInstance()->removeTextureForKey(path + ".png");
}

std::string ClothesDataFileManager::getClothesStrById(int clothingId, Gender gender) const {
    const std::string folder = gender == UserSkeletonModel::Lady ? "decoration/" : "b_decoration/";
    return ResPathManager::getInstance()->getAppPath() + folder +
           SkeletonDataPro::getInstance()->getClotingDataById(clothingId, gender).sheet;
}
