#pragma once
// The private-car bar of a home scenery: a strip sliding up from the bottom edge that lists every owned car
// (a single furniture record with pos_id 1000 or more; one owned twice is listed twice). Touching a car makes
// it the private car at once and repaints the scenery's car button; OK asks the scenery to close the bar.
//
//   Set-up   create, init (loadAllData, initBaseView), setSceneryLayer, setCar
//   Table    the data source and delegate (cells 110 x 100, built afresh with the normal frame)
//   Buttons  onBtnClick_Left_Right (600-point pages), onBtnClick_OK
//
// Engine thread only; the scene graph owns the bar.

#include <map>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "src/store/FurnitureData.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class BaseButton;
class SceneryLayer;

class CarBar : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr float kSwallowTop = 115;

    // A new bar, autoreleased; null when `init` fails.
    static CarBar* create();
    bool init() override;
    void loadAllData();
    void initBaseView();

    // The private-car button whose picture follows the chosen car (not owned).
    void setCar(BaseButton* button) { car = button; }
    BaseButton* getCar() const { return car; }
    // The scenery layer (not owned).
    void setSceneryLayer(SceneryLayer* layer) { sceneryLayer = layer; }
    SceneryLayer* getSceneryLayer() const { return sceneryLayer; }

    // Claims every touch; swallows those starting at y 115 or below.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }

    void onBtnClick_Left_Right(engine::Ref* sender);
    void onBtnClick_OK(engine::Ref* sender);

    // ---- state, for tests ----
    const std::vector<int>& getCarIds() const { return carIds; }
    int getSelectedIndex() const { return selectedIndex; }
    engine::TableView* getCarTable() const { return carTable; }
    BaseButton* getOkButton() const { return okButton; }

protected:
    CarBar() = default;

private:
    SceneryLayer* sceneryLayer = nullptr;
    BaseButton* car = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::TableView* carTable = nullptr;
    int selectedIndex = -1;
    std::map<int, FurnitureData> carFurniture;
    std::vector<int> carIds;
    BaseButton* okButton = nullptr;
};
