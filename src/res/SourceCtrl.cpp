/*
 * Loads a fixed table of JSON files into trees held in slots indexed by content type, and answers
 * text and count queries from them. The first getInstance call builds the shared object and loads
 * the table; id lookups then pick a slot, step down to its "item" array and compare ids as
 * strings. Absent data passes through the helpers as a null node and comes out as an empty string
 * or a zero count.
 */
#include "src/res/SourceCtrl.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/data/JsonNode.h"
#include "engine/fs/FileUtils.h"
#include "src/res/JsonHelper.h"
#include "src/res/ResPathManager.h"

namespace {

const char* const kTag = "SourceCtrl";

struct ContentFile {
    int type;
    const char* path;
};

const ContentFile kFiles[] = {
    {XmlPhoneTalk, "xml/phoneTalk.json"},
    {XmlMenuTaskInfo, "xml/menu_task_info.json"},
    {XmlDateTalk, "xml/date_talk.json"},
    {XmlDateData, "xml/date_data.json"},
    {XmlCoupleData, "xml/couple_data.json"},
    {XmlNewbieGuide, "xml/newbieGuide.json"},
    {XmlGuide, "xml/guide.json"},
    {XmlTaskStartContent, "xml/task_start_content.json"},
};

// The holder is built on the first call and shared by getInstance, releaseInstance and the reset
// callback, so a pointer got from getInstance dies when either of the last two runs.
std::unique_ptr<SourceCtrl>& instance() {
    static std::unique_ptr<SourceCtrl> single;
    return single;
}

// The "id" text of an item; null when it has none or it is not a string.
const engine::JsonNode* idOf(const engine::JsonNode* item) {
    const engine::JsonNode* id = JsonHelper::getJsonByName(item, "id");
    return id != nullptr && id->isString() ? id : nullptr;
}

// The text of member `name`; "" when missing or not a string.
std::string textOf(const engine::JsonNode* item, const std::string& name) {
    const engine::JsonNode* member = JsonHelper::getJsonByName(item, name);
    return member != nullptr && member->isString() ? std::string(member->text()) : std::string();
}

// The first node from `node` on (it and its next siblings) whose "id" is `wanted`. The walk stops at a node
// without an id text, which finds nothing, like the end of the list.
const engine::JsonNode* findById(const engine::JsonNode* node, const std::string& wanted) {
    for (; node != nullptr; node = node->nextSibling()) {
        const engine::JsonNode* id = idOf(node);
        if (id == nullptr) {
            return nullptr;
        }
        if (id->text() == wanted) {
            return node;
        }
    }
    return nullptr;
}

const engine::JsonNode* firstChildOf(const engine::JsonNode* node) {
    return node ? node->firstChild() : nullptr;
}

} // namespace

SourceCtrl* SourceCtrl::getInstance() {
    std::unique_ptr<SourceCtrl>& single = instance();
    if (!single) {
        single = std::make_unique<SourceCtrl>();
        // The callback goes through instance() instead of keeping a pointer, so it stays valid
        // after releaseInstance. Each new creation adds another one, and resetting an empty holder
        // does nothing.
        engine::ResetRegistry::add([] { instance().reset(); });
        // The object is already in the holder here, so a getInstance call during loading would
        // return it instead of building a second one.
        single->initSource();
    }
    return single.get();
}

void SourceCtrl::releaseInstance() {
    instance().reset();
}

SourceCtrl::SourceCtrl() = default;

SourceCtrl::~SourceCtrl() = default;

void SourceCtrl::initSource() {
    _documents.resize(kSlots);
    for (const ContentFile& file : kFiles) {
        loadJsonByType(file.type, ResPathManager::getInstance()->getResPath(file.path, false));
    }
}

void SourceCtrl::loadJsonByType(int type, const std::string& path) {
    if (type < 0 || type >= kSlots) {
        ENGINE_LOGE(kTag, "content type %d is outside the registry, not loading %s", type, path.c_str());
        return;
    }
    _paths.emplace(type, path);
    // The constructor leaves the vector empty, so an object that never ran initSource gets its
    // slots here, before the indexing below.
    if (_documents.size() < static_cast<size_t>(kSlots)) {
        _documents.resize(kSlots);
    }
    // Assigning destroys the slot's previous tree, and with it any node items() handed out for
    // this type.
    _documents[static_cast<size_t>(type)] = JsonHelper::loadJsonByPath(path);
}

bool SourceCtrl::jsonIsExist(int type) {
    auto it = _paths.find(type);
    return fileIsExist(it == _paths.end() ? std::string() : it->second);
}

bool SourceCtrl::fileIsExist(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = path.empty() ? std::string() : files->fullPath(path);
    ENGINE_LOGD(kTag, "------json path=%s", full.c_str());
    return !full.empty() && files->exists(full);
}

const engine::JsonNode* SourceCtrl::items(unsigned int type) const {
    // A negative int passed as the type wraps to a huge unsigned value and ends here too. A type
    // from 0 to 18 gets null without a warning when the slots were never created.
    if (type >= _documents.size()) {
        if (type >= static_cast<unsigned>(kSlots)) {
            ENGINE_LOGW(kTag, "content type %u is outside the registry", type);
        }
        return nullptr;
    }
    return JsonHelper::getJsonByName(JsonHelper::getJsonByName(_documents[type].get(), "root"), "item");
}

std::string SourceCtrl::FindAttribute(unsigned int type, int id, const std::string& name) {
    const engine::JsonNode* item = findById(firstChildOf(items(type)), std::to_string(id));
    return item != nullptr ? textOf(item, name) : std::string();
}

std::string SourceCtrl::FindAttribute(unsigned int type, int id, int subId, const std::string& name) {
    const std::string wanted = std::to_string(id);
    const std::string wantedSub = std::to_string(subId);
    // With two items of id 7, the first holding sub-items 1 and 2 and the second sub-item 3, a
    // lookup of 7 and 3 exhausts the first and finds its text in the second. The search must
    // resume at the next sibling, since starting from the item itself would match it again
    // forever.
    for (const engine::JsonNode* item = findById(firstChildOf(items(type)), wanted); item != nullptr;
         item = findById(item->nextSibling(), wanted)) {
        const engine::JsonNode* first = firstChildOf(JsonHelper::getJsonByName(item, "item"));
        for (const engine::JsonNode* sub = first; sub != nullptr; sub = sub->nextSibling()) {
            const engine::JsonNode* subIdNode = idOf(sub);
            // This ends the whole lookup, so later items with the same id are not tried.
            if (subIdNode == nullptr) {
                return std::string();
            }
            if (subIdNode->text() == wantedSub) {
                return textOf(sub, name);
            }
        }
    }
    return std::string();
}

int SourceCtrl::GetChildCount(unsigned int type) {
    const engine::JsonNode* root =
        type < _documents.size() ? JsonHelper::getJsonByName(_documents[type].get(), "root") : nullptr;
    // Takes the first child of "root" without checking its name, so "item" has to come first there
    // for this to count items.
    const engine::JsonNode* first = firstChildOf(root);
    return first != nullptr ? first->childCount() : 0;
}

int SourceCtrl::GetChildCount(unsigned int type, int id) {
    ENGINE_LOGD(kTag, "get child count =================1111111111111 =======%d", static_cast<int>(_documents.size()));
    ENGINE_LOGD(kTag, "get child count =================222222222222");
    const engine::JsonNode* list = items(type);
    ENGINE_LOGD(kTag, "get child count =================33333333333333");
    const engine::JsonNode* item = findById(firstChildOf(list), std::to_string(id));
    const engine::JsonNode* subs = JsonHelper::getJsonByName(item, "item");
    return subs != nullptr ? subs->childCount() : 0;
}

std::string SourceCtrl::FindAttributeBySecond(unsigned int, int, const std::string&) {
    return std::string();
}

std::string SourceCtrl::FindFirstAttributeBySecond(unsigned int, int, const std::string&) {
    return std::string();
}
