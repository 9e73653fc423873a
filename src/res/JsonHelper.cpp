/*
 * Finds children in a parsed JSON tree by name, id or position, and loads such a tree from a file.
 * The lookups go one level deep and return pointers into the caller's tree, so the root from
 * loadJsonByPath must be kept while they are in use. Since they accept null, calls can be nested
 * without checks in between.
 */
#include "src/res/JsonHelper.h"

#include "engine/base/Log.h"
#include "engine/data/JsonNode.h"
#include "engine/fs/FileUtils.h"

namespace {
const char* const kTag = "JsonHelper";

// The first `count` bytes of `text`, control characters shown as "?".
std::string firstBytes(const std::string& text, size_t count) {
    std::string shown = text.substr(0, count);
    for (char& c : shown) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
        // negative and count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return shown;
}
} // namespace

const engine::JsonNode* JsonHelper::getJsonByName(const engine::JsonNode* node, const std::string& name) {
    if (node == nullptr) {
        return nullptr;
    }
    for (const engine::JsonNode* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
        // Children without a name are passed over, so an empty `name` does not match them.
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
        // Only an id stored as a string matches; a numeric one does not. The result is the "id"
        // member itself, not the object that holds it.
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
        // An empty `full` means the path was not resolved, so the path as requested is logged
        // instead.
        ENGINE_LOGE(kTag, "load json buffer error ========path=====%s", full.empty() ? path.c_str() : full.c_str());
        return nullptr;
    }
    const std::string text = files->readText(full);
    std::unique_ptr<engine::JsonNode> root = engine::JsonNode::parse(text);
    if (!root) {
        // The file's name and its first bytes: enough to know it, without a whole downloaded file in the log.
        constexpr size_t kShown = 64;
        ENGINE_LOGE(kTag, "%s (%zu bytes) is no JSON: starts \"%s\"", full.c_str(), text.size(),
                    firstBytes(text, kShown).c_str());
    }
    return root;
}
