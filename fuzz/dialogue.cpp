// Dialogue scripts and their choice keys (`TalkDB`, `TalkScript`), as stored talks and computed talks
// bring them. The first input byte, less one, is an operation code; after it come a label, a next line and a
// script, separated by zero bytes. A choice key built from the code, the label and a token parses back to
// them (the label made safe): no inserted text can forge a code or a token.

#include <string>
#include <vector>

#include "engine/data/JsonNode.h"
#include "engine/data/JsonWriter.h"
#include "fuzz/FuzzSupport.h"
#include "src/dialogue/TalkDB.h"
#include "src/dialogue/TalkScript.h"

namespace {

// Every member of the tree read as the cursor reads it.
void walk(const TalkDB& talks, const engine::JsonNode* node) {
    for (const engine::JsonNode* member = node->firstChild(); member; member = member->nextSibling()) {
        talks.getButton(member);
        TalkDB::getTalk(member);
        walk(talks, member);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz::engine();
    const int operation = static_cast<int>(data[0]) - 1;
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0 && part < 2)
            ++part;
        else
            parts[part] += static_cast<char>(data[i]);
    }
    const std::string& label = parts[0];
    const std::string& next = parts[1];
    const std::string& script = parts[2];
    TalkDB* talks = TalkDB::getInstance();

    if (auto tree = TalkScript::parseText(script, false))
        walk(*talks, tree.get());
    talks->getTalkButtonData(script);
    talks->getBuyApartment(script);
    talks->getCurWorkPlace(script);
    talks->getTalkAdvanceTask(script, 3);

    // A key with a label: the label reads back made safe, the code and the token as written.
    if (label.empty())
        return 0;
    const int money = static_cast<int>(size) * (operation % 2 == 0 ? 7 : -7);
    const std::string key = TalkScript::key(operation, label, {{'c', money}}, next);
    TalkScript::Node members;
    members.choice(key);
    auto tree = TalkScript::parse(next, members, false);
    fuzz::check(tree != nullptr && tree->firstChild() != nullptr, "a built script parses");
    auto button = talks->getButton(tree->firstChild()->firstChild());
    fuzz::check(button != nullptr, "a built choice is a choice");
    fuzz::check(button->getoperation() == (operation >= 0 ? operation : -1), "a choice keeps its code");
    // As the reader reads any text: bytes that start no UTF-8 sequence become U+FFFD.
    auto safeLabel = engine::JsonNode::parse("[" + engine::JsonWriter::quote(TalkScript::safeText(label)) + "]");
    fuzz::check(safeLabel != nullptr, "a quoted label reads");
    fuzz::check(button->getcontent() == safeLabel->element(0)->text(), "a choice keeps its label, made safe");
    fuzz::check(button->getmoney() == money, "a choice keeps its token");
    return 0;
}
