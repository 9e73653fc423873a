#pragma once
// Reading text in tests: the fixed metric, labels and rich-text runs.

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Size.h"
#include "engine/text/RichText.h"

namespace engine {
class Label;
class Node;
} // namespace engine

namespace engine::testing {

// The content size a label of `size` with dimensions (width, 0) gets: the shared metric.
Size measure(const std::string& text, float size, float width = 0);
// The nominal size of a bitmap or system font by name (default 20); reset with every test.
void setNominalFontSize(const std::string& fontName, float size);

// Label readers; null-safe (empty text, white, 0, zero size for a null label).
std::string labelText(const Label* label);
Color3B labelColor(const Label* label);
float labelFontSize(const Label* label);
Size labelSize(const Label* label);
// The first label below `root` (null = the running scene) showing exactly `text`, or null.
Label* findLabel(const std::string& text, Node* root = nullptr);
// Texts of every label below `root`, in tree order.
std::vector<std::string> labelTexts(Node* root = nullptr);

// The laid-out runs of a rich text (empty for null) and their texts only.
std::vector<RichTextRun> richRuns(const RichText* rich);
std::vector<std::string> richRunTexts(const RichText* rich);

} // namespace engine::testing
