#pragma once
// Builder of the dialogue scripts the talk generator computes: a first line, the choices under it and what
// each choice leads to, written as the JSON text of the script format (see TalkDB) and parsed.
//
//     TalkScript::Node offers;
//     offers.choice(TalkScript::key(102, startLabel, {{'t', 3600}}));        // ends the talk
//     offers.choice(TalkScript::key(1, "Hi...", {}, reply), replies);         // leads to `reply`
//     std::unique_ptr<engine::JsonNode> tree = TalkScript::parse(line, offers, true);
//
// Texts go in safely: the writer escapes quotes, backslashes and control characters, and `key`, `line` and
// `safeText` turn the script's own marks "#", "~" and "@" inside an inserted text into their full-width
// forms, so no text can end a choice key or forge an operation code or a token. Only `rawKey` and
// `rawLine` take a text as it stands (keys that a stored text carries by design, and the generator's own
// messages). Engine thread only (no state).

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class JsonNode;
class JsonWriter;
} // namespace engine

class TalkScript {
public:
    TalkScript() = delete;

    // A choice without an operation code ("#label#").
    static constexpr int kNoOperation = -1;

    // One token of a choice key: "~", the letter and the number in decimal.
    struct Token {
        char letter;
        int value;
    };

    // The members of a line: the choices offered under it, or one follow-on line. A member without a node
    // under it has the value null (a choice that ends the talk).
    class Node {
    public:
        // Appends a choice; `under` holds what its next line offers.
        Node& choice(std::string key);
        Node& choice(std::string key, Node under);
        // Appends a follow-on line (a member whose name holds no "#"), made safe, with what it offers.
        Node& line(const std::string& text, Node under);
        // The same with the text as it stands.
        Node& rawLine(std::string text, Node under);

        bool empty() const { return _members.empty(); }

    private:
        friend class TalkScript;
        struct Member {
            std::string name;
            std::shared_ptr<const Node> under; // null: the value is null
        };
        std::vector<Member> _members;
    };

    // The choice key "#op@label~x1~y2#next": no "op@" for kNoOperation (or any negative code), label and
    // next made safe, tokens in the order given.
    static std::string key(int operation, const std::string& label, const std::vector<Token>& tokens = {},
                           const std::string& next = {});
    // "#op@" + text + "#" with the text as it stands: a stored text that holds a label, "#" and a next line.
    static std::string rawKey(int operation, const std::string& text);

    // `text` with "#", "~" and "@" replaced by "＃", "～" and "＠".
    static std::string safeText(const std::string& text);
    // `safeText`, then escaped as the inside of a JSON string: for a value put into a stored script's text.
    static std::string escapedText(const std::string& text);

    // The script {firstLine: {members}} as JSON text; the first line is made safe (`rawText` keeps it).
    static std::string text(const std::string& firstLine, const Node& members);
    static std::string rawText(const std::string& firstLine, const Node& members);

    // Parses a script text; with `logIt` the text is written to the log first ("%s"). Null when it does not
    // parse (the reader logs why).
    static std::unique_ptr<engine::JsonNode> parseText(const std::string& script, bool logIt);
    // `text` and `parseText` in one step.
    static std::unique_ptr<engine::JsonNode> parse(const std::string& firstLine, const Node& members, bool logIt);

private:
    static std::string scriptOf(const std::string& firstLine, const Node& members);
    static void writeNode(engine::JsonWriter& writer, const Node& node);
};
