/*
 * Stores typed elements in an ordered map from field number to element list, and reads them back
 * without failing on absent or differently typed ones. The set and add methods build an Element
 * and hand it to put, which alone inserts it; the getters fetch through element, which checks the
 * bounds, and then test the type. All number types share one 64-bit member, so narrowing happens
 * on reading.
 */
#include "platform/voice/VoiceRecord.h"

namespace platform {

// A field enters the map together with an element, and a replacement clears and then pushes, so no
// field is left with an empty list. The element arrives by value, so text read from the same field
// survives the clear.
VoiceRecord& VoiceRecord::put(int field, Element element, bool append) {
    std::vector<Element>& elements = fields_[field];
    if (!append)
        elements.clear();
    elements.push_back(std::move(element));
    return *this;
}

VoiceRecord::Element VoiceRecord::Element::ofNumber(VoiceFieldType type, int64_t number) {
    Element e;
    e.type = type;
    e.number = number;
    return e;
}

VoiceRecord::Element VoiceRecord::Element::ofText(std::string text) {
    Element e;
    e.type = VoiceFieldType::String;
    e.text = std::move(text);
    return e;
}

VoiceRecord::Element VoiceRecord::Element::ofObject(VoiceRecord sub) {
    Element e;
    e.type = VoiceFieldType::Object;
    // Moves the sub-record into shared constant storage, which copies of the outer record then
    // share. Setting a record as a field of itself stores its state before the call, not a cycle.
    e.object = std::make_shared<const VoiceRecord>(std::move(sub));
    return e;
}

VoiceRecord& VoiceRecord::setString(int field, std::string text) {
    return put(field, Element::ofText(std::move(text)), false);
}

VoiceRecord& VoiceRecord::setInteger(int field, int32_t value) {
    return put(field, Element::ofNumber(VoiceFieldType::Integer, value), false);
}

VoiceRecord& VoiceRecord::setUint8(int field, uint8_t value) {
    return put(field, Element::ofNumber(VoiceFieldType::Uint8, value), false);
}

VoiceRecord& VoiceRecord::setUint32(int field, uint32_t value) {
    return put(field, Element::ofNumber(VoiceFieldType::Uint32, value), false);
}

VoiceRecord& VoiceRecord::setObject(int field, VoiceRecord sub) {
    return put(field, Element::ofObject(std::move(sub)), false);
}

VoiceRecord& VoiceRecord::addString(int field, std::string text) {
    return put(field, Element::ofText(std::move(text)), true);
}

VoiceRecord& VoiceRecord::addInteger(int field, int32_t value) {
    return put(field, Element::ofNumber(VoiceFieldType::Integer, value), true);
}

VoiceRecord& VoiceRecord::addObject(int field, VoiceRecord sub) {
    return put(field, Element::ofObject(std::move(sub)), true);
}

const VoiceRecord::Element* VoiceRecord::element(int field, int i) const {
    auto it = fields_.find(field);
    // A negative index is ruled out before the cast, which would turn it into a huge one. The
    // returned pointer goes into the vector, so a later set or add on that field can invalidate
    // it.
    if (it == fields_.end() || i < 0 || static_cast<size_t>(i) >= it->second.size())
        return nullptr;
    return &it->second[static_cast<size_t>(i)];
}

bool VoiceRecord::has(int field, int i) const {
    return element(field, i) != nullptr;
}

size_t VoiceRecord::count(int field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? 0 : it->second.size();
}

bool VoiceRecord::typeOf(int field, int i, VoiceFieldType& type) const {
    const Element* e = element(field, i);
    if (e)
        type = e->type;
    return e != nullptr;
}

const std::string& VoiceRecord::getString(int field, int i) const {
    // Static, so the returned reference stays valid when the element is absent or not a string.
    static const std::string empty;
    const Element* e = element(field, i);
    return e && e->type == VoiceFieldType::String ? e->text : empty;
}

namespace {

bool isNumber(VoiceFieldType type) {
    return type == VoiceFieldType::Integer || type == VoiceFieldType::Uint8 || type == VoiceFieldType::Uint32;
}

} // namespace

int32_t VoiceRecord::getInteger(int field, int i) const {
    const Element* e = element(field, i);
    return e && isNumber(e->type) ? static_cast<int32_t>(e->number) : 0;
}

// Keeps the low 8 bits: a stored 300 reads as 44 (300 - 256).
uint8_t VoiceRecord::getUint8(int field, int i) const {
    const Element* e = element(field, i);
    return e && isNumber(e->type) ? static_cast<uint8_t>(e->number) : 0;
}

// Wraps negative numbers: a stored -1 reads as 4294967295.
uint32_t VoiceRecord::getUint32(int field, int i) const {
    const Element* e = element(field, i);
    return e && isNumber(e->type) ? static_cast<uint32_t>(e->number) : 0;
}

const VoiceRecord* VoiceRecord::getObject(int field, int i) const {
    const Element* e = element(field, i);
    return e && e->type == VoiceFieldType::Object ? e->object.get() : nullptr;
}

std::vector<int> VoiceRecord::fields() const {
    std::vector<int> out;
    for (const auto& entry : fields_)
        out.push_back(entry.first);
    return out;
}

// Fields come in ascending order, and the number is repeated for each element: strings "a" and "b"
// in field 1 and a uint8 5 in field 2 give {1: "a", 1: "b", 2: u8 5}.
std::string VoiceRecord::describe() const {
    std::string out = "{";
    bool first = true;
    for (const auto& entry : fields_) {
        for (const Element& e : entry.second) {
            if (!first)
                out += ", ";
            first = false;
            out += std::to_string(entry.first) + ": ";
            switch (e.type) {
            case VoiceFieldType::String:
                out += "\"" + e.text + "\"";
                break;
            case VoiceFieldType::Integer:
                out += std::to_string(e.number);
                break;
            case VoiceFieldType::Uint8:
                out += "u8 " + std::to_string(e.number);
                break;
            case VoiceFieldType::Uint32:
                out += "u32 " + std::to_string(e.number);
                break;
            case VoiceFieldType::Object:
                out += e.object ? e.object->describe() : "{}";
                break;
            }
        }
    }
    return out + "}";
}

bool VoiceRecord::operator==(const VoiceRecord& other) const {
    // With equal sizes, finding each field of this record in the other proves that both have the
    // same fields.
    if (fields_.size() != other.fields_.size())
        return false;
    for (const auto& entry : fields_) {
        auto it = other.fields_.find(entry.first);
        if (it == other.fields_.end() || it->second.size() != entry.second.size())
            return false;
        for (size_t i = 0; i < entry.second.size(); ++i) {
            const Element& a = entry.second[i];
            const Element& b = it->second[i];
            // The type counts: an Integer 7 and a Uint32 7 differ, although both read as 7.
            // Members a type does not use keep their defaults and so compare equal.
            if (a.type != b.type || a.number != b.number || a.text != b.text)
                return false;
            // Compares contents, so sub-records built separately can be equal. The pointers are
            // set, because ofObject alone makes Object elements.
            if (a.type == VoiceFieldType::Object && !(*a.object == *b.object))
                return false;
        }
    }
    return true;
}

} // namespace platform
