/*
 * Loads an XML file into a list of items owned by the reader, then builds integer-keyed maps over
 * that list for quick lookups. The calls go in this order: initXmlParse, then one or more index
 * builders, then lookups; without a builder the maps stay empty and the id lookups miss. The maps
 * hold plain pointers into the items, so references handed out by lookups are good only until the
 * next initXmlParse. Builders add to what is already indexed, and the first entry under a key
 * wins.
 */
#include "src/res/BaseXMLReader.h"

#include <cstdint>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/data/Xml.h"
#include "engine/fs/FileUtils.h"

namespace {

const char* const kTag = "BaseXMLReader";

// Lookups return references, so a miss needs a map that outlives the call; this one is shared by
// all readers.
const PropertyMap& nullMap() {
    static const PropertyMap empty;
    return empty;
}

const BaseXMLReader::SecondLevel& nullFirstProperty() {
    static const BaseXMLReader::SecondLevel empty;
    return empty;
}

#define XML_NOT_FOUND() engine::softAssert(false, kTag, "Not Found (%s:%d %s)", __FILE__, __LINE__, __func__)

// A missing attribute and text that does not start with a number both give 0, so items without the
// id attribute all compete for id 0 and only the first gets into the item index.
int number(const PropertyMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : std::atoi(it->second.c_str());
}

} // namespace

BaseXMLReader::BaseXMLReader() = default;

BaseXMLReader::~BaseXMLReader() = default;

void BaseXMLReader::initXmlParse(const char* path, bool keepTagNames) {
    // The indexes must go together with the items, since their pointers lead into them. This
    // happens before parsing, so after a failed load the reader is empty and does not keep the
    // previous file's data.
    _items.clear();
    _first.clear();
    _second.clear();
    if (!parsePath(path)) {
        return;
    }
    for (const tinyxml2::XMLElement* e = _root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        // Each item has its own heap allocation, so its address stays the same while the list
        // grows. Its sub-items are complete before an index points at them; adding to `sons` later
        // could move them and leave the index pointers dangling.
        auto item = std::make_unique<XMLData>();
        traversalAttribute(e, item->properties);
        traversalSons(e, item->sons, keepTagNames);
        _items.push_back(std::move(item));
    }
}

bool BaseXMLReader::parsePath(const char* path) {
    // Cleared first so that a failed load cannot leave a pointer into a document that is replaced
    // below. The elements belong to the document, so the root lives only as long as it does.
    _root = nullptr;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = path != nullptr ? files->fullPath(path) : std::string();
    if (full.empty()) {
        ENGINE_LOGE(kTag, "no XML file %s", path != nullptr ? path : "(null)");
        return false;
    }
    const std::string text = files->readText(full);
    _document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    if (_document->Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS || _document->RootElement() == nullptr) {
        ENGINE_LOGE(kTag, "can not parse XML file %s: %s", full.c_str(), _document->ErrorStr());
        return false;
    }
    _root = _document->RootElement();
    return true;
}

void BaseXMLReader::traversalAttribute(const tinyxml2::XMLElement* element, PropertyMap& map) {
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
        map.emplace(a->Name(), a->Value());
    }
}

void BaseXMLReader::traversalSons(const tinyxml2::XMLElement* element, std::vector<PropertyMap>& sons,
                                  bool keepTagNames) {
    for (const tinyxml2::XMLElement* e = element->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        sons.emplace_back();
        if (keepTagNames) {
            // Goes in before the attributes: because these are added with emplace, an attribute
            // that is itself called "ID" cannot replace the element name.
            sons.back().emplace("ID", e->Name());
        }
        traversalAttribute(e, sons.back());
    }
}

int BaseXMLReader::itemId(const XMLData& item, size_t position, const std::string& firstKey) const {
    return firstKey.empty() ? static_cast<int>(position) : number(item.properties, firstKey);
}

// Fills only the item index; lookups by sub-item key need one of the level builders.
void BaseXMLReader::initMap(const std::string& firstKey) {
    for (size_t i = 0; i < _items.size(); ++i) {
        _first.emplace(itemId(*_items[i], i, firstKey), &_items[i]->properties);
    }
}

// Shared core of the level builders, which differ only in `keyOf`. When several items have the
// same id and `onlyId` is null, the item index keeps the first, while their sub-items are merged
// into one level. With `onlyId` set, an id that no item has adds nothing.
template <class KeyOf> void BaseXMLReader::buildLevels(const std::string& firstKey, const int* onlyId, KeyOf keyOf) {
    for (size_t i = 0; i < _items.size(); ++i) {
        XMLData& item = *_items[i];
        const int id = itemId(item, i, firstKey);
        if (onlyId != nullptr && id != *onlyId) {
            continue;
        }
        _first.emplace(id, &item.properties);
        // Creates the level even for an item without sub-items, so the id is present with an empty
        // level.
        SecondLevel& level = _second[id];
        for (size_t j = 0; j < item.sons.size(); ++j) {
            level.emplace(keyOf(item.sons[j], j), &item.sons[j]);
        }
        // Stops at the first match, so a later item with the same id does not add its sub-items.
        if (onlyId != nullptr) {
            return;
        }
    }
}

void BaseXMLReader::initMapWithLevl(const std::string& firstKey, const std::string& secondKey) {
    buildLevels(firstKey, nullptr, [&](const PropertyMap& son, size_t j) {
        return secondKey.empty() ? static_cast<int>(j) : number(son, secondKey);
    });
}

// With a prefix length of 5, "level2" is cut to "2" and gets key 2. It needs items parsed with
// `keepTagNames`; otherwise the tag is empty and every key is 0. The cut changes the stored tag,
// so run it once per parse: a second run would cut "2" to "" and give key 0.
void BaseXMLReader::initMapWithLevl(const std::string& firstKey, int prefixLength) {
    const size_t cut = prefixLength > 0 ? static_cast<size_t>(prefixLength) : 0;
    buildLevels(firstKey, nullptr, [&](PropertyMap& son, size_t) {
        std::string& tag = son["ID"];
        tag = cut < tag.size() ? tag.substr(cut) : std::string();
        return std::atoi(tag.c_str());
    });
}

void BaseXMLReader::initMapLevel(const std::string& firstKey, int id, const std::string& secondKey) {
    buildLevels(firstKey, &id, [&](const PropertyMap& son, size_t j) {
        return secondKey.empty() ? static_cast<int>(j) : number(son, secondKey);
    });
}

// Packs two attribute values into one key: 2 and 3 give 2 * 65536 + 3 = 131075. Lookups must pass
// the key packed the same way.
void BaseXMLReader::initMapLevel(const std::string& firstKey, int id, const std::string& secondKey,
                                 const std::string& thirdKey) {
    buildLevels(firstKey, &id, [&](const PropertyMap& son, size_t j) {
        if (secondKey.empty()) {
            return static_cast<int>(j);
        }
        // Two 16-bit halves; the sum wraps instead of overflowing.
        const auto high = static_cast<uint32_t>(static_cast<int16_t>(number(son, secondKey)));
        // A negative low half borrows from the high one: 1 and -1 give 65536 - 1 = 65535. Values
        // outside the 16-bit range are narrowed first, so 40000 counts as -25536.
        const auto low = static_cast<uint32_t>(static_cast<int16_t>(number(son, thirdKey)));
        return static_cast<int>(high * 65536u + low);
    });
}

const PropertyMap& BaseXMLReader::FindPropertyMap(int id) {
    auto it = _first.find(id);
    if (it == _first.end()) {
        XML_NOT_FOUND();
        return nullMap();
    }
    return *it->second;
}

// Uses find at both levels, because operator[] would add empty entries for unknown ids.
const PropertyMap& BaseXMLReader::FindPropertyMap(int id, int subKey) {
    auto item = _second.find(id);
    if (item != _second.end()) {
        auto sub = item->second.find(subKey);
        if (sub != item->second.end()) {
            return *sub->second;
        }
    }
    XML_NOT_FOUND();
    return nullMap();
}

const PropertyMap& BaseXMLReader::FindPropertyMapBySecond(int subKey) {
    for (const auto& [id, level] : _second) {
        auto sub = level.find(subKey);
        if (sub != level.end()) {
            return *sub->second;
        }
    }
    XML_NOT_FOUND();
    return nullMap();
}

const PropertyMap& BaseXMLReader::FindFirstPropertyMapBySecond(int subKey) {
    for (const auto& [id, level] : _second) {
        if (level.count(subKey) != 0) {
            // buildLevels enters an id in both maps, so this normally succeeds; if not, the search
            // goes on with the next id.
            auto item = _first.find(id);
            if (item != _first.end()) {
                return *item->second;
            }
        }
    }
    XML_NOT_FOUND();
    return nullMap();
}

// Unlike the property lookups, an unknown id is not logged here.
const BaseXMLReader::SecondLevel& BaseXMLReader::GetAllSecondProperty(int id) {
    auto it = _second.find(id);
    return it == _second.end() ? nullFirstProperty() : it->second;
}

// A missing item, a missing attribute and an empty attribute all come back as "", so the caller
// cannot tell them apart.
std::string BaseXMLReader::FindAttribute(int id, const char* name) {
    return GetProps(FindPropertyMap(id), name, "");
}

std::string BaseXMLReader::FindAttribute(int id, int subKey, const char* name) {
    return GetProps(FindPropertyMap(id, subKey), name, "");
}

std::string BaseXMLReader::FindAttributeBySecond(int subKey, const char* name) {
    return GetProps(FindPropertyMapBySecond(subKey), name, "");
}

std::string BaseXMLReader::FindFirstAttributeBySecond(int subKey, const char* name) {
    const PropertyMap& item = FindFirstPropertyMapBySecond(subKey);
    return !item.empty() && HasProps(item, name) ? item.at(name) : std::string();
}

// The null test comes first because building a string key from a null pointer is undefined.
bool BaseXMLReader::HasProps(const PropertyMap& map, const char* name) {
    if (name == nullptr) {
        return false;
    }
    auto it = map.find(name);
    return it != map.end() && !it->second.empty();
}

// An attribute that is present but empty also yields the default: bonus="" with default "0" gives
// "0".
std::string BaseXMLReader::GetProps(const PropertyMap& map, const char* name, const char* defaultValue) {
    return HasProps(map, name) ? map.at(name) : std::string(defaultValue != nullptr ? defaultValue : "");
}

// Counts distinct keys: two sub-items of one item with the same key count once.
int BaseXMLReader::GetChildCount(int id) const {
    auto it = _second.find(id);
    return it == _second.end() ? 0 : static_cast<int>(it->second.size());
}
