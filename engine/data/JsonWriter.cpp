/*
 * Appends JSON straight to one output string, with a stack of open levels deciding where commas
 * go. Values and opening brackets first pass through beforeValue, which checks the position and
 * marks the enclosing level as non-empty. Inside an object, key writes the comma and colon, and
 * the following value clears the pending key.
 */
#include "engine/data/JsonWriter.h"

#include <charconv>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {
const char* kTag = "json";
}

void JsonWriter::beforeValue() {
    if (stack_.empty()) {
        softAssert(out_.empty(), kTag, "second top-level JSON value written");
        return;
    }
    Level& top = stack_.back();
    if (top.object) {
        // A pending key has already written its comma, so one is added here only when the key is
        // missing.
        if (!softAssert(top.keyPending, kTag, "JSON object value written without a key") && top.hasItems)
            out_ += ',';
        top.keyPending = false;
    } else if (top.hasItems) {
        out_ += ',';
    }
    top.hasItems = true;
}

JsonWriter& JsonWriter::open(bool object) {
    // Must precede the push, so that the comma and hasItems go to the parent level, not the new
    // one.
    beforeValue();
    out_ += object ? '{' : '[';
    stack_.push_back(Level{object});
    return *this;
}

JsonWriter& JsonWriter::close(bool object) {
    // On a mismatch the level stays open, yet the bracket is still written.
    if (softAssert(!stack_.empty() && stack_.back().object == object, kTag, "%s without an open %s",
                   object ? "endObject" : "endArray", object ? "object" : "array")) {
        softAssert(!stack_.back().keyPending, kTag, "JSON object closed after a key without a value");
        stack_.pop_back();
    }
    out_ += object ? '}' : ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    if (softAssert(!stack_.empty() && stack_.back().object && !stack_.back().keyPending, kTag,
                   "JSON key written outside an object or twice")) {
        Level& top = stack_.back();
        // hasItems is set by the value, not here: for {"a":1,"b":2} the first key sees false, the
        // second true.
        if (top.hasItems)
            out_ += ',';
        top.keyPending = true;
    }
    appendQuoted(name);
    out_ += ':';
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    beforeValue();
    appendQuoted(text);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    beforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    beforeValue();
    if (!std::isfinite(number)) {
        out_ += "null";
        return *this;
    }
    // The shortest form of a double needs at most 24 characters; to_chars adds no terminator,
    // hence the append up to res.ptr.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, number);
    out_.append(buf, res.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    beforeValue();
    out_ += "null";
    return *this;
}

std::string JsonWriter::quote(std::string_view text) {
    JsonWriter w;
    w.appendQuoted(text);
    return w.out_;
}

void JsonWriter::appendQuoted(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out_ += '"';
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes would be negative and pass the control-character test
        // below.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out_ += "\\\"";
            break;
        case '\\':
            out_ += "\\\\";
            break;
        case '\b':
            out_ += "\\b";
            break;
        case '\f':
            out_ += "\\f";
            break;
        case '\n':
            out_ += "\\n";
            break;
        case '\r':
            out_ += "\\r";
            break;
        case '\t':
            out_ += "\\t";
            break;
        default:
            if (c < 0x20) {
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
            } else {
                out_ += ch; // ASCII and UTF-8 bytes as they are
            }
        }
    }
    out_ += '"';
}

} // namespace engine
