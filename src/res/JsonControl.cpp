/*
 * Keeps parsed JSON trees under integer keys and reads single values out of them. loadJson has to
 * run first for a key; the typed getters then all go through member(), which walks from the tree
 * to the indexed child to the named member. Trees are not removed before the object dies, so node
 * pointers stay valid that long.
 */
#include "src/res/JsonControl.h"

#include <cstdlib>
#include <utility>

#include "engine/data/JsonNode.h"
#include "src/res/JsonHelper.h"

JsonControl::JsonControl() = default;

JsonControl::~JsonControl() = default;

void JsonControl::loadJson(int key, const char* path) {
    if (path == nullptr || _trees.count(key) != 0) {
        return;
    }
    std::unique_ptr<engine::JsonNode> root = JsonHelper::loadJsonByPath(path);
    // A failed load stores nothing, so the same key can be tried again later.
    if (root) {
        _trees.emplace(key, std::move(root));
    }
}

const engine::JsonNode* JsonControl::getJsonItem(const engine::JsonNode* node, int index) const {
    return JsonHelper::getJsonByIndex(node, index);
}

// An unknown key, a null name, a bad index and an absent member all end in null, which each getter
// turns into its own fallback.
const engine::JsonNode* JsonControl::member(int key, int index, const char* name) const {
    auto it = _trees.find(key);
    if (it == _trees.end() || name == nullptr) {
        return nullptr;
    }
    return JsonHelper::getJsonByName(getJsonItem(it->second.get(), index), name);
}

std::string JsonControl::getJDataString(int key, int index, const char* name) const {
    const engine::JsonNode* m = member(key, index, name);
    return m != nullptr ? std::string(m->text()) : std::string("you didn't set this!");
}

int JsonControl::getJDataInt(int key, int index, const char* name) const {
    const engine::JsonNode* m = member(key, index, name);
    if (m == nullptr) {
        return -1;
    }
    // Numbers written as strings are accepted too: "12" reads as 12, and text without a leading
    // number as 0.
    return m->isString() ? std::atoi(std::string(m->text()).c_str()) : m->intValue();
}

float JsonControl::getJDataFloat(int key, int index, const char* name) const {
    const engine::JsonNode* m = member(key, index, name);
    if (m == nullptr) {
        return -1.0f;
    }
    return static_cast<float>(m->isString() ? std::atof(std::string(m->text()).c_str()) : m->floatValue());
}

int JsonControl::getJDataSize(int key) const {
    auto it = _trees.find(key);
    return it == _trees.end() ? 0 : it->second->childCount();
}
