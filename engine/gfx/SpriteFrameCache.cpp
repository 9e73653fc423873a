/*
 * Maps frame names to frames and, for sheets read from files, remembers under the sheet's full
 * path which frames it brought. Adding a sheet by file first tries restoreSheet, which reuses the
 * remembered frames without reading the file; otherwise the file is read and laid out, its texture
 * found, and addSheet fills both maps. The asynchronous way has the texture cache do the reading
 * and finishes in a callback. A sheet's frames are held by both maps, so one dropped by name can
 * come back from its sheet.
 */
#include "engine/gfx/SpriteFrameCache.h"

#include <chrono>
#include <optional>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/PlistReader.h"
#include "engine/data/SpriteSheet.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "gfx";

// Keeps the slash, so a file name can be appended: "ui/menu.plist" gives "ui/", and a bare name
// gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The texture a sheet names, beside the sheet first, else through the search paths; the
// sheet's name with ".png" when it names none.
std::string sheetTextureName(const std::string& sheetPath, const std::string& named) {
    if (named.empty()) {
        const size_t dot = sheetPath.rfind('.');
        const size_t slash = sheetPath.rfind('/');
        // The dot counts only after the last slash: "ui/menu.plist" becomes "ui/menu.png", while
        // "ui.v2/menu" has no extension and becomes "ui.v2/menu.png".
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        return (hasExtension ? sheetPath.substr(0, dot) : sheetPath) + ".png";
    }
    if (named[0] != '/') {
        const std::string beside = folderOf(sheetPath) + named;
        if (!TextureCache::fullPathFor(beside).empty())
            return beside;
    }
    return named;
}

// The sheet file `plist` (search paths applied) read and laid out, its full path in `sheetPath`; none when
// it is missing, unreadable or not a sheet (logged).
std::optional<SpriteSheet> readSheet(const std::string& plist, std::string& sheetPath) {
    sheetPath = TextureCache::fullPathFor(plist);
    if (sheetPath.empty()) {
        ENGINE_LOGE(kTag, "no sprite sheet %s", plist.c_str());
        return std::nullopt;
    }
    std::unique_ptr<PlistValue> root = PlistReader::readFile(sheetPath);
    if (!root)
        return std::nullopt;
    return SpriteSheet::fromPlist(*root);
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    return processSingleton<SpriteFrameCache>();
}

SpriteFrameCache::SpriteFrameCache() = default;
SpriteFrameCache::~SpriteFrameCache() = default;

// ---- adding ----------------------------------------------------------------------------------

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    const std::string inPlace = TextureCache::fullPathFor(plist);
    if (!inPlace.empty() && restoreSheet(inPlace, nullptr, textureFile))
        return true;
    std::string sheetPath;
    const auto started = std::chrono::steady_clock::now();
    std::optional<SpriteSheet> layout = readSheet(plist, sheetPath);
    if (!layout)
        return false;
    if (isLogShown(LogLevel::Debug))
        ENGINE_LOGD(kTag, "read sheet %s now (%.2f ms)", plist.c_str(),
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    const std::string textureName =
        textureFile.empty() ? sheetTextureName(sheetPath, layout->textureFileName) : textureFile;
    // Loaded before addSheet touches either map, so a failure leaves the frames as they were.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureName);
    if (!texture) {
        ENGINE_LOGE(kTag, "sprite sheet %s not added: its texture %s does not load", plist.c_str(),
                    textureName.c_str());
        return false;
    }
    addSheet(sheetPath, *layout, texture);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    const std::string inPlace = TextureCache::fullPathFor(plist);
    // A null texture skips the restore: the sheet is read again and its frames are made without a
    // texture.
    if (texture && !inPlace.empty() && restoreSheet(inPlace, texture, std::string()))
        return true;
    std::string sheetPath;
    std::optional<SpriteSheet> layout = readSheet(plist, sheetPath);
    if (!layout)
        return false;
    addSheet(sheetPath, *layout, texture);
    return true;
}

void SpriteFrameCache::addSpriteFramesWithFileAsync(const std::string& plist, std::function<void(bool)> completion) {
    const std::string sheetPath = TextureCache::fullPathFor(plist);
    // A sheet that can be restored completes before this call returns, so callers must be ready
    // for the completion at once.
    if (!sheetPath.empty() && restoreSheet(sheetPath, nullptr, std::string())) {
        if (completion)
            completion(true);
        return;
    }
    if (sheetPath.empty()) {
        ENGINE_LOGE(kTag, "no sprite sheet %s", plist.c_str());
        // Told on the next drain, as a load that fails on the loader would be.
        runOnEngineThread([completion] {
            if (completion)
                completion(false);
        });
        return;
    }
    // The sheet has not been read yet, so its texture name is unknown; the sheet's own name with
    // ".png" is requested along with it, and the callback corrects a wrong guess.
    const std::string guessed = sheetTextureName(sheetPath, std::string());
    std::weak_ptr<int> alive = alive_;
    TextureCache::getInstance()->addSheetAsync(
        sheetPath, guessed,
        [this, alive, plist, sheetPath, guessed, completion](Texture2D* texture, std::shared_ptr<PlistValue> sheet) {
            bool added = false;
            // The callback keeps a plain `this`, so this check has to come before any member is
            // used. The completion still runs, with false.
            if (!alive.lock()) {
                // The cache went away meanwhile (a reset): nothing to add to.
            } else if (!sheet) {
                ENGINE_LOGE(kTag, "sprite sheet %s does not read", plist.c_str());
            } else if (std::optional<SpriteSheet> layout = SpriteSheet::fromPlist(*sheet)) {
                const std::string named = sheetTextureName(sheetPath, layout->textureFileName);
                RefPtr<Texture2D> held(texture);
                // Full paths are compared, so different spellings of one file do not cause a
                // second load.
                if (TextureCache::fullPathFor(named) != TextureCache::fullPathFor(guessed))
                    held = TextureCache::getInstance()->addImage(named); // another texture than the guess
                if (!held)
                    ENGINE_LOGE(kTag, "sprite sheet %s not added: its texture %s does not load", plist.c_str(),
                                named.c_str());
                else {
                    addSheet(sheetPath, *layout, held.get());
                    added = true;
                }
            }
            if (completion)
                completion(added);
        });
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& sheet, Texture2D* texture) {
    std::optional<SpriteSheet> layout = SpriteSheet::fromPlist(sheet);
    if (!layout)
        return false;
    // With no path the frames go in by name alone: neither restoreSheet nor
    // isSpriteFramesWithFileLoaded will know of them.
    addSheet(std::string(), *layout, texture);
    return true;
}

bool SpriteFrameCache::restoreSheet(const std::string& sheetPath, const Texture2D* texture,
                                    const std::string& textureFile) {
    auto sheet = sheets_.find(sheetPath);
    if (sheet == sheets_.end() || sheet->second.empty())
        return false;
    // addSheet gives all frames of a sheet one texture, so the first speaks for the rest.
    const Texture2D* own = sheet->second.begin()->second->getTexture();
    // Restoring is refused when the frames have no texture, when the caller wants another one, or
    // when the texture cache no longer has this very object under its key; the last keeps a
    // dropped or reloaded texture from being revived through old frames.
    if (!own || (texture && texture != own) || TextureCache::getInstance()->getTextureForKey(own->getKey()) != own)
        return false;
    if (!textureFile.empty() && TextureCache::fullPathFor(textureFile) != own->getKey())
        return false;
    // The sheet's frames go back under their names, over any later sheet's frame of the same name, as a
    // second read of the file would put them.
    for (const auto& [name, frame] : sheet->second)
        frames_[name] = frame;
    return true;
}

void SpriteFrameCache::addSheet(const std::string& sheetPath, const SpriteSheet& layout, Texture2D* texture) {
    // The entry is made even for a layout with no frames, and the sheet then counts as loaded.
    std::map<std::string, RefPtr<SpriteFrame>>* added = sheetPath.empty() ? nullptr : &sheets_[sheetPath];
    // Forgets names that an earlier read brought and this one lacks; they stay in frames_ but are
    // no longer removed with the sheet.
    if (added)
        added->clear();
    for (const SpriteSheetFrame& f : layout.frames) {
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, Rect(f.x, f.y, f.width, f.height), Vec2(f.offsetX, f.offsetY),
                                           Size(f.originalWidth, f.originalHeight));
        frames_[f.name] = frame;
        if (added)
            (*added)[f.name] = frame;
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame)
        return;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::addBlankFrame(const std::string& name, const Size& size) {
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(Vec2::ZERO, size));
    frames_[name] = frame;
    return frame;
}

// ---- lookup ----------------------------------------------------------------------------------

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        // A name missed twice is noted twice; logging is left to the caller.
        misses_.push_back(name);
        return nullptr;
    }
    return found->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string sheetPath = TextureCache::fullPathFor(plist);
    // Tells whether the sheet is tracked, not whether its frames are still there: it stays true
    // after frames were removed by name.
    return !sheetPath.empty() && sheets_.count(sheetPath) != 0;
}

// ---- removal ---------------------------------------------------------------------------------

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // A sheet's own map keeps its frame, so adding the sheet again can bring it back.
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string sheetPath = TextureCache::fullPathFor(plist);
    if (sheetPath.empty()) {
        ENGINE_LOGE(kTag, "no sprite sheet %s to remove", plist.c_str());
        return;
    }
    // The names are copied because erasing the sheet's entry destroys the keys they come from.
    std::set<std::string> names;
    auto tracked = sheets_.find(sheetPath);
    if (tracked != sheets_.end()) {
        for (const auto& [name, frame] : tracked->second)
            names.insert(name);
        sheets_.erase(tracked);
    } else if (std::optional<SpriteSheet> layout = SpriteSheet::readFile(sheetPath)) {
        // Frames added from a dictionary of this sheet are known only by the file.
        for (const SpriteSheetFrame& f : layout->frames)
            names.insert(f.name);
    }
    // Goes by name alone: if a later sheet replaced "ok.png", that sheet's frame is the one
    // removed.
    for (const std::string& name : names)
        frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both go together: with sheets_ kept, a later add could restore the old frames instead of
    // reading the file.
    frames_.clear();
    sheets_.clear();
}

} // namespace engine
