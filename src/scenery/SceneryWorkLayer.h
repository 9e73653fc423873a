#pragma once
// The work scenery layer: the task scenery of a work place entered without a task there, plus the work
// place's figure on place 20 (character 35; 1 at location 13, 36 at 103) and the resumption of a running
// work job: its pointers and its count-down bar, whose end pays the job by its hours. A work job whose
// point task record is gone is dropped on entering. Engine thread only.

#include <string>
#include <vector>

#include "src/scenery/SceneryTaskLayer.h"

class SceneryWorkLayer : public SceneryTaskLayer {
public:
    static constexpr int kWorkPlace = 20;

    static SceneryWorkLayer* create();
    // The task scenery's set-up, then the work figure.
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    // Places the work figure and resumes the running work job's point task.
    void initRelationPerson();
    int getWorkLocationId() const { return workLocationId; }

protected:
    SceneryWorkLayer() = default;

private:
    int workLocationId = 0;
};
