/*
 * Builds armature files and sprite sheets on disk from short descriptions. The chained setters
 * only gather bones, movements and sheet names in memory; `toJson` turns them into text, and
 * `write` makes the folder and stores that text. `writeFrameSheet` stands apart: it paints the
 * frames into one pixel buffer and writes the PNG and the plist that describes it.
 */
#include "engine/testing/ArmatureFixture.h"

#include <algorithm>
#include <filesystem>

#include "engine/data/JsonWriter.h"
#include "engine/data/SpriteSheet.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"

namespace engine::testing {
namespace {

bool makeFolderOf(const std::string& path) {
    // The error is dropped because the check below decides: `create_directories` also returns
    // false when the folder already exists, which is fine here.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return std::filesystem::is_directory(std::filesystem::path(path).parent_path());
}

} // namespace

bool writeFrameSheet(const std::string& plistFullPath, const std::vector<FixtureFrame>& frames) {
    if (!makeFolderOf(plistFullPath))
        return false;
    const size_t dot = plistFullPath.rfind('.');
    const std::string pngPath = (dot == std::string::npos ? plistFullPath : plistFullPath.substr(0, dot)) + ".png";
    // Frames stand in one row, so widths add up and the tallest frame sets the height. Frames of
    // 40x80 and 4x4 give a 44x80 texture, the second starting at x = 40. Height starts at 1 and
    // width is raised to 1 below, so an empty list still gives a 1x1 image.
    int width = 0, height = 1;
    for (const FixtureFrame& f : frames) {
        width += static_cast<int>(f.size.width);
        height = std::max(height, static_cast<int>(f.size.height));
    }
    width = std::max(width, 1);
    // Zero-filled, so the area under frames shorter than the tallest stays transparent.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    SpriteSheet sheet;
    sheet.textureFileName = std::filesystem::path(pngPath).filename().string();
    int x = 0;
    for (const FixtureFrame& f : frames) {
        const int w = static_cast<int>(f.size.width), h = static_cast<int>(f.size.height);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                // Four bytes a pixel, row by row: in a texture 44 wide, column 1 of row 2 in a
                // frame at x = 40 is pixel 2 * 44 + 40 + 1 = 129, byte 516.
                uint8_t* p = &pixels[(static_cast<size_t>(row) * width + x + col) * 4];
                // Bytes go out as R, G, B, A whatever the machine's byte order: 0xff0000ff becomes
                // 255, 0, 0, 255.
                p[0] = uint8_t(f.rgba >> 24);
                p[1] = uint8_t(f.rgba >> 16);
                p[2] = uint8_t(f.rgba >> 8);
                p[3] = uint8_t(f.rgba);
            }
        }
        sheet.addFrame(f.name, float(x), 0, float(w), float(h));
        x += w;
    }
    // The plist is written only once the PNG has been, so a failed PNG leaves no new plist behind.
    return PngFixture::write(pngPath, pixels, width, height) && sheet.writeFile(plistFullPath);
}

ArmatureFixture::ArmatureFixture(std::string name, const Size& box) : name_(std::move(name)), box_(box) {}

ArmatureFixture& ArmatureFixture::bone(const std::string& name, const std::string& frame, int z,
                                       const std::string& parent, const Vec2& position) {
    // The values follow the field order of `Bone`, where `parent` comes before `z`, not the order
    // of the parameters.
    bones_.push_back({name, frame, parent, z, position});
    return *this;
}

ArmatureFixture& ArmatureFixture::movement(const std::string& name, int duration, bool loop, int durationTo) {
    movements_.push_back({name, duration, loop, durationTo});
    return *this;
}

ArmatureFixture& ArmatureFixture::sheet(const std::string& plistName) {
    sheets_.push_back(plistName);
    return *this;
}

std::string ArmatureFixture::toJson(const std::vector<ArmatureFixture>& others) const {
    // This armature comes first, then the others in the order given; the sheets and the armatures
    // are both written in that order.
    std::vector<const ArmatureFixture*> all{this};
    for (const ArmatureFixture& o : others)
        all.push_back(&o);
    JsonWriter w;
    w.beginObject().key("sheets").beginArray();
    // The sheets of all the armatures go into one list for the file. A name listed by two of them
    // appears twice.
    for (const ArmatureFixture* a : all)
        for (const std::string& s : a->sheets_)
            w.value(s);
    w.endArray().key("armatures").beginArray();
    for (const ArmatureFixture* a : all) {
        w.beginObject().key("name").value(a->name_);
        w.key("box").beginObject().key("width").value(double(a->box_.width));
        w.key("height").value(double(a->box_.height)).endObject();
        w.key("bones").beginArray();
        for (const Bone& b : a->bones_) {
            w.beginObject().key("name").value(b.name);
            // A root bone gets no "parent" key at all rather than an empty one; "frame" below is
            // treated the same way.
            if (!b.parent.empty())
                w.key("parent").value(b.parent);
            w.key("x").value(double(b.position.x)).key("y").value(double(b.position.y));
            w.key("z").value(b.z);
            if (!b.frame.empty())
                w.key("frame").value(b.frame);
            w.endObject();
        }
        w.endArray().key("movements").beginArray();
        for (const Movement& m : a->movements_) {
            w.beginObject().key("name").value(m.name).key("duration").value(m.duration);
            w.key("loop").value(m.loop).key("durationTo").value(m.durationTo).endObject();
        }
        w.endArray().endObject();
    }
    w.endArray().endObject();
    return w.text();
}

bool ArmatureFixture::write(const std::string& fullPath, const std::vector<ArmatureFixture>& others) const {
    return makeFolderOf(fullPath) && FileUtils::getInstance()->writeText(fullPath, toJson(others));
}

} // namespace engine::testing
