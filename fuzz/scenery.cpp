// Scenery files as the scenery reader takes them from a downloaded package (`SceneryDB`): the input is the
// file's text. Every layer and component is read by the fields the builder asks for; nothing may crash,
// and a file read twice answers the same.

#include <string>

#include "engine/fs/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "src/scenery/SceneryDB.h"

namespace {
constexpr int kId = 7;
const char* const kFields[] = {"typ", "pos", "sca", "anc", "pat", "act", "cmd", "ppp", "spp", "ani"};

// Every answer of the reader for the cached file, as one text.
std::string readAll(SceneryDB* db) {
    std::string out = std::to_string(db->getSceneryWidth(kId)) + ";";
    const int layers = db->getLayerSize(kId);
    fuzz::check(layers >= 0, "a layer count is never negative");
    for (int i = 0; i < layers; ++i) {
        out += db->getLayerValueByField(kId, i, "width") + "|";
        const int components = db->getComponentSize(kId, i);
        fuzz::check(components >= 0, "a component count is never negative");
        for (int j = 0; j < components; ++j) {
            for (const char* field : kFields)
                out += db->getComponentValueByField(kId, i, j, field) + ",";
        }
        out += db->getComponentValueByField(kId, i, components, "pos");
    }
    out += db->getLayerValueByField(kId, layers, "width");
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    static const bool folder = engine::FileUtils::getInstance()->createDirectory(fuzz::resPath() + "scenery_json");
    if (!folder || !fuzz::writeFile(fuzz::resPath() + "scenery_json/scenery_" + std::to_string(kId) + ".json",
                                    fuzz::text(data, size)))
        return 0;
    SceneryDB* db = SceneryDB::getInstance();
    db->clearJson();
    const std::string first = readAll(db);
    db->clearJson();
    fuzz::check(readAll(db) == first, "a file read again answers the same");
    return 0;
}
