/*
 * Holds the chapters in playing order and turns a chapter's name into the steps to play. A lookup
 * by name feeds `chapterSteps`, which makes the steps anew and stamps them with the chapter's
 * name. `roadSteps` joins them for the whole road, and `chapterRoad` for one chapter and what it
 * needs. `prepareWorld` goes through the same list without regard to which chapters are played.
 */
#include "player/RoadChapters.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace player {

const std::vector<RoadChapter>& roadChapters() {
    // The order here is the order of play, and `chapterRoad` takes the front entry as the one to
    // play first.
    static const std::vector<RoadChapter> chapters = {
        startUpChapter(),  storyChapter(), sceneryChapter(),  shopsChapter(),    socialChapter(),
        guideChapter(),    barChapter(),   branchesChapter(), jobsChapter(),     workChapter(),
        partyJobChapter(), homeChapter(),  eventsChapter(),   settingsChapter(), returningDayChapter()};
    return chapters;
}

const RoadChapter* findChapter(const std::string& name) {
    const std::vector<RoadChapter>& chapters = roadChapters();
    const auto found = std::find_if(chapters.begin(), chapters.end(),
                                    [&name](const RoadChapter& chapter) { return chapter.name == name; });
    // Points into the static list, so it stays valid for the rest of the run.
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
    // The chapter, the start-up and every chapter needed, also through the needs of a needed one, in road order.
    std::set<std::string> played{roadChapters().front().name};
    std::vector<const RoadChapter*> open{chapter};
    while (!open.empty()) {
        const RoadChapter* next = open.back();
        open.pop_back();
        // The start-up is in `played` from the beginning, so its insert fails; the second test
        // still lets it through when it is the chapter asked for.
        if (!played.insert(next->name).second && next != chapter)
            continue;
        for (const std::string& needed : next->needs) {
            if (const RoadChapter* more = findChapter(needed); more && !played.count(needed))
                open.push_back(more);
        }
    }
    std::vector<RoadStep> steps;
    for (const RoadChapter& each : roadChapters()) {
        // Going through the list again, not the order of the search, puts the needed chapters in
        // road order.
        if (!played.count(each.name))
            continue;
        std::vector<RoadStep> more = chapterSteps(each.name);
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
