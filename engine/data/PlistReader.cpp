#include "engine/data/PlistReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include "engine/base/Log.h"

namespace engine {

namespace {

const char* kTag = "plist";

// Elements nested deeper than this refuse the document: the tree, its copies and its writer recurse.
constexpr int kMaxDepth = 98;
// At most this much room is made ahead in a dictionary or array.
constexpr std::size_t kSiblingRoom = 64;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

const char* chars(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}

// The element kinds of a property list, and `Other` for every other name.
enum class Tag : std::uint8_t { Plist, Dict, Array, Key, String, Integer, Real, Data, Date, True, False, Other };

struct Named {
    const char* name;
    Tag tag;
};
// The most frequent first.
const Named kNamed[] = {
    {"key", Tag::Key},   {"integer", Tag::Integer}, {"dict", Tag::Dict},   {"string", Tag::String},
    {"real", Tag::Real}, {"array", Tag::Array},     {"true", Tag::True},   {"false", Tag::False},
    {"data", Tag::Data}, {"date", Tag::Date},       {"plist", Tag::Plist},
};
constexpr std::size_t kNamedCount = sizeof kNamed / sizeof kNamed[0];

Tag tagOf(const char* name) {
    for (const Named& n : kNamed)
        if (name[0] == n.name[0] && std::strcmp(name, n.name) == 0)
            return n.tag;
    return Tag::Other;
}

} // namespace

// Builds a PlistValue tree from the events of libxml2's streaming (SAX) parser, which keeps no document:
// each value is made in place, in its slot of its dictionary or array (a container as it opens, a scalar
// as it closes). The parser pulls the text through a read callback as it goes (libxml2 parses markedly
// faster pulling its input than pushed it in pieces), so a file is never held whole.
//
// The document is `<plist>` holding one value (later siblings are not read), or a bare value element as
// the root. Inside a dictionary, <key> and value elements alternate; text between them is not read.
// Elements inside a scalar or a key are not read, nor their text. Entity declarations and references to
// entities other than the predefined ones refuse the document, so nothing is ever expanded or fetched.
class PlistReader::Builder {
public:
    // Reads a piece of at most `size` bytes into `buffer`: its length, 0 at the end, -1 on a read error.
    using Read = int (*)(void* source, char* buffer, int size);

    Builder(Read read, void* source) {
        static std::once_flag initialized;
        std::call_once(initialized, [] { xmlInitParser(); });
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        // The first SAX interface: names as written, no namespace work (a prefix is part of the name, as
        // this reader reads it), and a tenth less work per element than the namespace-aware one.
        sax.initialized = 1;
        sax.startElement = &Builder::onStart;
        sax.endElement = &Builder::onEnd;
        sax.warning = &Builder::onMessage;
        sax.error = &Builder::onMessage;
        sax.fatalError = &Builder::onMessage;
        sax.characters = &Builder::onText;
        sax.cdataBlock = &Builder::onText;
        sax.ignorableWhitespace = &Builder::onText;
        sax.entityDecl = &Builder::onEntityDecl;
        sax.reference = &Builder::onReference;
        parser_ = xmlCreateIOParserCtxt(&sax, this, read, nullptr, source, XML_CHAR_ENCODING_NONE);
        if (!parser_)
            return;
        xmlCtxtUseOptions(parser_, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
        // The parser hands names over from its dictionary, where each text is kept once: with ours looked
        // up there first, a name is told by its address, no text compared.
        for (std::size_t i = 0; i < kNamedCount; ++i)
            interned_[i] = xmlDictLookup(parser_->dict, reinterpret_cast<const xmlChar*>(kNamed[i].name), -1);
    }
    ~Builder() {
        if (!parser_)
            return;
        // An entity declaration makes the parser keep a document of its own (for SAX users that look
        // entities up), which the context does not free.
        if (parser_->myDoc)
            xmlFreeDoc(parser_->myDoc);
        xmlFreeParserCtxt(parser_);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // Reads the whole text.
    void parse() {
        if (!parser_) {
            xmlError_ = "no parser";
            return;
        }
        xmlParseDocument(parser_);
    }

    // The value read, or null plus one log line naming `source` (of which `bytes` were read).
    std::unique_ptr<PlistValue> finish(const char* source, std::size_t bytes) {
        if (ok() && parser_ && !parser_->wellFormed && xmlError_.empty())
            xmlError_ = "not well-formed";
        if (!plistError_.empty()) {
            ENGINE_LOGE(kTag, "bad plist %s: %s", source, plistError_.c_str());
            return nullptr;
        }
        if (!xmlError_.empty()) {
            ENGINE_LOGE(kTag, "cannot parse plist %s (%zu bytes): %s", source, bytes, xmlError_.c_str());
            return nullptr;
        }
        if (!rootClosed_ || !hasValue_) {
            ENGINE_LOGE(kTag, "plist %s holds no value", source);
            return nullptr;
        }
        return std::move(root_);
    }

private:
    // An open dictionary, array or <plist>.
    struct Container {
        Tag tag;
        PlistValue* value; // null for <plist>
        bool keyRead;      // a dictionary's key waits for its value
        std::string key;   // that key
        int keyLine;       // and where it was written
    };

    bool ok() const { return plistError_.empty() && xmlError_.empty(); }

    int line() const { return xmlSAX2GetLineNumber(parser_); }

    void fail(int atLine, std::string what) {
        if (!ok())
            return;
        plistError_ = "line " + std::to_string(atLine) + ": " + what;
        xmlStopParser(parser_);
    }

    // The tag of an element name.
    Tag tagOf(const xmlChar* name) const {
        for (std::size_t i = 0; i < kNamedCount; ++i)
            if (name == interned_[i])
                return kNamed[i].tag;
        return engine::tagOf(chars(name)); // a name from elsewhere than the dictionary
    }

    void start(Tag tag, const char* name) {
        if (!ok())
            return;
        if (++depth_ > kMaxDepth) {
            fail(line(), "elements nested deeper than " + std::to_string(kMaxDepth));
            return;
        }
        if (skipped_ > 0 || scalar_ != Tag::Other) {
            ++skipped_; // inside a scalar, a key or a value already read: not read
            return;
        }
        PlistValue* slot = nullptr;
        if (open_.empty()) {
            if (!root_) {
                root_ = std::make_unique<PlistValue>();
                if (tag == Tag::Plist) {
                    open_.push_back(Container{Tag::Plist, nullptr, false, {}, 0});
                    return;
                }
                slot = root_.get();
                hasValue_ = true;
            } else {
                ++skipped_; // past the root: the parser refuses the document
                return;
            }
        } else {
            Container& top = open_.back();
            if (top.tag == Tag::Plist) {
                if (hasValue_) {
                    ++skipped_;
                    return;
                }
                slot = root_.get();
                hasValue_ = true;
            } else if (top.tag == Tag::Dict) {
                if (!top.keyRead) {
                    if (tag != Tag::Key) {
                        fail(line(), std::string("expected <key> in <dict>, found <") + name + ">");
                        return;
                    }
                    scalar_ = Tag::Key;
                    textOut_ = &top.key; // read straight into the key the entry keeps
                    top.keyLine = line();
                    return;
                }
                top.keyRead = false;
                slot = &top.value->append(std::move(top.key));
                top.key = std::string();
            } else {
                slot = &top.value->push(PlistValue());
            }
        }
        switch (tag) {
        case Tag::Dict:
        case Tag::Array:
            if (tag == Tag::Array)
                *slot = PlistValue::array();
            // Siblings tend to be alike (a sheet's frames): room for as many as the last one held.
            if (open_.size() < siblingSizes_.size())
                slot->reserve(siblingSizes_[open_.size()]);
            open_.push_back(Container{tag, slot, false, {}, 0});
            return;
        case Tag::String:
        case Tag::Integer:
        case Tag::Real:
        case Tag::Data:
        case Tag::Date:
        case Tag::True:
        case Tag::False:
            scalar_ = tag;
            scalarLine_ = line();
            target_ = slot;
            text_.clear();
            textOut_ = &text_;
            return;
        default:
            fail(line(), std::string("unsupported element <") + name + ">");
            return;
        }
    }

    void end() {
        if (!ok())
            return;
        --depth_;
        if (skipped_ > 0) {
            --skipped_;
            return;
        }
        if (scalar_ != Tag::Other) {
            endScalar();
            scalar_ = Tag::Other;
            return;
        }
        if (open_.empty())
            return;
        const Container& top = open_.back();
        if (top.tag == Tag::Dict && top.keyRead) {
            fail(top.keyLine, "key \"" + top.key + "\" has no value");
            return;
        }
        if (top.value) {
            if (top.tag == Tag::Dict)
                top.value->settle();
            if (siblingSizes_.size() < open_.size())
                siblingSizes_.resize(open_.size());
            siblingSizes_[open_.size() - 1] = std::min(top.value->size(), kSiblingRoom);
        }
        open_.pop_back();
        if (open_.empty())
            rootClosed_ = true;
    }

    void endScalar() {
        switch (scalar_) {
        case Tag::Key: {
            open_.back().keyRead = true;
            break;
        }
        case Tag::String:
            *target_ = PlistValue::string(text_);
            break;
        case Tag::Integer:
        case Tag::Real:
            endNumber();
            break;
        case Tag::Data:
        case Tag::Date:
            // Standard elements no reader of ours uses: kept, not decoded.
            *target_ = PlistValue::unreadable(
                scalar_ == Tag::Data ? PlistValue::Element::Data : PlistValue::Element::Date, text_);
            break;
        default: // true, false
            *target_ = PlistValue::boolean(scalar_ == Tag::True);
            break;
        }
        if (open_.empty())
            rootClosed_ = true;
    }

    void endNumber() {
        const bool integer = scalar_ == Tag::Integer;
        const std::string_view written = trimmed(text_);
        std::string_view s = written;
        if (!s.empty() && s.front() == '+')
            s.remove_prefix(1);
        std::int64_t n = 0;
        double d = 0;
        auto res = integer ? std::from_chars(s.data(), s.data() + s.size(), n)
                           : std::from_chars(s.data(), s.data() + s.size(), d);
        if (s.empty() || res.ptr != s.data() + s.size() ||
            (res.ec != std::errc() && res.ec != std::errc::result_out_of_range)) {
            fail(scalarLine_,
                 std::string("bad <") + (integer ? "integer" : "real") + "> \"" + std::string(written) + "\"");
            return;
        }
        if (res.ec == std::errc::result_out_of_range)
            *target_ = PlistValue::unreadable(integer ? PlistValue::Element::Integer : PlistValue::Element::Real,
                                              std::string(written));
        else if (integer)
            target_->setInteger(n);
        else
            target_->setReal(d);
    }

    static Builder& of(void* context) { return *static_cast<Builder*>(context); }

    static void onStart(void* context, const xmlChar* name, const xmlChar**) {
        Builder& b = of(context);
        b.start(b.tagOf(name), chars(name));
    }

    static void onEnd(void* context, const xmlChar*) { of(context).end(); }

    static void onText(void* context, const xmlChar* text, int size) {
        Builder& b = of(context);
        if (b.skipped_ == 0 && b.scalar_ != Tag::Other)
            b.textOut_->append(chars(text), static_cast<std::size_t>(size));
    }

    static void onEntityDecl(void* context, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
        Builder& b = of(context);
        b.fail(b.line(), std::string("entity declaration \"") + chars(name) + "\" refused");
    }

    static void onReference(void* context, const xmlChar* name) {
        Builder& b = of(context);
        b.fail(b.line(), std::string("undeclared entity \"") + chars(name) + "\"");
    }

    // The parser's message, already recorded whole (level, line, text) as its last error.
    static void onMessage(void* context, const char*, ...) {
        Builder& b = of(context);
        const xmlError* error = xmlCtxtGetLastError(b.parser_);
        // Warnings are no fault.
        if (!error || error->level == XML_ERR_WARNING || !b.ok())
            return;
        std::string message = error->message ? error->message : "malformed XML";
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        b.xmlError_ = "line " + std::to_string(error->line) + ": " + message;
    }

    xmlParserCtxtPtr parser_ = nullptr;
    const xmlChar* interned_[kNamedCount] = {}; // kNamed's names in the parser's dictionary
    std::unique_ptr<PlistValue> root_;
    bool hasValue_ = false;   // the root value has begun
    bool rootClosed_ = false; // and is complete
    std::vector<Container> open_;
    // By depth: the size of the last dictionary or array closed there, up to kSiblingRoom.
    std::vector<std::size_t> siblingSizes_;
    int depth_ = 0;   // open elements, every one counted
    int skipped_ = 0; // open elements not read
    // The open scalar or key (Other: none), its line and slot, and its text so far.
    Tag scalar_ = Tag::Other;
    int scalarLine_ = 0;
    PlistValue* target_ = nullptr;
    std::string text_;
    std::string* textOut_ = &text_; // text_, or the open dictionary's key while a key is read
    std::string plistError_;        // the first fault of the property list
    std::string xmlError_;          // the first fault of the XML
};

namespace {

// Text in memory, handed out piece by piece.
struct TextSource {
    const char* next;
    std::size_t left;

    static int read(void* source, char* buffer, int size) {
        TextSource& text = *static_cast<TextSource*>(source);
        const std::size_t piece = std::min(text.left, static_cast<std::size_t>(size));
        std::memcpy(buffer, text.next, piece);
        text.next += piece;
        text.left -= piece;
        return static_cast<int>(piece);
    }
};

// A file read piece by piece; `failed` once a read went wrong.
struct FileSource {
    std::ifstream in;
    std::size_t bytes = 0;
    bool failed = false;

    static int read(void* source, char* buffer, int size) {
        FileSource& file = *static_cast<FileSource*>(source);
        if (file.failed)
            return -1;
        file.in.read(buffer, size);
        if (!file.in && !file.in.eof()) {
            file.failed = true;
            return -1;
        }
        const auto got = static_cast<std::size_t>(file.in.gcount());
        file.bytes += got;
        return static_cast<int>(got);
    }
};

} // namespace

std::unique_ptr<PlistValue> PlistReader::parse(std::string_view xml) {
    TextSource text{xml.data(), xml.size()};
    Builder builder(&TextSource::read, &text);
    builder.parse();
    return builder.finish("text", xml.size());
}

std::unique_ptr<PlistValue> PlistReader::readFile(const std::string& fullPath) {
    FileSource file;
    file.in.open(fullPath, std::ios::binary);
    if (!file.in) {
        ENGINE_LOGE(kTag, "cannot open plist file %s", fullPath.c_str());
        return nullptr;
    }
    Builder builder(&FileSource::read, &file);
    builder.parse();
    if (file.failed) {
        ENGINE_LOGE(kTag, "cannot read plist file %s", fullPath.c_str());
        return nullptr;
    }
    return builder.finish(fullPath.c_str(), file.bytes);
}

} // namespace engine
