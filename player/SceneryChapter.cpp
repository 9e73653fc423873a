// Play on the scenery: point tasks, side jobs, calls, visitors and relation persons, dates, collectibles, rent and
// rubbish.

#include "player/RoadChapters.h"

namespace player {

RoadChapter sceneryChapter() {
    return RoadChapter{"scenery", "Scenery play", {}, nullptr, nullptr};
}

} // namespace player
