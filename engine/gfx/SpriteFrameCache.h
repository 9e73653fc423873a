#pragma once
// The sprite-frame cache: frames by name, added a sheet at a time.
//
// A sheet is a plist file in the project's layout (engine/data/SpriteSheet.h) and a texture:
// the one its metadata names (beside the sheet, else through the search paths), else the
// sheet's own name with ".png". Frame names may hold "/". A later sheet's frame replaces an
// earlier one of the same name. Lookups of absent names give null and are recorded as misses. A sheet
// file added again, not removed since and with its texture still cached, is not read again: the frames it
// added go back under their names.
// Engine thread only (parse sheets on a worker with SpriteSheet/PlistReader, then add the
// dictionary here).

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"

namespace engine {

class PlistValue;
struct SpriteSheet;
class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    ~SpriteFrameCache();

    // ---- adding --------------------------------------------------------------------------
    // Adds every frame of the sheet `plist` (search paths applied) and loads its texture now.
    // False + log when the sheet is missing or malformed or its texture does not load; then
    // nothing is added.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given by file or as a texture.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // The same off the engine thread: the sheet is read and parsed, and its image decoded, on the texture
    // cache's loader thread; the engine thread makes the texture and adds the frames, then calls
    // `completion(true)` (false + log when the sheet is missing or malformed or its texture does not load;
    // nothing added). A sheet added before, as above, completes inside the call. The texture is the sheet's
    // name with ".png" beside it; one that names another texture has it loaded at completion.
    void addSpriteFramesWithFileAsync(const std::string& plist, std::function<void(bool added)> completion);
    // Adds the frames of a parsed sheet dictionary over `texture` (which may be null: frames
    // then draw as placeholders). False + log when the dictionary is not a sheet.
    bool addSpriteFramesWithDictionary(const PlistValue& sheet, Texture2D* texture);
    // Files one frame under `name` (retained).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Test form: a frame of that original size with no texture and no file.
    SpriteFrame* addBlankFrame(const std::string& name, const Size& size);

    // ---- lookup --------------------------------------------------------------------------
    // The frame or null (recorded in the miss list, not logged).
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    size_t getSpriteFrameCount() const { return frames_.size(); }
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Names looked up while absent, in order (harness reads them).
    const std::vector<std::string>& getFrameMisses() const { return misses_; }
    void clearFrameMisses() { misses_.clear(); }

    // ---- removal -------------------------------------------------------------------------
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames the sheet file lists (also when it was added as a dictionary).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();

private:
    friend struct SingletonAccess;
    SpriteFrameCache();

    // Files the frames of a laid-out sheet (read once by the caller) over `texture`, under the sheet's full
    // path when it has one.
    void addSheet(const std::string& sheetPath, const SpriteSheet& layout, Texture2D* texture);
    // A sheet added before and not removed since, whose texture is still cached (and is `texture`, or the one
    // `textureFile` names, when given): its frames go back in place without reading the file. False when the
    // file must be read.
    bool restoreSheet(const std::string& sheetPath, const Texture2D* texture, const std::string& textureFile);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    // Sheet full path -> the frames it added, by name (held, to put back when the sheet is added again).
    std::map<std::string, std::map<std::string, RefPtr<SpriteFrame>>> sheets_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // async loads hold a weak copy
    std::vector<std::string> misses_;
};

} // namespace engine
