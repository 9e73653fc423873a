/*
 * Turns a scenery file into answers about its layers and components, keeping the last parsed file
 * so that a run of queries for one id reads the disk once. A query makes its id the cached one
 * first, then goes down through layers(), layer() and components(), each giving null for a value
 * of the wrong kind. The count and text queries turn that null into 0 or an empty text, so their
 * callers need no check of their own.
 */
#include "src/scenery/SceneryDB.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/JsonNode.h"
#include "engine/fs/FileUtils.h"
#include "src/app/GameManager.h"
#include "src/res/JsonHelper.h"

namespace {
const char* const kTag = "SceneryDB";

// The shape every query relies on: a root object led by an array, with a numeric "width".
const char* shapeFault(const engine::JsonNode& root) {
    if (!root.isObject())
        return "the root is no object";
    // The layer array is found by position, not by name: layers() takes the first child, so a root
    // that starts with another member is refused here.
    const engine::JsonNode* first = root.firstChild();
    if (!first || !first->isArray())
        return "the root's first member is no layer array";
    const engine::JsonNode* width = root.member("width");
    if (!width || !width->isNumber())
        return "the root has no numeric \"width\"";
    return nullptr;
}
} // namespace

SceneryDB* SceneryDB::getInstance() {
    return engine::processSingleton<SceneryDB>();
}

SceneryDB::~SceneryDB() = default;

// Drops the id alone. The parsed document stays until the next load replaces it, so pointers from
// getComponent outlive this call.
void SceneryDB::clearJson() {
    cachedId = 0;
}

void SceneryDB::initSceneryJson(int id) {
    if (id == cachedId)
        return;
    // Replacing the document frees the former tree, which ends the pointers getComponent gave out
    // for the former id.
    document = getSceneryJsonById(id);
    if (document) {
        if (const char* fault = shapeFault(*document)) {
            ENGINE_LOGW(kTag, "scenery file for %d is no scenery (%s), showing an empty location", id, fault);
            document.reset();
        }
    }
    // Recorded after a failed load too, so that a missing file is looked up and logged once and
    // not on every query.
    cachedId = id;
}

std::unique_ptr<engine::JsonNode> SceneryDB::getSceneryJsonById(int id) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string name =
        GameManager::getInstance()->getresPath() + "scenery_json/scenery_" + std::to_string(id) + ".json";
    const std::string full = files->fullPath(name);
    ENGINE_LOGI(kTag, "fullpat--------------------------------------%s", full.c_str());
    if (full.empty() || !files->exists(full)) {
        ENGINE_LOGW(kTag, "no scenery file for %d, showing an empty location", id);
        return nullptr;
    }
    std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(files->readText(full));
    if (!root)
        ENGINE_LOGW(kTag, "scenery file for %d is not JSON, showing an empty location", id);
    return root;
}

const engine::JsonNode* SceneryDB::layers() const {
    return document ? document->firstChild() : nullptr;
}

const engine::JsonNode* SceneryDB::layer(int index) const {
    const engine::JsonNode* node = JsonHelper::getJsonByIndex(layers(), index);
    return node && node->isObject() ? node : nullptr;
}

const engine::JsonNode* SceneryDB::components(int layerIndex) const {
    const engine::JsonNode* list = JsonHelper::getJsonByName(layer(layerIndex), "component");
    return list && list->isArray() ? list : nullptr;
}

std::string SceneryDB::textOf(const engine::JsonNode* value) {
    if (!value)
        return std::string();
    // The number 12.7 reads as "12"; a text is handed on as it stands.
    if (value->isNumber())
        return std::to_string(value->intValue());
    return std::string(value->text());
}

int SceneryDB::getSceneryWidth(int id) {
    initSceneryJson(id);
    const engine::JsonNode* width = JsonHelper::getJsonByName(document.get(), "width");
    return width ? width->intValue() : 0;
}

int SceneryDB::getLayerSize(int id) {
    initSceneryJson(id);
    const engine::JsonNode* list = layers();
    return list ? list->childCount() : 0;
}

std::string SceneryDB::getLayerValueByField(int id, int layerIndex, const std::string& field) {
    initSceneryJson(id);
    return textOf(JsonHelper::getJsonByName(layer(layerIndex), field));
}

int SceneryDB::getComponentSize(int id, int layerIndex) {
    initSceneryJson(id);
    const engine::JsonNode* list = components(layerIndex);
    return list ? list->childCount() : 0;
}

std::string SceneryDB::getComponentValueByField(int id, int layerIndex, int component, const std::string& field) {
    return fieldOf(getComponent(id, layerIndex, component), field);
}

const engine::JsonNode* SceneryDB::getComponent(int id, int layerIndex, int component) {
    // The load must come before components(), which reads whatever document is cached.
    initSceneryJson(id);
    const engine::JsonNode* node = JsonHelper::getJsonByIndex(components(layerIndex), component);
    return node && node->isObject() ? node : nullptr;
}

std::string SceneryDB::fieldOf(const engine::JsonNode* object, const std::string& field) {
    return object ? textOf(JsonHelper::getJsonByName(object, field)) : std::string();
}
