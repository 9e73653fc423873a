#pragma once
// A record of numbered, typed fields as the voice/IM library carries them. A field holds one or
// more elements (repeated fields); an element is a string, an int, a uint8, a uint32 or a record.
// Value type; sub-records are shared and never changed after they are added.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class VoiceFieldType { String, Integer, Uint8, Uint32, Object };

class VoiceRecord {
public:
    // ---- writing: set* replaces the field with one element, add* appends an element ----
    VoiceRecord& setString(int field, std::string text);
    VoiceRecord& setInteger(int field, int32_t value);
    VoiceRecord& setUint8(int field, uint8_t value);
    VoiceRecord& setUint32(int field, uint32_t value);
    VoiceRecord& setObject(int field, VoiceRecord sub);
    VoiceRecord& addString(int field, std::string text);
    VoiceRecord& addInteger(int field, int32_t value);
    VoiceRecord& addObject(int field, VoiceRecord sub);

    // ---- reading element i; absent reads as "", 0 or null. Numbers read across number types ----
    bool has(int field, int i = 0) const;
    size_t count(int field) const;
    // The type of element i; false when absent.
    bool typeOf(int field, int i, VoiceFieldType& type) const;
    const std::string& getString(int field, int i = 0) const;
    int32_t getInteger(int field, int i = 0) const;
    uint8_t getUint8(int field, int i = 0) const;
    uint32_t getUint32(int field, int i = 0) const;
    const VoiceRecord* getObject(int field, int i = 0) const;

    std::vector<int> fields() const;
    bool empty() const { return fields_.empty(); }
    void clear() { fields_.clear(); }

    // "{1: \"text\", 2: -20, 4: u8 1, 6: u32 7, 9: {…}}"
    std::string describe() const;
    bool operator==(const VoiceRecord& other) const;
    bool operator!=(const VoiceRecord& other) const { return !(*this == other); }

private:
    struct Element {
        VoiceFieldType type = VoiceFieldType::Integer;
        int64_t number = 0;
        std::string text;
        std::shared_ptr<const VoiceRecord> object;

        static Element ofNumber(VoiceFieldType type, int64_t number);
        static Element ofText(std::string text);
        static Element ofObject(VoiceRecord sub);
    };

    const Element* element(int field, int i) const;
    VoiceRecord& put(int field, Element element, bool append);

    std::map<int, std::vector<Element>> fields_;
};

} // namespace platform
