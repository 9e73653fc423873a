/*
 * Reads text nodes back as plain values, so tests can compare strings, colours and sizes without
 * looking at pixels. Label searches go through the shared finders, while measuring and nominal
 * sizes go straight to TextMetrics.
 */
#include "engine/testing/TextReaders.h"

#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "engine/text/TextMetrics.h"

namespace engine::testing {

Size measure(const std::string& text, float size, float width) {
    return TextMetrics::measure(text, size, width, 0);
}

void setNominalFontSize(const std::string& fontName, float size) {
    TextMetrics::setNominalSize(fontName, size);
}

std::string labelText(const Label* label) {
    return label ? label->getString() : std::string();
}

Color3B labelColor(const Label* label) {
    return label ? label->getDrawColor() : Color3B::WHITE;
}

float labelFontSize(const Label* label) {
    return label ? label->getFontSize() : 0.f;
}

Size labelSize(const Label* label) {
    return label ? label->getContentSize() : Size::ZERO;
}

Label* findLabel(const std::string& text, Node* root) {
    // The cast inside the predicate filters out nodes that are not labels before any text is
    // compared. The outer cast passes a null result through, so no match gives null.
    return dynamic_cast<Label*>(findFirstIf(root, [&text](Node* n) {
        const auto* l = dynamic_cast<const Label*>(n);
        return l && l->getString() == text;
    }));
}

std::vector<std::string> labelTexts(Node* root) {
    std::vector<std::string> out;
    for (Label* l : findAll<Label>(root))
        out.push_back(l->getString());
    return out;
}

std::vector<RichTextRun> richRuns(const RichText* rich) {
    return rich ? rich->getRuns() : std::vector<RichTextRun>();
}

std::vector<std::string> richRunTexts(const RichText* rich) {
    std::vector<std::string> out;
    // `richRuns` turns null into an empty list, so this loop needs no check of its own.
    for (const RichTextRun& r : richRuns(rich))
        out.push_back(r.text());
    return out;
}

} // namespace engine::testing
