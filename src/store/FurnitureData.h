#pragma once
// One row of the furniture catalogue: a single item, or a theme standing for the items in `theme_ids`.
// The screens name its pictures from loc_id, pos_id and index_id ("f_ico_%d_%d_%d.png", "furniture_%d_%d_%d").

#include <vector>

struct FurnitureData {
    int id = 0;
    // The location whose apartment the item belongs to.
    int loc_id = 0;
    // The placement slot in the room; 1000 and above for the private cars.
    int pos_id = 0;
    // The variant within the slot.
    int index_id = 0;
    // 2 the premium currency, any other value coins.
    int price_type = 0;
    int price = 0;
    int star_type = 0;
    int star_num = 0;
    // 1 a still picture, 2 an animation.
    int show_type = 0;
    int title = 0;
    // Empty for a single item; the item ids of a theme.
    std::vector<int> theme_ids;
};
