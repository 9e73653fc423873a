/*
 * Turns a PlistValue tree into XML text by walking it depth first and streaming each element into
 * one tinyxml2 printer, with no document tree in between. The text is finished in memory before
 * the disk is touched, and the file step then hands it over in one call.
 */
#include "engine/data/PlistWriter.h"

#include <charconv>

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"

namespace engine {

namespace {

const char* kTag = "plist";

// The compact flags keep the printer from adding line breaks or indentation around the element.
void writeText(tinyxml2::XMLPrinter& p, const char* element, const std::string& text) {
    p.OpenElement(element, true);
    p.PushText(text.c_str());
    p.CloseElement(true);
}

// Recurses once per level of nesting, so stack use grows with the tree's depth.
void writeValue(tinyxml2::XMLPrinter& p, const PlistValue& v) {
    switch (v.type()) {
    case PlistValue::Type::Dict:
        p.OpenElement("dict");
        for (const auto& e : v.entries()) {
            writeText(p, "key", e.key);
            writeValue(p, e.value);
        }
        p.CloseElement();
        break;
    case PlistValue::Type::Array:
        p.OpenElement("array");
        for (const auto& e : v.elements())
            writeValue(p, e);
        p.CloseElement();
        break;
    case PlistValue::Type::String:
        writeText(p, "string", v.stringValue());
        break;
    case PlistValue::Type::Integer:
        writeText(p, "integer", std::to_string(v.intValue()));
        break;
    case PlistValue::Type::Real: {
        char buf[32];
        // Gives the shortest digits that read back as the same double, whatever the locale: 0.1
        // becomes "0.1". At most 24 characters are needed, so the buffer suffices.
        auto res = std::to_chars(buf, buf + sizeof buf, v.realValue());
        writeText(p, "real", std::string(buf, res.ptr));
        break;
    }
    case PlistValue::Type::Boolean:
        p.OpenElement(v.boolValue() ? "true" : "false", true);
        p.CloseElement(true);
        break;
    case PlistValue::Type::Unreadable: // as it was read
        writeText(p, v.unreadableElementName(), v.unreadableText());
        break;
    }
}

} // namespace

std::string PlistWriter::write(const PlistValue& value) {
    tinyxml2::XMLPrinter p;
    p.PushHeader(false, true);
    p.OpenElement("plist");
    p.PushAttribute("version", "1.0");
    writeValue(p, value);
    p.CloseElement();
    // CStrSize counts the terminating null, which must stay out of the text.
    return std::string(p.CStr(), static_cast<size_t>(p.CStrSize() - 1));
}

bool PlistWriter::writeFile(const std::string& fullPath, const PlistValue& value) {
    const std::string text = write(value);
    std::string error;
    if (!FileUtils::replaceFile(fullPath, text.data(), text.size(), &error)) {
        ENGINE_LOGE(kTag, "cannot write plist file %s: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace engine
