/*
 * Builds talk scripts in the format TalkDB walks. Callers nest Node objects whose choice keys come
 * from key or rawKey, scriptOf writes them as JSON under the first line, and parse turns that text
 * into a tree. Plain text passes through safeText, which swaps the format's separators for
 * full-width look-alikes; the raw variants keep them.
 */
#include "src/dialogue/TalkScript.h"

#include "engine/base/Log.h"
#include "engine/data/JsonNode.h"
#include "engine/data/JsonWriter.h"

namespace {
const char* const kTag = "TalkScript";
} // namespace

// A member without a node is written as null, which ends the talk; an empty Node gives {} instead.
void TalkScript::writeNode(engine::JsonWriter& writer, const Node& node) {
    writer.beginObject();
    for (const Node::Member& member : node._members) {
        writer.key(member.name);
        if (member.under)
            writeNode(writer, *member.under);
        else
            writer.null();
    }
    writer.endObject();
}

std::string TalkScript::scriptOf(const std::string& firstLine, const Node& members) {
    engine::JsonWriter writer;
    writer.beginObject().key(firstLine);
    writeNode(writer, members);
    writer.endObject();
    return writer.text();
}

TalkScript::Node& TalkScript::Node::choice(std::string key) {
    _members.push_back({std::move(key), nullptr});
    return *this;
}

// Copies of a Node share this subtree; it is const, so adding to one copy cannot change it for
// another.
TalkScript::Node& TalkScript::Node::choice(std::string key, Node under) {
    _members.push_back({std::move(key), std::make_shared<const Node>(std::move(under))});
    return *this;
}

TalkScript::Node& TalkScript::Node::line(const std::string& text, Node under) {
    return rawLine(safeText(text), std::move(under));
}

TalkScript::Node& TalkScript::Node::rawLine(std::string text, Node under) {
    return choice(std::move(text), std::move(under));
}

// Operation 2, label Go, token c with -500 and next line Hello give "#2@Go~c-500#Hello". A
// negative operation leaves out the code, which reads back as -1.
std::string TalkScript::key(int operation, const std::string& label, const std::vector<Token>& tokens,
                            const std::string& next) {
    std::string key = "#";
    if (operation >= 0)
        key += std::to_string(operation) + "@";
    key += safeText(label);
    for (const Token& token : tokens) {
        key += '~';
        key += token.letter;
        key += std::to_string(token.value);
    }
    key += "#";
    key += safeText(next);
    return key;
}

std::string TalkScript::rawKey(int operation, const std::string& text) {
    return "#" + std::to_string(operation) + "@" + text + "#";
}

// Working byte by byte is enough for UTF-8, since the separators are ASCII and no multi-byte
// character contains such bytes.
std::string TalkScript::safeText(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '#':
            safe += "\xEF\xBC\x83"; // U+FF03
            break;
        case '~':
            safe += "\xEF\xBD\x9E"; // U+FF5E
            break;
        case '@':
            safe += "\xEF\xBC\xA0"; // U+FF20
            break;
        default:
            safe += c;
        }
    }
    return safe;
}

// Drops the outer quotes, so the result fits inside a string of a script still to be parsed.
std::string TalkScript::escapedText(const std::string& text) {
    const std::string quoted = engine::JsonWriter::quote(safeText(text));
    return quoted.substr(1, quoted.size() - 2);
}

std::string TalkScript::text(const std::string& firstLine, const Node& members) {
    return scriptOf(safeText(firstLine), members);
}

std::string TalkScript::rawText(const std::string& firstLine, const Node& members) {
    return scriptOf(firstLine, members);
}

std::unique_ptr<engine::JsonNode> TalkScript::parseText(const std::string& script, bool logIt) {
    if (logIt)
        ENGINE_LOGD(kTag, "%s", script.c_str());
    return engine::JsonNode::parse(script);
}

std::unique_ptr<engine::JsonNode> TalkScript::parse(const std::string& firstLine, const Node& members, bool logIt) {
    return parseText(text(firstLine, members), logIt);
}
