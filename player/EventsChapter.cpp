// Events: offers, activities and the fashion week.

#include "player/RoadChapters.h"

namespace player {

RoadChapter eventsChapter() {
    return RoadChapter{"events", "Events", {}, nullptr, nullptr};
}

} // namespace player
