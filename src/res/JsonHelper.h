#pragma once
// Tree-walking helpers over the engine's JSON reader, for the content file registry and the scenery files.
// Every lookup given a null node returns null.

#include <memory>
#include <string>

namespace engine {
class JsonNode;
}

class JsonHelper {
public:
    // The first child of `node` named `name`, in document order.
    static const engine::JsonNode* getJsonByName(const engine::JsonNode* node, const std::string& name);
    // The first child of `node` named "id" whose text is `id`.
    static const engine::JsonNode* getJsonById(const engine::JsonNode* node, const std::string& id);
    // The child at 0-based `index`; null when out of range.
    static const engine::JsonNode* getJsonByIndex(const engine::JsonNode* node, int index);
    // Resolves `path` through the search paths, reads and parses it. The root (caller owns it) or null
    // with one log line.
    static std::unique_ptr<engine::JsonNode> loadJsonByPath(const std::string& path);
};
