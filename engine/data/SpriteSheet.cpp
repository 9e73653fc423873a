#include "engine/data/SpriteSheet.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"

namespace engine {

namespace {

const char* kTag = "plist";

bool readNumber(const PlistValue& frame, const char* key, float& out) {
    const PlistValue* v = frame.find(key);
    if (!v || !v->isNumber())
        return false;
    out = static_cast<float>(v->realValue());
    return true;
}

// Whole numbers as <integer>, others as <real>.
PlistValue number(float v) {
    if (std::isfinite(v) && std::fabs(v) < 1e9f && std::trunc(v) == v)
        return PlistValue::integer(static_cast<std::int64_t>(v));
    return PlistValue::real(v);
}

} // namespace

std::optional<SpriteSheet> SpriteSheet::fromPlist(const PlistValue& root) {
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        ENGINE_LOGE(kTag, "sprite sheet has no \"frames\" dictionary");
        return std::nullopt;
    }
    SpriteSheet sheet;
    if (const PlistValue* meta = root.find("metadata"))
        if (const PlistValue* tex = meta->find("textureFileName"))
            sheet.textureFileName = tex->stringValue();
    sheet.frames.reserve(frames->size());
    for (const auto& e : frames->entries()) {
        SpriteSheetFrame f;
        f.name = e.key;
        if (!e.value.isDict() || !readNumber(e.value, "x", f.x) || !readNumber(e.value, "y", f.y) ||
            !readNumber(e.value, "w", f.width) || !readNumber(e.value, "h", f.height)) {
            ENGINE_LOGE(kTag, "sprite sheet frame \"%s\" lacks x, y, w or h", e.key.c_str());
            return std::nullopt;
        }
        readNumber(e.value, "offsetX", f.offsetX);
        readNumber(e.value, "offsetY", f.offsetY);
        if (!readNumber(e.value, "originalWidth", f.originalWidth))
            f.originalWidth = f.width;
        if (!readNumber(e.value, "originalHeight", f.originalHeight))
            f.originalHeight = f.height;
        sheet.frames.push_back(std::move(f));
    }
    return sheet;
}

std::optional<SpriteSheet> SpriteSheet::readFile(const std::string& fullPath) {
    auto root = PlistReader::readFile(fullPath);
    if (!root)
        return std::nullopt;
    return fromPlist(*root);
}

PlistValue SpriteSheet::toPlist() const {
    PlistValue root = PlistValue::dict();
    PlistValue framesDict = PlistValue::dict();
    for (const auto& f : frames) {
        PlistValue d = PlistValue::dict();
        d.set("x", number(f.x));
        d.set("y", number(f.y));
        d.set("w", number(f.width));
        d.set("h", number(f.height));
        d.set("offsetX", number(f.offsetX));
        d.set("offsetY", number(f.offsetY));
        d.set("originalWidth", number(f.originalWidth));
        d.set("originalHeight", number(f.originalHeight));
        framesDict.set(f.name, std::move(d));
    }
    root.set("frames", std::move(framesDict));
    PlistValue meta = PlistValue::dict();
    meta.set("textureFileName", PlistValue::string(textureFileName));
    root.set("metadata", std::move(meta));
    return root;
}

bool SpriteSheet::writeFile(const std::string& fullPath) const {
    return PlistWriter::writeFile(fullPath, toPlist());
}

SpriteSheet& SpriteSheet::addFrame(std::string name, float x, float y, float width, float height) {
    SpriteSheetFrame f;
    f.name = std::move(name);
    f.x = x;
    f.y = y;
    f.width = width;
    f.height = height;
    f.originalWidth = width;
    f.originalHeight = height;
    frames.push_back(std::move(f));
    return *this;
}

const SpriteSheetFrame* SpriteSheet::findFrame(const std::string& name) const {
    for (const auto& f : frames)
        if (f.name == name)
            return &f;
    return nullptr;
}

} // namespace engine
