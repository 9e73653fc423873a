/*
 * Splits a child task's data text into an optional count-down and a body, then stores the body as
 * the talks, point record, number or text its kind calls for. The kind steers the whole parse, so
 * it has to be set before setData runs. Parsed talks and point records belong to the child, and
 * getspeakDataVec only lends raw pointers to them.
 */
#include "src/store/ItemData.h"

#include "src/util/TaskText.h"
#include "src/util/Tools.h"

ItemData::ItemData() = default;
ItemData::~ItemData() = default;

std::vector<TalkDirectData*> ItemData::getspeakDataVec() const {
    std::vector<TalkDirectData*> talks;
    talks.reserve(speakDataVec.size());
    for (const auto& talk : speakDataVec)
        talks.push_back(talk.get());
    return talks;
}

void ItemData::setspeakDataVec(std::vector<std::unique_ptr<TalkDirectData>> talks) {
    speakDataVec = std::move(talks);
}

void ItemData::setData(const std::string& text) {
    // Everything after the last ";" is the count-down, so a body holding ";" needs the count-down part.
    std::string body = text;
    // For a clothes task "12;60" gives the id 12 and 60 seconds. Without a ";" the whole text is
    // the body and the count-down keeps the value it had.
    const size_t last = text.rfind(';');
    if (last != std::string::npos) {
        setcountTime(TaskText::number(text.substr(last + 1)));
        body = text.substr(0, last);
    }
    switch (gettaskType()) {
    case MainTaskType_Talk:
    case MainTaskType_Phone:
        for (const std::string& piece : Tools::getDelimitedVec(body, ";")) {
            auto talk = std::make_unique<TalkDirectData>();
            talk->setData(piece);
            // Talks are added behind those already held, whereas a point record takes the place of
            // the earlier one.
            speakDataVec.push_back(std::move(talk));
        }
        break;
    case MainTaskType_SinglePoint: {
        auto point = std::make_unique<PointerData>();
        point->setData(body);
        setsinglePointerData(std::move(point));
        break;
    }
    case MainTaskType_ManyPoint: {
        auto points = std::make_unique<PointerDirectData>();
        points->setData(body);
        setpointerData(std::move(points));
        break;
    }
    case MainTaskType_Clothes:
        setclothesId(TaskText::number(body));
        break;
    case MainTaskType_GoTo:
    case MainTaskType_ActAt:
        setlocationId(TaskText::number(body));
        break;
    case MainTaskType_FansLevel:
        setlevel(body);
        break;
    case MainTaskType_CountScenery37:
    case MainTaskType_CountAnywhere:
    case MainTaskType_CountScenery2:
    case MainTaskType_CountType3:
        setCompleteTaskNum(TaskText::number(body));
        break;
    default: // 7 and unknown kinds: the body is not read
        break;
    }
}
