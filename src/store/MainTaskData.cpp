/*
 * Parses the packed text fields of a task into numbers and owned objects. Start talks and story
 * people become one object per ";" piece, while the reward and feed texts lose a leading marker
 * character before they are split. The list getters build a new vector of plain pointers on each
 * call, and the objects behind them live as long as the record.
 */
#include "src/store/MainTaskData.h"

#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
template <class T> std::vector<T*> pointersOf(const std::vector<std::unique_ptr<T>>& owned) {
    std::vector<T*> list;
    list.reserve(owned.size());
    for (const auto& item : owned)
        list.push_back(item.get());
    return list;
}

bool holds(const std::string& text, char c) {
    return text.find(c) != std::string::npos;
}
} // namespace

MainTaskData::MainTaskData() = default;
MainTaskData::~MainTaskData() = default;

void MainTaskData::setStartData(const std::string& text) {
    // Pieces are appended to the talks already held, so a second call adds to the list and does
    // not replace it.
    for (const std::string& piece : Tools::getDelimitedVec(text, ";")) {
        if (piece == "null")
            continue;
        auto talk = std::make_unique<TalkDirectData>();
        talk->setData(piece);
        _startTalks.push_back(std::move(talk));
    }
}

void MainTaskData::setRewardData(const std::string& text) {
    // An empty text must stop here, because `substr(1)` throws on it.
    if (text.empty() || text == "null")
        return;
    const std::string rest = text.substr(1);
    // The 'r' is looked for in the whole text, '#' and 's' only after the first character.
    // "r100#50s3" splits at '#' into "100" and "50s3", then at 's', giving money 100, experience
    // 50 and stamina 3. Rewards the text does not name keep their values.
    if (holds(text, 'r')) {
        if (holds(rest, '#') && holds(rest, 's')) {
            const std::vector<std::string> money = Tools::getDelimitedVec(rest, "#");
            setrewardMoney(TaskText::numberAt(money, 0));
            const std::vector<std::string> expStamina = Tools::getDelimitedVec(TaskText::pieceAt(money, 1), "s");
            setrewardExp(TaskText::numberAt(expStamina, 0));
            setrewardStamina(TaskText::numberAt(expStamina, 1));
        } else if (holds(rest, '#')) {
            // "r100#50" gives money 100 and experience 50.
            const std::vector<std::string> pieces = Tools::getDelimitedVec(rest, "#");
            setrewardMoney(TaskText::numberAt(pieces, 0));
            setrewardExp(TaskText::numberAt(pieces, 1));
        } else if (holds(rest, 's')) {
            const std::vector<std::string> pieces = Tools::getDelimitedVec(rest, "s");
            setrewardMoney(TaskText::numberAt(pieces, 0));
            setrewardStamina(TaskText::numberAt(pieces, 1));
        } else {
            setrewardMoney(TaskText::number(rest));
        }
    } else if (holds(text, '#')) {
        // Without an 'r' the first character is the '#' marker in a text such as "#50s3", which
        // gives experience 50 and stamina 3.
        if (holds(rest, 's')) {
            const std::vector<std::string> pieces = Tools::getDelimitedVec(rest, "s");
            setrewardExp(TaskText::numberAt(pieces, 0));
            setrewardStamina(TaskText::numberAt(pieces, 1));
        } else {
            setrewardExp(TaskText::number(rest));
        }
    } else {
        // With neither 'r' nor '#', a text such as "s3" leaves 3 as the stamina.
        setrewardStamina(TaskText::number(rest));
    }
}

void MainTaskData::setFeed(const std::string& text) {
    if (text.empty() || text == "null")
        return;
    std::vector<int> ids;
    // "$3$7" loses its first '$' and yields the ids 3 and 7. Dropping it keeps the split from
    // starting with an empty piece.
    for (const std::string& piece : Tools::getDelimitedVec(text.substr(1), "$"))
        ids.push_back(TaskText::number(piece));
    setFeedIds(std::move(ids));
}

void MainTaskData::setStoryPeople(const std::string& text) {
    for (const std::string& piece : Tools::getDelimitedVec(text, ";")) {
        auto person = std::make_unique<StoryPeople>();
        person->setData(piece);
        _storyPeople.push_back(std::move(person));
    }
}

void MainTaskData::pushTask(std::unique_ptr<ItemData> child) {
    // A null child is ignored, so the pointers from `getTaskVec` are never null.
    if (child)
        _children.push_back(std::move(child));
}

std::vector<ItemData*> MainTaskData::getTaskVec() const {
    // The children come in the order they were pushed.
    return pointersOf(_children);
}

std::vector<TalkDirectData*> MainTaskData::getStartDataVec() const {
    return pointersOf(_startTalks);
}

std::vector<StoryPeople*> MainTaskData::getStoryPeopleVec() const {
    return pointersOf(_storyPeople);
}
