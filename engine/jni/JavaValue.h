#pragma once
// A value crossing the Java boundary as the Java side sees it: nothing (void), null, a boolean,
// an int, a string's text or an object id. Handlers of the registry take and return these.

#include <cstdint>
#include <string>

namespace engine {

// Identifies one Java object of the registry; 0 is no object.
using JavaObjectId = uint64_t;

class JavaValue {
public:
    enum class Kind { Void, Null, Bool, Int, String, Object };

    JavaValue() = default;
    JavaValue(bool value) : kind_(Kind::Bool), int_(value ? 1 : 0) {}
    JavaValue(int32_t value) : kind_(Kind::Int), int_(value) {}
    JavaValue(const char* text);
    JavaValue(std::string text) : kind_(Kind::String), text_(std::move(text)) {}

    static JavaValue null() { return JavaValue(Kind::Null); }
    static JavaValue object(JavaObjectId id);

    Kind kind() const { return kind_; }
    bool isVoid() const { return kind_ == Kind::Void; }
    bool isNull() const { return kind_ == Kind::Null; }

    // The payload; a kind that does not match reads as false, 0, "" or no object.
    bool asBool() const { return kind_ == Kind::Bool && int_ != 0; }
    int32_t asInt() const { return kind_ == Kind::Int || kind_ == Kind::Bool ? int_ : 0; }
    const std::string& asString() const;
    JavaObjectId asObject() const { return kind_ == Kind::Object ? object_ : 0; }

    // Test-friendly text: "void", "null", "true", "17", "\"text\"", "object#3".
    std::string describe() const;

    bool operator==(const JavaValue& other) const;
    bool operator!=(const JavaValue& other) const { return !(*this == other); }

private:
    explicit JavaValue(Kind kind) : kind_(kind) {}

    Kind kind_ = Kind::Void;
    int32_t int_ = 0;
    std::string text_;
    JavaObjectId object_ = 0;
};

} // namespace engine
