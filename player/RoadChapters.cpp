#include "player/RoadChapters.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace player {

const std::vector<RoadChapter>& roadChapters() {
    static const std::vector<RoadChapter> chapters = {startUpChapter(), storyChapter(),    sceneryChapter(),
                                                      homeChapter(),    shopsChapter(),    socialChapter(),
                                                      eventsChapter(),  settingsChapter(), returningDayChapter()};
    return chapters;
}

const RoadChapter* findChapter(const std::string& name) {
    const std::vector<RoadChapter>& chapters = roadChapters();
    const auto found = std::find_if(chapters.begin(), chapters.end(),
                                    [&name](const RoadChapter& chapter) { return chapter.name == name; });
    return found == chapters.end() ? nullptr : &*found;
}

std::vector<RoadStep> chapterSteps(const std::string& name) {
    const RoadChapter* chapter = findChapter(name);
    if (!chapter || !chapter->steps)
        return {};
    std::vector<RoadStep> steps = chapter->steps();
    for (RoadStep& step : steps)
        step.chapter = chapter->name;
    return steps;
}

std::vector<RoadStep> roadSteps() {
    std::vector<RoadStep> steps;
    for (const RoadChapter& chapter : roadChapters()) {
        std::vector<RoadStep> more = chapterSteps(chapter.name);
        std::move(more.begin(), more.end(), std::back_inserter(steps));
    }
    return steps;
}

std::vector<RoadStep> chapterRoad(const std::string& name) {
    const RoadChapter* chapter = findChapter(name);
    if (!chapter)
        return {};
    const std::string& first = roadChapters().front().name;
    std::vector<std::string> order{first};
    for (const std::string& needed : chapter->needs) {
        if (std::find(order.begin(), order.end(), needed) == order.end())
            order.push_back(needed);
    }
    if (name != first)
        order.push_back(name);
    std::vector<RoadStep> steps;
    for (const std::string& played : order) {
        std::vector<RoadStep> more = chapterSteps(played);
        std::move(more.begin(), more.end(), std::back_inserter(steps));
    }
    return steps;
}

void prepareWorld(standin::LoginRoad& peers) {
    for (const RoadChapter& chapter : roadChapters()) {
        if (chapter.prepare)
            chapter.prepare(peers);
    }
}

} // namespace player
