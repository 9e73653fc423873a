#include "engine/data/JsonNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

int clampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

const std::string& emptyText() {
    static const std::string empty;
    return empty;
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

} // namespace

// Every node but the root, and every text, lives in a few large blocks: one allocation per block instead
// of one per value. Objects are built in place as the walk reaches them, so each slot is written once.
struct JsonNode::Tree {
    // Uninitialised slots for T, handed out in adjacent runs from blocks that grow by doubling. With
    // `kDestroyTaken`, every slot handed out must hold an object by the time the blocks are freed.
    template <typename T, bool kDestroyTaken> class Slots {
    public:
        explicit Slots(size_t firstSize) : nextSize_(std::max<size_t>(firstSize, 8)) {}
        Slots(const Slots&) = delete;
        Slots& operator=(const Slots&) = delete;
        ~Slots() {
            if constexpr (kDestroyTaken) {
                closeLastBlock();
                for (Block& block : blocks_)
                    std::destroy_n(reinterpret_cast<T*>(block.slots.get()), block.taken);
            }
        }

        // `count` adjacent slots, not yet constructed.
        T* take(size_t count) {
            if (count > free_) {
                closeLastBlock();
                size_t size = std::max(count, nextSize_);
                nextSize_ = std::min(nextSize_ * 2, kLargestBlock);
                // Default-initialised, not zeroed: each slot is written when its object is built.
                blocks_.push_back({std::unique_ptr<Slot[]>(new Slot[size]), size, 0});
                next_ = reinterpret_cast<T*>(blocks_.back().slots.get());
                free_ = size;
            }
            T* taken = next_;
            next_ += count;
            free_ -= count;
            return taken;
        }

    private:
        struct alignas(T) Slot {
            unsigned char bytes[sizeof(T)];
        };
        struct Block {
            std::unique_ptr<Slot[]> slots;
            size_t size;
            size_t taken;
        };
        static constexpr size_t kLargestBlock = 1u << 16;

        void closeLastBlock() {
            if (!blocks_.empty())
                blocks_.back().taken = blocks_.back().size - free_;
        }

        std::vector<Block> blocks_;
        T* next_ = nullptr;
        size_t free_ = 0;
        size_t nextSize_;
    };

    // A first guess that fits the content files: about one value per 16 bytes of text.
    explicit Tree(size_t textSize) : nodes(textSize / 16), texts(textSize / 32) {}

    // Nodes below the root own nothing (their `tree_` is empty), so their slots are released without
    // running their destructors. Texts are taken one at a time and built at once.
    Slots<JsonNode, false> nodes;
    Slots<std::string, true> texts;
};

// Copies simdjson's document into our nodes. Its DOM keeps object members in written order, repeated
// names included, so walking it in order keeps both.
struct JsonTreeBuilder {
    JsonNode::Tree& tree;
    const std::string& empty = emptyText();

    const std::string* keep(std::string_view text) {
        return ::new (static_cast<void*>(tree.texts.take(1))) std::string(text.data(), text.size());
    }

    // Fills `node` (name already set) from `value`; false when it nests deeper than kMaxDepth.
    bool fill(JsonNode& node, simdjson::dom::element value, const JsonNode* parent, int depth) {
        if (depth > kMaxDepth)
            return false;
        node.parent_ = parent;
        node.text_ = &empty;
        switch (value.type()) {
        case simdjson::dom::element_type::NULL_VALUE:
            node.kind_ = JsonKind::Null;
            break;
        case simdjson::dom::element_type::BOOL:
            node.kind_ = value.get_bool().value_unsafe() ? JsonKind::True : JsonKind::False;
            break;
        case simdjson::dom::element_type::INT64: {
            int64_t v = value.get_int64().value_unsafe();
            node.kind_ = JsonKind::Number;
            node.float_ = static_cast<double>(v);
            node.int_ = clampToInt(v);
            break;
        }
        case simdjson::dom::element_type::UINT64: // only above the int64 range
            node.kind_ = JsonKind::Number;
            node.float_ = static_cast<double>(value.get_uint64().value_unsafe());
            node.int_ = std::numeric_limits<int>::max();
            break;
        case simdjson::dom::element_type::DOUBLE:
            node.kind_ = JsonKind::Number;
            node.float_ = value.get_double().value_unsafe();
            node.int_ = truncateToInt(node.float_);
            break;
        case simdjson::dom::element_type::STRING:
            node.kind_ = JsonKind::String;
            node.text_ = keep(value.get_string().value_unsafe());
            break;
        case simdjson::dom::element_type::ARRAY: {
            node.kind_ = JsonKind::Array;
            simdjson::dom::array array = value.get_array().value_unsafe();
            JsonNode* child = takeChildren(node, array.size());
            for (simdjson::dom::element element : array) {
                JsonNode* built = ::new (static_cast<void*>(child++)) JsonNode();
                built->name_ = &empty;
                if (!fill(*built, element, &node, depth + 1))
                    return false;
            }
            break;
        }
        case simdjson::dom::element_type::OBJECT: {
            node.kind_ = JsonKind::Object;
            simdjson::dom::object object = value.get_object().value_unsafe();
            JsonNode* child = takeChildren(node, object.size());
            for (simdjson::dom::key_value_pair member : object) {
                JsonNode* built = ::new (static_cast<void*>(child++)) JsonNode();
                built->name_ = keep(member.key);
                built->hasName_ = true;
                if (!fill(*built, member.value, &node, depth + 1))
                    return false;
            }
            break;
        }
        }
        return true;
    }

    JsonNode* takeChildren(JsonNode& node, size_t count) {
        if (count == 0)
            return nullptr;
        node.childCount_ = static_cast<int>(count);
        node.children_ = tree.nodes.take(count);
        return node.children_;
    }
};

std::unique_ptr<JsonNode> JsonNode::parse(std::string_view text) {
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
    std::unique_ptr<JsonNode> root(new JsonNode());
    root->tree_ = std::make_unique<Tree>(text.size());
    root->name_ = &emptyText();
    JsonTreeBuilder builder{*root->tree_};
    if (!builder.fill(*root, document, nullptr, 0)) {
        ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): nested deeper than %d levels", text.size(), kMaxDepth);
        return nullptr;
    }
    return root;
}

JsonNode::~JsonNode() = default;

const JsonNode* JsonNode::member(std::string_view name) const {
    if (kind_ != JsonKind::Object)
        return nullptr;
    for (int i = 0; i < childCount_; ++i)
        if (*children_[i].name_ == name)
            return &children_[i];
    return nullptr;
}

const JsonNode* JsonNode::element(int index) const {
    if (index < 0 || index >= childCount_)
        return nullptr;
    return &children_[index];
}

} // namespace engine
