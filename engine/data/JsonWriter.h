#pragma once
// A compact JSON writer: members come out in the order written, without spaces, with strings
// escaped (quote, backslash, control characters); UTF-8 text passes through unchanged.
//
//     engine::JsonWriter w;
//     w.beginObject().key("uid").value("42").key("nickname").value(name).endObject();
//     send(w.text());                            // {"uid":"42","nickname":"..."}
//
// Misuse (a value in an object without a key, an unbalanced end) is a non-fatal assertion; the
// writer carries on and its text may then not parse.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonWriter {
public:
    JsonWriter& beginObject() { return open(true); }
    JsonWriter& endObject() { return close(true); }
    JsonWriter& beginArray() { return open(false); }
    JsonWriter& endArray() { return close(false); }
    // The name of the next member of the open object.
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(std::int64_t number);
    // Shortest text that reads back to the same double; NaN and infinities are written as null.
    JsonWriter& value(double number);
    JsonWriter& value(bool flag);
    JsonWriter& null();

    // The text written so far.
    const std::string& text() const { return out_; }
    // Whether every object and array opened has been closed.
    bool complete() const { return stack_.empty() && !out_.empty(); }

    // `text` as a quoted, escaped JSON string literal.
    static std::string quote(std::string_view text);

private:
    struct Level {
        bool object;
        bool hasItems = false;
        bool keyPending = false;
    };
    JsonWriter& open(bool object);
    JsonWriter& close(bool object);
    void beforeValue();
    void appendQuoted(std::string_view text);

    std::string out_;
    std::vector<Level> stack_;
};

} // namespace engine
