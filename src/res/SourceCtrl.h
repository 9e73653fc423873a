#pragma once
// Registry of the JSON content files, by content type, with attribute lookups by item id and sub-item id.
//
// Each file is {"root": {"item": [ {"id": "7", attr: "text", ..., "item": [ {"id": "1", attr: "text"} ]} ]}}.
// Ids match as decimal text ("07" is not 7). Lookups walk the tree in document order and return copies,
// so a reload never leaves a caller with a freed text. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class JsonNode;
}

// Content types that have a file; the registry has room for 0 to 18.
enum XmlType : int {
    XmlPhoneTalk = 6,         // "xml/phoneTalk.json"
    XmlMenuTaskInfo = 7,      // "xml/menu_task_info.json"
    XmlDateTalk = 13,         // "xml/date_talk.json"
    XmlDateData = 14,         // "xml/date_data.json"
    XmlCoupleData = 15,       // "xml/couple_data.json"
    XmlNewbieGuide = 16,      // "xml/newbieGuide.json"
    XmlGuide = 17,            // "xml/guide.json"
    XmlTaskStartContent = 18, // "xml/task_start_content.json"
};

class SourceCtrl {
public:
    static const int kSlots = 19;

    // The registry, made and loaded (`initSource`) on first use.
    static SourceCtrl* getInstance();
    // Drops the registry and its trees; the next `getInstance` loads afresh.
    static void releaseInstance();

    SourceCtrl();
    ~SourceCtrl();
    SourceCtrl(const SourceCtrl&) = delete;
    SourceCtrl& operator=(const SourceCtrl&) = delete;

    // (Re)loads the eight files, each from its writable-path copy when there is one.
    void initSource();
    // Registers `path` for `type` (the first registration stays) and loads it into the type's slot.
    void loadJsonByType(int type, const std::string& path);
    // Whether the file first registered for `type` exists on disk (not whether it parsed).
    bool jsonIsExist(int type);
    // Whether `path` resolves to a file through the search paths.
    bool fileIsExist(const std::string& path);

    // Member `name` of the first item with that id; "" when absent.
    std::string FindAttribute(unsigned int type, int id, const std::string& name);
    // Member `name` of sub-item `subId` of an item with id `id` (a later item of the same id may answer).
    std::string FindAttribute(unsigned int type, int id, int subId, const std::string& name);
    // Number of items.
    int GetChildCount(unsigned int type);
    // Number of sub-items of the first item with that id; 0 when none.
    int GetChildCount(unsigned int type, int id);
    // Always "".
    std::string FindAttributeBySecond(unsigned int type, int subId, const std::string& name);
    std::string FindFirstAttributeBySecond(unsigned int type, int subId, const std::string& name);

private:
    // The "item" array of the type's tree; null when the type is out of range or the tree lacks it.
    const engine::JsonNode* items(unsigned int type) const;

    std::vector<std::unique_ptr<engine::JsonNode>> _documents;
    std::map<int, std::string> _paths;
};
