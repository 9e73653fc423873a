#pragma once
// Reader of XML data files: the root's child elements are the items (their attributes the properties),
// each item's child elements its sub-items. Index builders then key items by an id attribute (or position)
// and sub-items by a second key. Lookups that find nothing return empty results and log "Not Found".
// Engine thread only.
//
//     <gifts>
//       <gift id="1" name="Rose"> <level1 bonus="5"/> <level2 bonus="9"/> </gift>
//     </gifts>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

using PropertyMap = std::map<std::string, std::string>;

// One item: its attributes and, in document order, its sub-items' attributes.
struct XMLData {
    PropertyMap properties;
    std::vector<PropertyMap> sons;
};

class BaseXMLReader {
public:
    using FirstIndex = std::map<int, const PropertyMap*>;  // item id -> the item's properties
    using SecondLevel = std::map<int, const PropertyMap*>; // sub-item key -> the sub-item's attributes
    using SecondIndex = std::map<int, SecondLevel>;

    BaseXMLReader();
    virtual ~BaseXMLReader();
    BaseXMLReader(const BaseXMLReader&) = delete;
    BaseXMLReader& operator=(const BaseXMLReader&) = delete;

    // Parses the file and builds one item per child of the root; with `keepTagNames` each sub-item also
    // holds its element name under "ID".
    virtual void initXmlParse(const char* path, bool keepTagNames);
    // Resolves, reads and parses the file and keeps its root element; false (logged) on failure.
    bool parsePath(const char* path);
    // Adds the element's attributes to `map` (a name already there keeps its value).
    static void traversalAttribute(const tinyxml2::XMLElement* element, PropertyMap& map);
    static void traversalSons(const tinyxml2::XMLElement* element, std::vector<PropertyMap>& sons, bool keepTagNames);

    // --- Index builders (item id: the value of `firstKey`, or the position when it is "") ---
    void initMap(const std::string& firstKey);
    // Sub-item key: the value of `secondKey`, or the position when it is "".
    void initMapWithLevl(const std::string& firstKey, const std::string& secondKey);
    // Sub-item key: the element name ("ID") after its first `prefixLength` characters; "ID" is cut to that.
    void initMapWithLevl(const std::string& firstKey, int prefixLength);
    // Like the two-key builder, for the first item whose id is `itemId` only.
    void initMapLevel(const std::string& firstKey, int itemId, const std::string& secondKey);
    // Sub-item key: int16(secondKey value) * 65536 + int16(thirdKey value); the position when secondKey is "".
    void initMapLevel(const std::string& firstKey, int itemId, const std::string& secondKey,
                      const std::string& thirdKey);

    // --- Lookups ---
    const PropertyMap& FindPropertyMap(int id);
    const PropertyMap& FindPropertyMap(int id, int subKey);
    // The first sub-item with that key in any item (items in ascending id order).
    const PropertyMap& FindPropertyMapBySecond(int subKey);
    // The properties of the first item that has a sub-item with that key.
    const PropertyMap& FindFirstPropertyMapBySecond(int subKey);
    const FirstIndex& GetAllFirstProperty() const { return _first; }
    const SecondIndex& GetAllSecondProperty() const { return _second; }
    const SecondLevel& GetAllSecondProperty(int id);
    std::string FindAttribute(int id, const char* name);
    std::string FindAttribute(int id, int subKey, const char* name);
    std::string FindAttributeBySecond(int subKey, const char* name);
    std::string FindFirstAttributeBySecond(int subKey, const char* name);
    // Whether the map holds `name` with a non-empty value.
    static bool HasProps(const PropertyMap& map, const char* name);
    static std::string GetProps(const PropertyMap& map, const char* name, const char* defaultValue);
    // Number of items.
    int GetChildCount() const { return static_cast<int>(_items.size()); }
    // Number of indexed sub-items of item `id`.
    int GetChildCount(int id) const;

protected:
    // Builds both indexes with `keyOf(son, position)` for the sub-items; only item `onlyId` when given.
    template <class KeyOf> void buildLevels(const std::string& firstKey, const int* onlyId, KeyOf keyOf);
    int itemId(const XMLData& item, size_t position, const std::string& firstKey) const;

    std::unique_ptr<tinyxml2::XMLDocument> _document;
    const tinyxml2::XMLElement* _root = nullptr;
    std::vector<std::unique_ptr<XMLData>> _items;
    FirstIndex _first;
    SecondIndex _second;
};
