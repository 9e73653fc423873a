#include "engine/gfx/SpriteFrameCache.h"

#include <optional>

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

// The sheet file `plist` (search paths applied) read as a plist, its full path in `sheetPath`;
// null when it is missing (logged) or unreadable.
std::unique_ptr<PlistValue> readSheet(const std::string& plist, std::string& sheetPath) {
    sheetPath = TextureCache::fullPathFor(plist);
    if (sheetPath.empty()) {
        ENGINE_LOGE(kTag, "no sprite sheet %s", plist.c_str());
        return nullptr;
    }
    return PlistReader::readFile(sheetPath);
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
    std::string sheetPath;
    std::unique_ptr<PlistValue> root = readSheet(plist, sheetPath);
    if (!root)
        return false;
    std::optional<SpriteSheet> layout = SpriteSheet::fromPlist(*root);
    if (!layout)
        return false;
    const std::string textureName =
        textureFile.empty() ? sheetTextureName(sheetPath, layout->textureFileName) : textureFile;
    Texture2D* texture = TextureCache::getInstance()->addImage(textureName);
    if (!texture) {
        ENGINE_LOGE(kTag, "sprite sheet %s not added: its texture %s does not load", plist.c_str(),
                    textureName.c_str());
        return false;
    }
    return addSheet(sheetPath, *root, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    std::string sheetPath;
    std::unique_ptr<PlistValue> root = readSheet(plist, sheetPath);
    return root && addSheet(sheetPath, *root, texture);
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const PlistValue& sheet, Texture2D* texture) {
    return addSheet(std::string(), sheet, texture);
}

bool SpriteFrameCache::addSheet(const std::string& sheetPath, const PlistValue& sheet, Texture2D* texture) {
    std::optional<SpriteSheet> layout = SpriteSheet::fromPlist(sheet);
    if (!layout)
        return false;
    std::set<std::string>* names = sheetPath.empty() ? nullptr : &sheets_[sheetPath];
    for (const SpriteSheetFrame& f : layout->frames) {
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, Rect(f.x, f.y, f.width, f.height), Vec2(f.offsetX, f.offsetY),
                                           Size(f.originalWidth, f.originalHeight));
        frames_[f.name] = frame;
        if (names)
            names->insert(f.name);
    }
    return true;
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
        misses_.push_back(name);
        return nullptr;
    }
    return found->second.get();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    const std::string sheetPath = TextureCache::fullPathFor(plist);
    return !sheetPath.empty() && sheets_.count(sheetPath) != 0;
}

// ---- removal ---------------------------------------------------------------------------------

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string sheetPath = TextureCache::fullPathFor(plist);
    if (sheetPath.empty()) {
        ENGINE_LOGE(kTag, "no sprite sheet %s to remove", plist.c_str());
        return;
    }
    std::set<std::string> names;
    auto tracked = sheets_.find(sheetPath);
    if (tracked != sheets_.end()) {
        names = std::move(tracked->second);
        sheets_.erase(tracked);
    }
    // Frames added from a dictionary of this sheet are known only by the file.
    if (std::optional<SpriteSheet> layout = SpriteSheet::readFile(sheetPath))
        for (const SpriteSheetFrame& f : layout->frames)
            names.insert(f.name);
    for (const std::string& name : names)
        frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
}

} // namespace engine
