#include "engine/data/SpriteSheet.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"

namespace engine {

namespace {

const char* kTag = "plist";

// The first unreadable value in `v` or below it (a <data> or <date> element, a number out of range); null
// when none.
const PlistValue* firstUnreadable(const PlistValue& v) {
    if (v.isUnreadable())
        return &v;
    if (!v.isDict() && !v.isArray()) // a frame's numbers: nothing below them
        return nullptr;
    for (const auto& e : v.entries())
        if (const PlistValue* found = firstUnreadable(e.value))
            return found;
    for (const auto& e : v.elements())
        if (const PlistValue* found = firstUnreadable(e))
            return found;
    return nullptr;
}

// How a frame's number reads.
enum class Number { Read, Absent, NotFinite };

// A number of the frame as a float; NotFinite for NaN, an infinity and a value beyond the float range.
Number readNumber(const PlistValue* v, float& out) {
    if (!v || !v->isNumber())
        return Number::Absent;
    const double d = v->realValue();
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
        return Number::NotFinite;
    out = static_cast<float>(d);
    return Number::Read;
}

// The numbers of a frame, by key: x, y, w and h first (the required ones).
constexpr int kFields = 8;
const std::string_view kFieldKeys[kFields] = {
    "x", "y", "w", "h", "offsetX", "offsetY", "originalWidth", "originalHeight"};

// The field a key names, or -1. Told apart by length and first letter before any text is compared.
int fieldOf(const std::string& key) {
    for (int i = 0; i < kFields; ++i)
        if (key.size() == kFieldKeys[i].size() && key[0] == kFieldKeys[i][0] &&
            key.compare(1, std::string::npos, kFieldKeys[i].substr(1)) == 0)
            return i;
    return -1;
}

// Reads one frame into `f`. False when it lacks x, y, w or h (the sheet is not of this layout); true with
// `refused` set when the frame is to be left out (logged here, once).
bool readFrame(const PlistEntry& e, SpriteSheetFrame& f, bool& refused) {
    refused = true;
    if (const PlistValue* bad = firstUnreadable(e.value)) {
        if (bad->unreadableElement() == PlistValue::Element::Integer ||
            bad->unreadableElement() == PlistValue::Element::Real)
            ENGINE_LOGE(kTag, "sprite sheet frame \"%s\" left out: <%s> %.40s is out of range", e.key.c_str(),
                        bad->unreadableElementName(), bad->unreadableText().c_str());
        else
            ENGINE_LOGE(kTag, "sprite sheet frame \"%s\" left out: it holds a <%s> element", e.key.c_str(),
                        bad->unreadableElementName());
        return true;
    }
    f.name = e.key;
    if (!e.value.isDict())
        return false;
    // One pass over the frame's entries (a key is there once) rather than a lookup per field.
    const PlistValue* values[kFields] = {};
    for (const PlistEntry& field : e.value.entries()) {
        const int i = fieldOf(field.key);
        if (i >= 0)
            values[i] = &field.value;
    }
    float* const outs[kFields] = {&f.x,       &f.y,       &f.width,         &f.height,
                                  &f.offsetX, &f.offsetY, &f.originalWidth, &f.originalHeight};
    Number read[kFields];
    const char* notFinite = nullptr;
    for (int i = 0; i < kFields; ++i) {
        read[i] = readNumber(values[i], *outs[i]);
        if (read[i] == Number::Absent && i < 4)
            return false;
        if (read[i] == Number::NotFinite && !notFinite)
            notFinite = kFieldKeys[i].data();
    }
    if (notFinite) {
        ENGINE_LOGE(kTag, "sprite sheet frame \"%s\" left out: its %s is not a finite number", e.key.c_str(),
                    notFinite);
        return true;
    }
    if (read[6] == Number::Absent)
        f.originalWidth = f.width;
    if (read[7] == Number::Absent)
        f.originalHeight = f.height;
    refused = false;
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
        bool refused = false;
        if (!readFrame(e, f, refused)) {
            ENGINE_LOGE(kTag, "sprite sheet frame \"%s\" lacks x, y, w or h", e.key.c_str());
            return std::nullopt;
        }
        if (!refused)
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
