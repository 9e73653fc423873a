#pragma once
// One contestant card of the fashion week: a dressed figure over a name box with the rank badge, the name,
// the caption and the votes received, and a vote button shown only in vote mode. Engine thread only.

#include <functional>

#include "engine/scene/Node.h"
#include "proto/base.data.pb.h"

namespace engine {
class Label;
class Ref;
class Sprite;
} // namespace engine

class AutoPeople;
class BaseButton;

class FashionWeekPeople : public engine::Node {
public:
    static FashionWeekPeople* create();
    bool init() override;

    // Dresses the figure in the record's clothes and sex (a man stands 10 lower) and shows its name and votes.
    void setInfo(const protodata::PlayerDataPro& record);
    // The card's number (1 to 3): its badge "fashion_<n>.png" and the vote button's tag, calling `handler`.
    void setBtnVote(int number, std::function<void(engine::Ref*)> handler);
    // Vote button visible = flag.
    void setVote(bool flag);
    // Rank badge visible = flag.
    void setShow123(bool flag);

    AutoPeople* getFigure() const { return figure; }
    engine::Sprite* getBadge() const { return badge; }
    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getVotesLabel() const { return votesLabel; }
    BaseButton* getVoteButton() const { return voteButton; }

protected:
    FashionWeekPeople() = default;

private:
    AutoPeople* figure = nullptr;
    engine::Sprite* badge = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* votesLabel = nullptr;
    BaseButton* voteButton = nullptr;
    engine::Sprite* nameBox = nullptr;
    std::function<void(engine::Ref*)> voteHandler;
};
