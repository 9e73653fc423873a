#pragma once
// Keeper of the packed progress text of the player record: records by type, written back whole on every
// change. Only the operations the router uses so far; the record tags come with the task engine.

#include <map>
#include <memory>
#include <string>

#include "src/store/BranchData.h"

namespace engine {
struct SingletonAccess;
}

// Record numbers of the progress text.
enum _desDataType {
    DesData_Branch = 0,
    DesData_Engagement = 2,
    DesData_TriggerTasks = 11,
    DesData_AssignedTasks = 22,
    DesData_AlreadyApartment = 6,
    DesData_PointerType = 24,
};

class ManagerUserDataDes {
public:
    static ManagerUserDataDes* getInstance();

    // Replaces one record's value and rewrites the player record's progress text.
    void alterUserDataDes(int type, const std::string& value);
    // The value of one record; empty when absent.
    std::string getUserDataDes(int type) const;
    // The engagement record `EN` (record 2); empty when absent.
    std::string getEngagementData() const { return getUserDataDes(DesData_Engagement); }
    // The open trigger tasks `TT` (record 11): "id:value" entries joined by "~".
    std::string getTriggerTaskId() const { return getUserDataDes(DesData_TriggerTasks); }
    // Rewrites the completed assigned tasks `CA` (record 22, "id:count" entries joined by "~") without the
    // entries of that task id; the others keep their order.
    void removeAsignTask(int taskId);
    // A "~"-joined record of "id:value" entries without the entries of that task id, the others in order.
    static std::string withoutTask(const std::string& record, int taskId);
    // The pointer task type recorded for the current scene (record 24); 0 when absent.
    int getCurScenePointerType() const;
    // The branch task on offer (record "BR", seven fields joined by "/"), or null when there is none.
    std::unique_ptr<BranchData> getBranchData() const;
    void clearData() { _records.clear(); }

private:
    friend struct engine::SingletonAccess;
    ManagerUserDataDes() = default;

    std::map<int, std::string> _records;
};
