#pragma once
// The microblog pop: the social panel listing feed posts (data type 0) or the local star ranking (otherwise).
// A tapped post opens a detail card sliding in over the table; a tapped star goes to the panel's person card.
// When the panel has closed, a due feed post is queued as a pop-up and the owner's callback runs. Nothing in
// the game opens it: `create`, then one of the two `initData` forms.
//
//   Set-up    create, init (the star table), initData(feeds, callback), initData(callback: the own row
//             selected and in view)
//   Rows      createTableCell (createTableViewCellStars / createTableViewCellFeed), numberOfCellsInTableView,
//             tableCellSizeForIndex, feedRowText
//   Taps      tableCellTouched, createFeedInfo, createPerson
//   Closing   removePopCallBack
//
// The feed posts are not owned. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "src/home/InterflowPop.h"

class NoticeData;

class WeiBoPop : public InterflowPop {
public:
    static constexpr float kRowWidth = 528;
    static constexpr float kRowHeight = 110;
    static constexpr size_t kFeedCut = 90;
    static constexpr int kDimOpacity = 178;

    static WeiBoPop* create();
    ~WeiBoPop() override;
    bool init() override;

    void initData(std::vector<NoticeData*> feeds, TabCallback callback);
    void initData(TabCallback callback);
    // The panel's interflow callback: only the closing panel ("remove") queues a due post and calls the owner.
    void removePopCallBack(engine::Ref* sender);

    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    engine::Node* createTableCell(ssize_t idx) override;

    virtual TabCallback getTabCallback() const { return tabCallback; }
    virtual void setTabCallback(TabCallback callback) { tabCallback = std::move(callback); }

    engine::Node* createTableViewCellFeed(int index);
    engine::Node* createTableViewCellStars(int index);
    // The detail card of `feed` with its top-right corner at `position`.
    engine::Node* createFeedInfo(const engine::Vec2& position, const NoticeData* feed);
    // Shows star `index` on the person card.
    void createPerson(int index);
    // The feed row's text: whole up to 90 bytes, else two spaces, the first 90 bytes (backed off to a
    // character start) and "...".
    static std::string feedRowText(const std::string& joined);
    // The joined text of a post: name, microblog name and post text, blank-separated.
    static std::string joinedText(const NoticeData* feed);

protected:
    WeiBoPop();

private:
    std::vector<NoticeData*> feeds;
    engine::Label* gradeLabel = nullptr;
    TabCallback tabCallback;
};
