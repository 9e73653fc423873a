#include "engine/data/JsonNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <simdjson.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char* kTag = "json";
// Deeper documents are refused, so that walking them stays well inside any thread's stack.
constexpr int kMaxDepth = 512;
// Texts up to this size are parsed with the thread's kept parser, whose buffers grow to the largest text it
// has read (about four bytes of memory per text byte stay in use). A bigger text gets a parser of its own,
// which costs the fresh buffers (about 5 ms per MB).
constexpr size_t kKeptParserLimit = 4u << 20;

int truncateToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the well-formed UTF-8 sequence at `text[i]`; 0 when none starts there.
size_t sequenceAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const auto continues = [&](size_t k, unsigned low = 0x80, unsigned high = 0xBF) {
        return byte(k) >= low && byte(k) <= high;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continues(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const bool second = lead == 0xE0 ? continues(1, 0xA0) : lead == 0xED ? continues(1, 0x80, 0x9F) : continues(1);
        return second && continues(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const bool second = lead == 0xF0 ? continues(1, 0x90) : lead == 0xF4 ? continues(1, 0x80, 0x8F) : continues(1);
        return second && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

// The text with U+FFFD for every byte that starts no well-formed UTF-8 sequence. Readers before simdjson
// took such bytes as they were, and a name from the server may hold them (it then goes into a dialogue
// script through the JSON writer, which passes bytes through).
std::string withReplacementCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceAt(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

// simdjson refuses an integer (no fraction, no exponent) beyond the 64-bit range, which other readers take
// as a double: JavaScript writes 1e20 as 100000000000000000000. Such a text is read again with every
// integer of 19 digits or more written as a real ("...0.0"); the tree keeps numbers as doubles, so
// nothing else changes. Strings are copied as they are.
std::string longIntegersAsReals(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 64);
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        size_t end = i + 1;
        if (c == '"') {
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
        } else if (c == '-' || isDigit(c)) {
            // One whole number: sign, digits, fraction, exponent.
            while (end < text.size() && isDigit(text[end]))
                ++end;
            const size_t digits = end - i - (c == '-' ? 1 : 0);
            bool integer = true;
            if (end < text.size() && text[end] == '.') {
                integer = false;
                for (++end; end < text.size() && isDigit(text[end]);)
                    ++end;
            }
            if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
                integer = false;
                if (++end < text.size() && (text[end] == '+' || text[end] == '-'))
                    ++end;
                while (end < text.size() && isDigit(text[end]))
                    ++end;
            }
            out.append(text.substr(i, end - i));
            if (integer && digits >= 19)
                out += ".0";
            i = end;
            continue;
        }
        out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// The name of the root and of array elements: an empty text after its zero length, as the tree's texts lie.
constexpr char kNoNameBytes[sizeof(uint32_t) + 1] = {};
constexpr const char* kNoName = kNoNameBytes + sizeof(uint32_t);

} // namespace

// The storage of a tree: blocks of node slots, linked from the root. The first block also holds the
// texts: one copy of the parser's string buffer, in which every name and string keeps the offset it had
// there, so the whole buffer is copied once instead of text by text.
struct JsonNode::Block {
    Block* next;
    // Slots for JsonNode follow, then (first block only) the texts.

    static Block* make(size_t slots, size_t textBytes, Block* next) {
        void* memory = ::operator new(sizeof(Block) + slots * sizeof(JsonNode) + textBytes);
        return ::new (memory) Block{next};
    }
    JsonNode* slots() {
        static_assert(alignof(JsonNode) <= alignof(Block*) && sizeof(Block) % alignof(JsonNode) == 0);
        return reinterpret_cast<JsonNode*>(this + 1);
    }
};

// Builds the nodes from simdjson's tape, in one pass in document order. The tape (documented in simdjson's
// tape format) holds one 64-bit word per value: its type in the top byte; a container's element count in
// bits 32-55 (saturated) and the index after its end in the low 32 bits; a string's offset into the string
// buffer, where a 32-bit length and the bytes lie; a number's value in the next word. Keys are strings
// before each member's value.
struct JsonTreeBuilder {
    static constexpr uint64_t kPayload = (uint64_t(1) << 56) - 1;
    static constexpr uint32_t kSaturatedCount = 0xFFFFFF;

    JsonTreeBuilder(const simdjson::dom::document& document, JsonNode::Block*& blocks, size_t slots, const char* texts)
        : tape(document.tape.get()), strings(document.string_buf.get()), texts(texts), blocks(blocks),
          next(blocks->slots()), free(slots), nextBlockSize(slots) {}

    const uint64_t* tape;
    const uint8_t* strings; // the parser's string buffer
    const char* texts;      // the tree's copy of it
    // The last string read: simdjson fills its string buffer in document order, so the copy needs the buffer
    // up to this string's end.
    uint64_t lastText = 0;
    JsonNode::Block*& blocks;
    JsonNode* next;
    size_t free;
    size_t nextBlockSize;
    // Why the walk stopped short, if it did.
    enum class Fault { None, TooDeep, Unexpected } fault = Fault::None;

    // The bytes of the string at `word` on the tape, in the tree's copy (after its length, which is not read
    // here: the parser's buffer is read once, by the copy).
    const char* textAt(uint64_t word) {
        lastText = word;
        return texts + (word & kPayload) + sizeof(uint32_t);
    }

    // How much of the string buffer the strings read so far take.
    size_t textsEnd() const {
        if (lastText == 0)
            return 0;
        const size_t offset = lastText & kPayload;
        uint32_t size;
        std::memcpy(&size, strings + offset, sizeof size);
        return offset + sizeof size + size;
    }

    JsonNode* take(size_t count) {
        if (count > free) {
            const size_t size = std::max(count, nextBlockSize);
            nextBlockSize = size * 2;
            blocks = JsonNode::Block::make(size, 0, blocks);
            next = blocks->slots();
            free = size;
        }
        JsonNode* taken = next;
        next += count;
        free -= count;
        return taken;
    }

    // Fills `node` from the value at tape[i], `depth` levels below the root; the index after the value.
    size_t value(JsonNode& node, size_t i, int depth) {
        const uint64_t word = tape[i];
        const char type = static_cast<char>(word >> 56);
        if (type == '[')
            return container<false>(node, i, word, depth);
        if (type == '{')
            return container<true>(node, i, word, depth);
        return scalar(node, i, word);
    }

    // Fills `node` from the scalar `word` at tape[i]; the index after it.
    size_t scalar(JsonNode& node, size_t i, uint64_t word) {
        switch (static_cast<char>(word >> 56)) {
        case '"':
            node.kind_ = JsonKind::String;
            node.text_ = textAt(word);
            return i + 1;
        case 'l': // int64
            node.kind_ = JsonKind::Number;
            node.float_ = static_cast<double>(static_cast<int64_t>(tape[i + 1]));
            return i + 2;
        case 'u': // uint64, only above the int64 range
            node.kind_ = JsonKind::Number;
            node.float_ = static_cast<double>(tape[i + 1]);
            return i + 2;
        case 'd':
            node.kind_ = JsonKind::Number;
            std::memcpy(&node.float_, &tape[i + 1], sizeof node.float_);
            return i + 2;
        case 't':
            node.kind_ = JsonKind::True;
            return i + 1;
        case 'f':
            node.kind_ = JsonKind::False;
            return i + 1;
        case 'n':
            node.kind_ = JsonKind::Null;
            return i + 1;
        default:
            fault = Fault::Unexpected;
            return i + 1;
        }
    }

    // The index after the value at tape[i].
    size_t after(size_t i) const {
        const char type = static_cast<char>(tape[i] >> 56);
        if (type == '[' || type == '{')
            return static_cast<uint32_t>(tape[i]);
        return type == 'l' || type == 'u' || type == 'd' ? i + 2 : i + 1;
    }

    // Fills the array or object `node` that starts with `word` at tape[i]; the index after it.
    template <bool kObject> size_t container(JsonNode& node, size_t i, uint64_t word, int depth) {
        const size_t end = static_cast<uint32_t>(word); // after the closing word
        size_t count = (word >> 32) & kSaturatedCount;
        if (count == kSaturatedCount) {
            count = 0;
            for (size_t j = i + 1; j + 1 < end; j = after(j + (kObject ? 1 : 0)))
                ++count;
        }
        node.kind_ = kObject ? JsonKind::Object : JsonKind::Array;
        node.size_ = static_cast<uint32_t>(count);
        node.children_ = nullptr;
        if (count == 0)
            return end;
        if (depth == kMaxDepth) { // its elements would lie deeper
            fault = Fault::TooDeep;
            return end;
        }
        JsonNode* child = take(count);
        node.children_ = child;
        size_t j = i + 1;
        for (JsonNode* last = child + count; child != last; ++child) {
            if constexpr (kObject) {
                ::new (static_cast<void*>(child)) JsonNode(&node, textAt(tape[j++]), true);
            } else {
                ::new (static_cast<void*>(child)) JsonNode(&node, kNoName, false);
            }
            const uint64_t value = tape[j];
            const char type = static_cast<char>(value >> 56);
            if (type != '[' && type != '{') {
                j = scalar(*child, j, value);
                continue;
            }
            j = type == '[' ? container<false>(*child, j, value, depth + 1)
                            : container<true>(*child, j, value, depth + 1);
            if (fault != Fault::None)
                return end;
        }
        if (j + 1 != end) // the tape is not laid out as this walk reads it
            fault = Fault::Unexpected;
        return end;
    }
};

std::unique_ptr<JsonNode> JsonNode::parse(std::string_view text) {
    // A UTF-8 byte-order mark, as some editors write one before the text, is no part of the JSON.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    thread_local simdjson::dom::parser keptParser;
    simdjson::dom::parser ownParser;
    simdjson::dom::parser& parser = text.size() <= kKeptParserLimit ? keptParser : ownParser;
    // The parser validates the whole text first (UTF-8, structure, every number within a double's
    // range), so the walk below sees only well-formed values.
    simdjson::dom::element document;
    auto error = parser.parse(text.data(), text.size()).get(document);
    // Two mends of the text, each at most once, in the order the parser meets the faults: invalid UTF-8
    // (checked before anything else) and integers beyond 64 bits.
    std::string mended;
    if (error == simdjson::UTF8_ERROR) {
        mended = withReplacementCharacters(text);
        error = parser.parse(mended.data(), mended.size()).get(document);
    }
    if (error == simdjson::NUMBER_ERROR) {
        std::string withReals = longIntegersAsReals(mended.empty() ? text : std::string_view(mended));
        mended = std::move(withReals);
        error = parser.parse(mended.data(), mended.size()).get(document);
    }
    if (error) {
        // A raw NUL is never valid JSON (the parser refuses it in and out of strings); naming its offset helps
        // find it. Looked for only once the text is refused, so a good text is read once.
        if (auto nul = text.find('\0'); nul != std::string_view::npos)
            ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): NUL byte at offset %zu", text.size(), nul);
        else if (error == simdjson::DEPTH_ERROR)
            ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): nested deeper than %d levels", text.size(), kMaxDepth);
        else
            ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): %s", text.size(), simdjson::error_message(error));
        return nullptr;
    }

    const size_t tapeWords = (parser.doc.tape[0] & JsonTreeBuilder::kPayload) + 1;
    // Each string takes at least 3 bytes of text (2 quotes and a separator; a lone root string 2) and at
    // most 5 more in the buffer (its length and a NUL) than it had there.
    const size_t parsed = mended.empty() ? text.size() : mended.size();
    const size_t textCapacity = parsed / 3 * 5 + 16;
    // Most values take two words or more (a key and a scalar, a number, a container's two ends): a first
    // block of half the words usually holds them all.
    const size_t firstSlots = std::max<size_t>(tapeWords / 2, 8);
    std::unique_ptr<JsonNode> root(new JsonNode(nullptr, kNoName, false));
    root->root_ = true;
    root->blocks_ = Block::make(firstSlots, textCapacity, nullptr);
    char* texts = reinterpret_cast<char*>(root->blocks_->slots() + firstSlots);
    JsonTreeBuilder builder(parser.doc, root->blocks_, firstSlots, texts);
    builder.value(*root, 1, 0);
    if (builder.fault == JsonTreeBuilder::Fault::TooDeep) {
        ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): nested deeper than %d levels", text.size(), kMaxDepth);
        return nullptr;
    }
    const size_t textsEnd = builder.textsEnd();
    if (builder.fault != JsonTreeBuilder::Fault::None || textsEnd > textCapacity) {
        ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): the parser's output is not as expected", text.size());
        return nullptr;
    }
    std::memcpy(texts, builder.strings, textsEnd);
    return root;
}

JsonNode::~JsonNode() {
    if (!root_)
        return;
    for (Block* block = blocks_; block != nullptr;) {
        Block* next = block->next;
        ::operator delete(block);
        block = next;
    }
}

int JsonNode::intValue() const {
    return kind_ == JsonKind::Number ? truncateToInt(float_) : 0;
}

const JsonNode* JsonNode::member(std::string_view name) const {
    if (kind_ != JsonKind::Object)
        return nullptr;
    for (const JsonNode *child = children_, *end = children_ + size_; child != end; ++child)
        if (child->name() == name)
            return child;
    return nullptr;
}

const JsonNode* JsonNode::element(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return &children_[index];
}

} // namespace engine
