#pragma once

// The protocol schema written out as plain data: every message of the five schema files with its fields, and the
// command ids. The descriptor test compares the generated classes against these tables.

#include <vector>

namespace schema_pins {

struct FieldPin {
    int number;
    const char* label; // "optional", "required" or "repeated"
    const char* type;  // scalar type name or message name
    const char* name;
};

struct MessagePin {
    const char* file;
    const char* message;
    std::vector<FieldPin> fields;
};

struct EnumValuePin {
    const char* name;
    int number;
};

const std::vector<MessagePin>& messagePins();
const std::vector<EnumValuePin>& webCommandPins();

} // namespace schema_pins
