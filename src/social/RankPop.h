#pragma once
// The rankings pop: the local star ranking and the server's world ranking of players (paged, CMD_RANK) on two
// tabs. For the selected entry it shows the dressed figure; for a world player also a profile panel filled from
// CMD_USERINFO (name, level, age and horoscope, place, signature, photo wall), a visit to one of that player's
// apartments and that player's card.
//
//     home->addChild(RankPop::create(), 1001);   // the first world page is asked for at once
//
//   Creation   create, init (named "rank pop"), initBaseView, updateView
//   Replies    onRankResp (a world page), onUerInfoResp (the profile panel, whoever asked)
//   Buttons    onCloseBtnClick, onBtnClick_Data_Image, onChangeTypeBtnClick, onSeeHouseAndMedal,
//              onChangePageBtnClick
//   Rows       createTableCellStarsRank, createTableCellWorldRank, tableCellTouched, createPerson, setPlayerInfo
//   Shared     fansLvToLower, fansGradeImage, createFansGrade (the fan-grade image, also the phone book's);
//              changeOfPlace (a star row's change-of-place image and text, also the microblog's)
//
// World pages are kept by page number: a page already held is not taken again, and a page not held yet (asked
// for, or never answered) shows no rows; rows are placed by the rows of the pages before theirs. The pop swallows
// every touch and closes only by its close button. Engine thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "proto/base.data.pb.h"
#include "src/net/HandlerGame.h"
#include "src/store/MedalData.h"
#include "src/store/TopStarsDB.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;
class Sprite;
} // namespace engine

class AutoPeople;
class AutoText;
class BaseButton;
class PhotoWall;

class RankPop : public engine::Layer,
                public engine::TableViewDataSource,
                public engine::TableViewDelegate,
                public HandlerGame::Listener {
public:
    static constexpr int kRowOpacity = 178;
    static constexpr int kSelectedOpacity = 255;
    static constexpr int kMaxRowMedals = 4;
    static constexpr int kGuideStep = 42;
    // Text ids.
    static constexpr int kEmptyText = 104;
    static constexpr int kStarFansText = 105;
    static constexpr int kStatusText = 106;
    static constexpr int kNameCaptionText = 212;

    enum RankType { Rank_Stars = 0, Rank_World = 1 };

    static RankPop* create();
    ~RankPop() override;
    bool init() override;
    // Claims and swallows every touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // --- replies ---
    void onRankResp(protodata::RankResponse* response) override;
    void onUerInfoResp(protodata::UerInfoResponse* response) override;

    // --- buttons ---
    void onCloseBtnClick(engine::Ref* sender);
    void onBtnClick_Data_Image(engine::Ref* sender);
    void onChangeTypeBtnClick(engine::Ref* sender);
    void onSeeHouseAndMedal(engine::Ref* sender);
    void onChangePageBtnClick(engine::Ref* sender);

    // --- table ---
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // --- shared rules ---
    // "A".."F", "S", "SS", "SSS" in lower case; any other text unchanged.
    static std::string fansLvToLower(const std::string& grade);
    // "rank_" + the lower-case grade of `fans` + ".png".
    static std::string fansGradeImage(int fans);
    // "xinxin_bg.png" with the grade image of `fans` on it, 1 left and 2 down from its centre.
    static engine::Sprite* createFansGrade(int fans);
    // A star row's change of place: "rank_up.png" with "+n" above 0, "rank_down.png" with "-n" below, and
    // "rank_up.png" with "0" at 0.
    struct ChangeOfPlace {
        std::string image;
        std::string text;
    };
    static ChangeOfPlace changeOfPlace(int preRank);
    // The birth label: (this local year - the year option's id) and " " for a known year, then the horoscope's
    // name; a year of this year shows 0.
    static std::string birthText(int yearId, int horoscopeId);

    // --- read by tests ---
    int getRankType() const { return rankType; }
    int getCurPage() const { return curPage; }
    int getPageCount() const { return pageCount; }
    // The rows of a page, 0 for one not held.
    int getPageRowCount(int page) const;
    // Rows of every page held, in page order.
    const std::vector<protodata::PlayerDataPro>& getWorldList() const { return worldList; }
    int getSelectedStar() const { return selectedStar; }
    int getSelectedWorldRow() const { return selectedWorldRow; }
    const protodata::PlayerDataPro& getSelectedRecord() const { return selectedRecord; }
    const std::string& getSelectedUid() const { return selectedUid; }
    engine::Scale9Sprite* getFrame() const { return frame; }
    BaseButton* getCloseButton() const { return closeButton; }
    engine::TableView* getTableView() const { return tableView; }
    BaseButton* getDataTab(int tag) const { return tag == 1 ? dataTabA : dataTabB; }
    BaseButton* getStarTab() const { return starTab; }
    BaseButton* getWorldTab() const { return worldTab; }
    BaseButton* getVisitButton() const { return visitButton; }
    BaseButton* getMedalsButton() const { return medalsButton; }
    BaseButton* getPageButton(int tag) const { return tag == 1 ? pageUp : pageDown; }
    engine::Node* getPageNode() const { return pageNode; }
    engine::Label* getPageLabel() const { return pageLabel; }
    engine::Label* getEmptyLabel() const { return emptyLabel; }
    engine::Scale9Sprite* getProfilePanel() const { return profilePanel; }
    engine::Sprite* getFigurePanel() const { return figurePanel; }
    AutoPeople* getFigure() const { return figure; }
    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getLevelLabel() const { return levelLabel; }
    engine::Label* getBirthLabel() const { return birthLabel; }
    engine::Label* getPlaceLabel() const { return placeLabel; }
    AutoText* getSignText() const { return signText; }
    PhotoWall* getPhotoWall() const { return photoWall; }

protected:
    RankPop();

private:
    void initBaseView();
    void initProfilePanel();
    void updateView();
    engine::Node* createTableCellStarsRank(int index);
    engine::Node* createTableCellWorldRank(int index);
    engine::Node* rowBase(int place, int fans, bool selected);
    void createPerson(int index);
    void setPlayerInfo(int index);
    void showDataPanel(bool profile);
    // The index in the world list of the current page's first row.
    int pageOffset() const;
    void rebuildWorldList();
    void closeSelf();
    void shrinkFrameEnd();

    int rankType = Rank_World;
    TopStarsDB::Stars stars; // shared with the star store
    std::vector<protodata::PlayerDataPro> worldList;
    std::vector<MedalData> medals;
    std::map<int, std::vector<protodata::PlayerDataPro>> pages; // by page number
    int loadedPages = 0;                                        // the page of the last reply taken
    int curPage = 0;
    int pageCount = 0;
    int selectedStar = 0;
    engine::Vec2 savedStarOffset;
    int selectedWorldRow = 0;
    protodata::PlayerDataPro selectedRecord;
    std::string selectedUid;
    engine::Vec2 frameStart;

    // Views: children, owned by the scene graph.
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Node* container = nullptr;
    engine::Scale9Sprite* frame = nullptr;
    BaseButton* closeButton = nullptr;
    BaseButton* dataTabA = nullptr;
    BaseButton* dataTabB = nullptr;
    engine::Scale9Sprite* profilePanel = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* levelLabel = nullptr;
    engine::Label* birthLabel = nullptr;
    engine::Label* placeLabel = nullptr;
    AutoText* signText = nullptr;
    PhotoWall* photoWall = nullptr;
    engine::Sprite* figurePanel = nullptr;
    AutoPeople* figure = nullptr;
    engine::TableView* tableView = nullptr;
    BaseButton* starTab = nullptr;
    BaseButton* worldTab = nullptr;
    BaseButton* visitButton = nullptr;
    BaseButton* medalsButton = nullptr;
    engine::Node* pageNode = nullptr;
    BaseButton* pageUp = nullptr;
    BaseButton* pageDown = nullptr;
    engine::Label* pageLabel = nullptr;
    engine::Label* emptyLabel = nullptr;
};
