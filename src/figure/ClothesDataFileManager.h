#pragma once
// Reference counts of the clothes sprite sheets, per clothing id and gender, and the cache of decoded sheets.
//
// Each clothing's skins live in a sheet of their own: "decoration/" (lady) or "b_decoration/" (any other
// gender) + the catalogue's sheet name, as ".plist" with its ".png". A man's and a lady's clothing of the same
// id are counted apart: they are different sheets.
//
// A sheet is worn while a counted clothing uses it. A sheet no one wears stays decoded (frames and texture)
// in a cache bounded by a memory budget (its texture's RGBA bytes); past the budget the least recently worn
// goes first, a worn one never. The first reference finds the sheet cached, or waits for its preload, or,
// when nothing preloaded it, loads it synchronously (logged at Debug). A figure being dressed whole preloads
// each sheet it lacks (`preloadSheet`) before it takes the reference, so its build decodes nothing.
//
// The location-change scene preloads, off the engine thread, the sheets the target location's figures wore
// when it was last shown, with the player's own outfit (`preloadLocation`). The dressed figure adds a
// reference when it puts a clothing on and releases one when it takes a part off; the router forgets every
// count at each location change (`removeAllClothes`); the reset before a re-login also empties the cache
// (`clearData`). Engine thread only.

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/figure/UserSkeletonModel.h"

namespace engine {
class Texture2D;
struct SingletonAccess;
} // namespace engine

class ClothesDataFileManager {
public:
    using Gender = UserSkeletonModel::Gender;

    static ClothesDataFileManager* getInstance();

    // ---- counting ---------------------------------------------------------------------------------
    // One more reference; the first loads the sheet.
    void addClothesFileByID(int clothingId, Gender gender);
    // One reference less; the last unloads the sheet. An id without a count is ignored.
    void removeClothesFileByID(int clothingId, Gender gender);
    // Forgets every count; the sheets stay cached within the budget.
    void removeAllClothes();
    // The reset before a re-login: forgets every count and unloads every cached sheet no one wears.
    void clearData();
    // The count of that clothing; 0 when it has none.
    int fileAddNum(int clothingId, Gender gender) const;
    // Adds `delta` to a counted clothing's count; at 0 or below its sheet is unloaded. An id without a count
    // is ignored.
    void changeReplyNum(int clothingId, int delta, Gender gender);
    // `addClothesFileByID` for each id of the clothes-id string, in order.
    void addClothesFileWithIDString(const std::string& clothes, Gender gender);
    // Reads the clothes-id string and releases nothing: references go one part at a time or all at once.
    void removeClothesFileWithIDString(const std::string& clothes);
    // Kept for callers of the old texture callback; the preload completes through `preloadLocation`.
    void onLoadOverCallBack(engine::Texture2D* texture) { (void)texture; }
    // How many clothings are counted now.
    size_t getClothesCount() const { return _fileCounts.size(); }

    // ---- cache and preload ------------------------------------------------------------------------
    static constexpr size_t kDefaultSheetBudgetBytes = size_t(48) * 1024 * 1024;
    // The bytes of decoded sheets kept; lowering it unloads unworn sheets at once.
    void setSheetBudgetBytes(size_t bytes);
    size_t getSheetBudgetBytes() const { return _budgetBytes; }
    // The bytes of every decoded sheet, worn or not.
    size_t getCachedSheetBytes() const { return _cachedBytes; }
    // Whether the clothing's sheet is decoded and in the sprite-frame cache.
    bool isSheetCached(int clothingId, Gender gender) const;
    // Whether the clothing's sheet is being preloaded.
    bool isSheetLoading(int clothingId, Gender gender) const;
    // Starts the off-the-engine-thread load of the clothing's sheet unless it is cached, loading or missing;
    // whether one started. A reference added meanwhile waits for it (`whenSheetReady`).
    bool preloadSheet(int clothingId, Gender gender);
    // Calls `ready` once the preload of the clothing's sheet ends, or inside the call when none is under way.
    void whenSheetReady(int clothingId, Gender gender, std::function<void()> ready);
    // Makes `locationId` the location whose figures are recorded (each newly worn sheet, up to the next
    // call), and preloads off the engine thread the sheets recorded for it before, with `ownOutfit` (a
    // clothes-id string of `ownGender`). `done` runs once every preload ended, inside the call when none
    // had to start.
    void preloadLocation(int locationId, const std::string& ownOutfit, Gender ownGender, std::function<void()> done);

    // ---- sheets -----------------------------------------------------------------------------------
    // Records the count 1 and wears the sheet: cached, preloading, or loaded now.
    void loadFileByID(int clothingId, Gender gender);
    // Drops the count; the sheet goes to the cache unless another counted clothing wears it.
    void removeFileByID(int clothingId, Gender gender);
    // Adds the sheet's frames to the sprite-frame cache now; a missing sheet goes through the non-fatal
    // assertion. Whether the frames were added.
    bool loadImageWithID(int clothingId, Gender gender);
    // Removes the sheet's frames (when the sheet is there) and its texture.
    void removeImageWithID(int clothingId, Gender gender);
    // The sheet path without extension; the folder alone for an id the catalogue lacks.
    std::string getClothesStrById(int clothingId, Gender gender) const;

private:
    friend struct engine::SingletonAccess;
    ClothesDataFileManager() = default;

    using Key = std::pair<int, int>; // gender, clothing id
    static Key keyOf(int clothingId, Gender gender) { return {static_cast<int>(gender), clothingId}; }

    struct Sheet {
        int wearers = 0; // counted clothings using it
        bool loading = false;
        bool cached = false;
        size_t bytes = 0;
        std::list<std::string>::iterator unworn; // in _unworn while cached and not worn
        std::vector<std::function<void()>> waiting;
    };

    void wear(const std::string& path, int clothingId, Gender gender);
    void takeOff(const std::string& path);
    // Starts the preload of one sheet unless it is cached or loading; whether one started.
    bool preload(const std::string& path, const std::function<void()>& ended);
    void preloadEnded(const std::string& path, bool added);
    void noteCached(const std::string& path, Sheet& sheet);
    void noteUnworn(const std::string& path, Sheet& sheet);
    // Unloads unworn sheets, least recently worn first, until the cache fits in `budget`.
    void trimTo(size_t budget);
    void unloadSheet(const std::string& path);

    std::map<Key, int> _fileCounts;        // 1 or more while present
    std::map<Key, std::string> _wornSheet; // the sheet path of each counted clothing
    std::map<std::string, Sheet> _sheets;  // by path without extension
    std::list<std::string> _unworn;        // cached, not worn; least recently worn first
    size_t _cachedBytes = 0;
    size_t _budgetBytes = kDefaultSheetBudgetBytes;
    int _location = 0;
    std::map<int, std::set<std::string>> _locationSheets;   // sheets worn at each location when last shown
    std::shared_ptr<int> _alive = std::make_shared<int>(0); // preloads hold a weak copy
};
