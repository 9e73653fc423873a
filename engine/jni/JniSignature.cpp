/*
 * Parses a JNI method signature from left to right into parameter types and a result type. One
 * type reader serves both parts and moves a shared position forward, and the text is accepted only
 * if that position stops exactly at its end.
 */
#include "engine/jni/JniSignature.h"

namespace engine {
namespace {

// Reads one type at `pos`; advances `pos`. `className` gets the path of an object type.
bool readType(const std::string& text, size_t& pos, bool allowVoid, JavaType& type, std::string& className) {
    if (pos >= text.size())
        return false;
    char c = text[pos++];
    switch (c) {
    case 'Z':
        type = JavaType::Boolean;
        return true;
    case 'I':
        type = JavaType::Int;
        return true;
    case 'J':
        type = JavaType::Long;
        return true;
    case 'V':
        type = JavaType::Void;
        // Void passes only as a result, so "(V)V" is rejected.
        return allowVoid;
    case 'L': {
        // In "(Ljava/lang/String;I)V" pos is 2 here and end is 18; the path is the 16 characters
        // between, and reading resumes at 19, the 'I'.
        size_t end = text.find(';', pos);
        if (end == std::string::npos || end == pos)
            return false;
        className = text.substr(pos, end - pos);
        pos = end + 1;
        type = className == "java/lang/String" ? JavaType::String : JavaType::Object;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool JniSignature::parse(const std::string& text, JniSignature& out) {
    if (text.empty() || text[0] != '(')
        return false;
    // Filled locally so that a failure halfway leaves `out` untouched.
    JniSignature sig;
    size_t pos = 1;
    while (pos < text.size() && text[pos] != ')') {
        JavaType type;
        std::string className;
        if (!readType(text, pos, false, type, className))
            return false;
        sig.params_.push_back(type);
    }
    if (pos >= text.size())
        return false;
    ++pos; // ')'
    std::string className;
    // Trailing text fails: "()VI" stops at position 3 of 4.
    if (!readType(text, pos, true, sig.result_, className) || pos != text.size())
        return false;
    if (sig.result_ == JavaType::Object)
        sig.resultClass_ = className;
    out = std::move(sig);
    return true;
}

} // namespace engine
