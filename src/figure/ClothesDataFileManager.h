#pragma once
// Reference counts of the clothes sprite sheets, per clothing id and gender.
//
// Each clothing's skins live in a sheet of their own: "decoration/" (lady) or "b_decoration/" (any other
// gender) + the catalogue's sheet name, as ".plist" with its ".png". The first reference loads the sheet
// into the sprite-frame cache; the last release removes its frames and its texture (kept while another
// counted clothing uses the same sheet). A man's and a lady's clothing of the same id are counted apart:
// they are different sheets.
//
// The dressed figure adds a reference when it puts a clothing on and releases one when it takes a part
// off; the router unloads every counted sheet at each location change (`removeAllClothes`) and the
// reset before a re-login does the same (`clearData`). Sheets load synchronously. Engine thread only.

#include <cstddef>
#include <map>
#include <string>
#include <utility>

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
    // Unloads every counted sheet and forgets the counts.
    void removeAllClothes();
    // The reset before a re-login: the same as `removeAllClothes`, so no sheet is left loaded uncounted.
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
    // Sheets load synchronously; nothing waits for a texture.
    void onLoadOverCallBack(engine::Texture2D* texture) { (void)texture; }
    // How many sheets are counted now.
    size_t getClothesCount() const { return _fileCounts.size(); }

    // ---- sheets -----------------------------------------------------------------------------------
    // Loads the sheet and records the count 1.
    void loadFileByID(int clothingId, Gender gender);
    // Drops the count and unloads the sheet, unless another counted clothing uses the same sheet.
    void removeFileByID(int clothingId, Gender gender);
    // Adds the sheet's frames to the sprite-frame cache; a missing sheet goes through the non-fatal assertion.
    void loadImageWithID(int clothingId, Gender gender);
    // Removes the sheet's frames (when the sheet is there) and its texture.
    void removeImageWithID(int clothingId, Gender gender);
    // The sheet path without extension; the folder alone for an id the catalogue lacks.
    std::string getClothesStrById(int clothingId, Gender gender) const;

private:
    friend struct engine::SingletonAccess;
    ClothesDataFileManager() = default;

    using Key = std::pair<int, int>; // gender, clothing id
    static Key keyOf(int clothingId, Gender gender) { return {static_cast<int>(gender), clothingId}; }

    std::map<Key, int> _fileCounts; // 1 or more while present
};
