// The plist reader (sprite sheets and other property lists in downloaded packages) and the sprite-sheet
// layout on top of it. A value it reads, written back with the plist writer, reads again and writes the
// same text; a sheet it reads, written back, reads again as the same frames.

#include <string>

#include "engine/data/PlistReader.h"
#include "engine/data/PlistWriter.h"
#include "engine/data/SpriteSheet.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    auto value = engine::PlistReader::parse(fuzz::text(data, size));
    if (!value)
        return 0;
    const std::string written = engine::PlistWriter::write(*value);
    auto again = engine::PlistReader::parse(written);
    fuzz::check(again != nullptr, "what the reader read, written back, reads again");
    fuzz::check(engine::PlistWriter::write(*again) == written, "written back and read again, it writes the same");

    auto sheet = engine::SpriteSheet::fromPlist(*value);
    if (!sheet)
        return 0;
    auto sheetAgain = engine::SpriteSheet::fromPlist(sheet->toPlist());
    fuzz::check(sheetAgain.has_value(), "a sheet written back reads again");
    fuzz::check(sheetAgain->textureFileName == sheet->textureFileName &&
                    sheetAgain->frames.size() == sheet->frames.size(),
                "a sheet written back keeps its texture and frame count");
    for (size_t i = 0; i < sheet->frames.size(); ++i) {
        const engine::SpriteSheetFrame& a = sheet->frames[i];
        const engine::SpriteSheetFrame& b = sheetAgain->frames[i];
        fuzz::check(a.name == b.name && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
                        a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.originalWidth == b.originalWidth &&
                        a.originalHeight == b.originalHeight,
                    "a sheet written back keeps every frame");
    }
    return 0;
}
