// The returning day: the next day with the same writable folder.

#include "player/RoadChapters.h"

namespace player {

RoadChapter returningDayChapter() {
    return RoadChapter{"returning", "The returning day", {}, nullptr, nullptr};
}

} // namespace player
