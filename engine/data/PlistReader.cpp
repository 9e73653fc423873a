#include "engine/data/PlistReader.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include <tinyxml2.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char* kTag = "plist";

std::string_view trimmed(const char* text) {
    std::string_view s = text ? text : "";
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool fail(const tinyxml2::XMLElement* el, std::string& error, const std::string& what) {
    error = "line " + std::to_string(el->GetLineNum()) + ": " + what;
    return false;
}

// The number of child elements of `el`.
size_t childElements(const tinyxml2::XMLElement* el) {
    size_t count = 0;
    for (const auto* c = el->FirstChildElement(); c; c = c->NextSiblingElement())
        ++count;
    return count;
}

// Converts one value element; on failure fills `error` and returns false. Values are read in place, into the
// slot of their dictionary or array, without a copy.
bool readValue(const tinyxml2::XMLElement* el, PlistValue& out, std::string& error) {
    const char* tag = el->Name();
    if (std::strcmp(tag, "dict") == 0) {
        out = PlistValue::dict();
        out.reserve(childElements(el) / 2);
        for (const auto* k = el->FirstChildElement(); k; k = k->NextSiblingElement()) {
            if (std::strcmp(k->Name(), "key") != 0) {
                return fail(k, error, std::string("expected <key> in <dict>, found <") + k->Name() + ">");
            }
            const auto* v = k->NextSiblingElement();
            std::string key = k->GetText() ? k->GetText() : "";
            if (!v) {
                return fail(k, error, "key \"" + key + "\" has no value");
            }
            if (!readValue(v, out.set(std::move(key), PlistValue()), error))
                return false;
            k = v;
        }
        return true;
    }
    if (std::strcmp(tag, "array") == 0) {
        out = PlistValue::array();
        out.reserve(childElements(el));
        for (const auto* v = el->FirstChildElement(); v; v = v->NextSiblingElement()) {
            if (!readValue(v, out.push(PlistValue()), error))
                return false;
        }
        return true;
    }
    if (std::strcmp(tag, "string") == 0) {
        out = PlistValue::string(el->GetText() ? el->GetText() : "");
        return true;
    }
    if (std::strcmp(tag, "integer") == 0 || std::strcmp(tag, "real") == 0) {
        const bool integer = tag[0] == 'i';
        const std::string_view written = trimmed(el->GetText());
        std::string_view s = written;
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        std::int64_t n = 0;
        double d = 0;
        auto res = integer ? std::from_chars(s.data(), s.data() + s.size(), n)
                           : std::from_chars(s.data(), s.data() + s.size(), d);
        if (s.empty() || res.ptr != s.data() + s.size() ||
            (res.ec != std::errc() && res.ec != std::errc::result_out_of_range)) {
            return fail(el, error, std::string("bad <") + tag + "> \"" + std::string(written) + "\"");
        }
        if (res.ec == std::errc::result_out_of_range)
            out = PlistValue::unreadable(integer ? PlistValue::Element::Integer : PlistValue::Element::Real,
                                         std::string(written));
        else
            out = integer ? PlistValue::integer(n) : PlistValue::real(d);
        return true;
    }
    if (std::strcmp(tag, "data") == 0 || std::strcmp(tag, "date") == 0) {
        // Standard elements no reader of ours uses: kept, not decoded.
        out = PlistValue::unreadable(tag[3] == 'a' ? PlistValue::Element::Data : PlistValue::Element::Date,
                                     el->GetText() ? el->GetText() : "");
        return true;
    }
    if (std::strcmp(tag, "true") == 0 || std::strcmp(tag, "false") == 0) {
        out = PlistValue::boolean(tag[0] == 't');
        return true;
    }
    return fail(el, error, std::string("unsupported element <") + tag + ">");
}

std::unique_ptr<PlistValue> parseFrom(std::string_view xml, const char* source) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        ENGINE_LOGE(kTag, "cannot parse plist %s (%zu bytes): %s", source, xml.size(), doc.ErrorStr());
        return nullptr;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root && std::strcmp(root->Name(), "plist") == 0)
        root = root->FirstChildElement();
    if (!root) {
        ENGINE_LOGE(kTag, "plist %s holds no value", source);
        return nullptr;
    }
    auto value = std::make_unique<PlistValue>();
    std::string error;
    if (!readValue(root, *value, error)) {
        ENGINE_LOGE(kTag, "bad plist %s: %s", source, error.c_str());
        return nullptr;
    }
    return value;
}

} // namespace

std::unique_ptr<PlistValue> PlistReader::parse(std::string_view xml) {
    return parseFrom(xml, "text");
}

std::unique_ptr<PlistValue> PlistReader::readFile(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        ENGINE_LOGE(kTag, "cannot open plist file %s", fullPath.c_str());
        return nullptr;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    return parseFrom(buf.str(), fullPath.c_str());
}

} // namespace engine
