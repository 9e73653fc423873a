#pragma once
// The table cells the furnishing and car bars share. Each cell (110 x 100) holds a view (tag 0) at its middle,
// the view holds the item plate (tag 0: "furniture_item_def.png", "furniture_item_act.png" while chosen) and
// the plate the item's icon in its middle. The arrows beside a bar's table page it sideways by 600 points.
// A missing frame gives an empty sprite (logged). Engine thread only.

#include <string>

#include "engine/core/Size.h"

namespace engine {
class Node;
class Ref;
class Sprite;
class TableView;
class TableViewCell;
} // namespace engine

class BarCells {
public:
    BarCells() = delete;

    static constexpr const char* kPlateDef = "furniture_item_def.png";
    static constexpr const char* kPlateAct = "furniture_item_act.png";
    static constexpr float kPageStep = 600;

    static engine::Size cellSize() { return engine::Size(110, 100); }
    // A new cell holding `view` at its middle. Autoreleased.
    static engine::TableViewCell* cell(engine::Node* view);
    // A new view (tag 0) holding a plate (tag 0) in its default look; `plate` is set to the plate.
    static engine::Node* plateView(engine::Sprite*& plate);
    // The plate of a cell made so, or null.
    static engine::Sprite* plateOf(engine::TableViewCell* cell);
    // Shows the plate as chosen or not; nothing for null.
    static void choose(engine::Sprite* plate, bool chosen);
    // Adds the icon of `frame` in the middle of the plate, named by its frame.
    static engine::Sprite* addIcon(engine::Sprite* plate, const std::string& frame);
    // The arrow tagged 1 moves the table one page towards its start, the one tagged 2 towards its end, each
    // no further than the table goes; other senders do nothing.
    static void page(engine::TableView* table, engine::Ref* arrow);
};
