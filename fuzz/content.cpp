// The content file registry over a downloaded content file (`SourceCtrl`, and the older `JsonControl`):
// any JSON, well-formed or not, shaped like the content or not, and every lookup over it.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "src/res/JsonControl.h"
#include "src/res/SourceCtrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::writablePath() + "content.json";
    fuzz::check(fuzz::writeFile(path, fuzz::text(data, size)), "the content file is written");

    SourceCtrl registry;
    registry.loadJsonByType(XmlPhoneTalk, path);
    const int items = registry.GetChildCount(XmlPhoneTalk);
    for (int id = 0; id < 4; ++id) {
        registry.FindAttribute(XmlPhoneTalk, id, "name");
        registry.GetChildCount(XmlPhoneTalk, id);
        for (int sub = 0; sub < 4; ++sub)
            registry.FindAttribute(XmlPhoneTalk, id, sub, "content");
    }
    registry.FindAttribute(XmlGuide, 1, "name"); // a type without a tree
    fuzz::check(items >= 0, "an item count is never negative");

    JsonControl older;
    older.loadJson(1, path.c_str());
    const int count = older.getJDataSize(1);
    for (int index = -1; index <= count && index < 8; ++index) {
        older.getJDataString(1, index, "id");
        older.getJDataInt(1, index, "x");
        older.getJDataFloat(1, index, "y");
    }
    return 0;
}
