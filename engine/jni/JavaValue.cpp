/*
 * Builds, prints and compares the tagged values that cross the Java boundary; the kind decides
 * which payload field counts.
 */
#include "engine/jni/JavaValue.h"

namespace engine {

JavaValue::JavaValue(const char* text) {
    if (text) {
        kind_ = Kind::String;
        text_ = text;
    } else {
        kind_ = Kind::Null;
    }
}

JavaValue JavaValue::object(JavaObjectId id) {
    // Id 0 means no object, so it becomes Null and Object values made here have a nonzero id.
    if (id == 0)
        return null();
    JavaValue value(Kind::Object);
    value.object_ = id;
    return value;
}

const std::string& JavaValue::asString() const {
    // A static string gives the returned reference something lasting to point at when there is no
    // text.
    static const std::string empty;
    return kind_ == Kind::String ? text_ : empty;
}

std::string JavaValue::describe() const {
    switch (kind_) {
    case Kind::Void:
        return "void";
    case Kind::Null:
        return "null";
    case Kind::Bool:
        return int_ ? "true" : "false";
    case Kind::Int:
        return std::to_string(int_);
    case Kind::String:
        return "\"" + text_ + "\"";
    case Kind::Object:
        return "object#" + std::to_string(object_);
    }
    return "void";
}

bool JavaValue::operator==(const JavaValue& other) const {
    // Bool true and Int 1 both store 1 in int_, yet differ here by kind.
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::Bool:
    case Kind::Int:
        return int_ == other.int_;
    case Kind::String:
        return text_ == other.text_;
    case Kind::Object:
        return object_ == other.object_;
    default:
        return true;
    }
}

} // namespace engine
