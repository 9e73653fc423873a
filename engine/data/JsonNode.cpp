#include "engine/data/JsonNode.h"

#include <cmath>
#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char* kTag = "json";
// Deeper documents are refused so that copying them cannot exhaust the stack.
constexpr int kMaxDepth = 512;

int truncateToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

// Copies a RapidJSON value into our own nodes. The DOM keeps object members as an ordered list,
// repeated names included, so walking it in order keeps both.
struct JsonNodeBuilder {
    // Null when the value nests deeper than kMaxDepth.
    static std::unique_ptr<JsonNode> build(const rapidjson::Value& v, JsonNode* parent, int depth) {
        if (depth > kMaxDepth)
            return nullptr;
        std::unique_ptr<JsonNode> node(new JsonNode());
        node->parent_ = parent;
        switch (v.GetType()) {
        case rapidjson::kNullType:
            node->kind_ = JsonKind::Null;
            break;
        case rapidjson::kFalseType:
            node->kind_ = JsonKind::False;
            break;
        case rapidjson::kTrueType:
            node->kind_ = JsonKind::True;
            break;
        case rapidjson::kNumberType:
            node->kind_ = JsonKind::Number;
            node->float_ = v.GetDouble();
            if (v.IsInt())
                node->int_ = v.GetInt();
            else
                node->int_ = truncateToInt(node->float_);
            break;
        case rapidjson::kStringType:
            node->kind_ = JsonKind::String;
            node->text_.assign(v.GetString(), v.GetStringLength());
            break;
        case rapidjson::kArrayType:
            node->kind_ = JsonKind::Array;
            node->children_.reserve(v.Size());
            for (const auto& e : v.GetArray()) {
                auto child = build(e, node.get(), depth + 1);
                if (!child)
                    return nullptr;
                node->children_.push_back(std::move(child));
            }
            break;
        case rapidjson::kObjectType:
            node->kind_ = JsonKind::Object;
            node->children_.reserve(v.MemberCount());
            for (const auto& m : v.GetObject()) {
                auto child = build(m.value, node.get(), depth + 1);
                if (!child)
                    return nullptr;
                child->name_.assign(m.name.GetString(), m.name.GetStringLength());
                child->hasName_ = true;
                node->children_.push_back(std::move(child));
            }
            break;
        }
        for (size_t i = 1; i < node->children_.size(); ++i)
            node->children_[i - 1]->next_ = node->children_[i].get();
        return node;
    }
};

std::unique_ptr<JsonNode> JsonNode::parse(std::string_view text) {
    // A raw NUL is never valid JSON, and the parser would take it for the end of the text.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): NUL byte at offset %zu", text.size(), nul);
        return nullptr;
    }
    rapidjson::Document doc;
    // Iterative parsing keeps deep input off the stack; full precision keeps floats exact; the
    // stop-when-done flag is off so trailing garbage fails.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): %s at offset %zu", text.size(),
                    rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return nullptr;
    }
    auto root = JsonNodeBuilder::build(doc, nullptr, 0);
    if (!root)
        ENGINE_LOGE(kTag, "cannot parse JSON (%zu bytes): nested deeper than %d levels", text.size(), kMaxDepth);
    return root;
}

JsonNode::~JsonNode() {
    // Deep trees are freed iteratively so a long chain of nested arrays cannot overflow the stack.
    std::vector<std::unique_ptr<JsonNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<JsonNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children_)
            pending.push_back(std::move(c));
        n->children_.clear();
    }
}

const JsonNode* JsonNode::member(std::string_view name) const {
    if (kind_ != JsonKind::Object)
        return nullptr;
    for (const auto& c : children_)
        if (c->name_ == name)
            return c.get();
    return nullptr;
}

const JsonNode* JsonNode::element(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

} // namespace engine
