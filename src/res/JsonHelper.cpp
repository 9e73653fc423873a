#include "src/res/JsonHelper.h"

#include "engine/base/Log.h"
#include "engine/data/JsonNode.h"
#include "engine/fs/FileUtils.h"

namespace {
const char* const kTag = "JsonHelper";
}

const engine::JsonNode* JsonHelper::getJsonByName(const engine::JsonNode* node, const std::string& name) {
    if (node == nullptr) {
        return nullptr;
    }
    for (const engine::JsonNode* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->hasName() && child->name() == name) {
            return child;
        }
    }
    return nullptr;
}

const engine::JsonNode* JsonHelper::getJsonById(const engine::JsonNode* node, const std::string& id) {
    if (node == nullptr) {
        return nullptr;
    }
    for (const engine::JsonNode* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->name() == "id" && child->isString() && child->text() == id) {
            return child;
        }
    }
    return nullptr;
}

const engine::JsonNode* JsonHelper::getJsonByIndex(const engine::JsonNode* node, int index) {
    return node == nullptr ? nullptr : node->element(index);
}

std::unique_ptr<engine::JsonNode> JsonHelper::loadJsonByPath(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = files->fullPath(path);
    if (full.empty() || !files->exists(full)) {
        ENGINE_LOGE(kTag, "load json buffer error ========path=====%s", full.empty() ? path.c_str() : full.c_str());
        return nullptr;
    }
    const std::string text = files->readText(full);
    std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(text);
    if (!root) {
        ENGINE_LOGE(kTag, "create json error buffer==========%s", text.c_str());
    }
    return root;
}
