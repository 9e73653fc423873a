#pragma once
// The task records of the run: a main-task table and a trigger-task table, each task id -> MainTaskData,
// filled from the server's task records (`TaskDataPro`) by the reply handlers and the daily activities.
//
//   Adding     addMainTaskData, addTriggerTaskData (the first record of an id stays for the run)
//   Building   getMTaskData (one server record -> a new task record, through the record's parsers)
//   Lookups    getItem, getTriggerItem, getMainTaskCount
//   Reset      clearData (log-out; the runners and menus drop their pointers first)
//   Debugging  mainTaskTalkEnd, getUserInfo (nothing calls them)
//
// The store owns every record; the pointers it hands out stay valid until `clearData`. The server's trigger
// field is read here: tokens joined by ";", "t<id>" the trigger task to open, "m<id>" the next main task,
// "a" task ahead of schedule, "e" wait for the trigger tasks. Engine thread only.

#include <map>
#include <memory>

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class TaskDataPro;
}

class MainTaskData;

class MainTaskDB {
public:
    static MainTaskDB* getInstance();
    ~MainTaskDB();

    // Builds and keeps a record for the server's task unless the table already holds its id.
    void addMainTaskData(const protodata::TaskDataPro& task);
    void addTriggerTaskData(const protodata::TaskDataPro& task);
    // A new record built from the server's task (owned by the caller).
    static std::unique_ptr<MainTaskData> getMTaskData(const protodata::TaskDataPro& task);

    // The main / trigger task of that id (owned by the store), or null.
    MainTaskData* getItem(int id) const;
    MainTaskData* getTriggerItem(int id) const;
    // The number of main tasks the login reply announced.
    int getMainTaskCount() const;

    // Empties both tables.
    void clearData();

    // Sets the player's current child task index; the first argument is not used.
    void mainTaskTalkEnd(int unused, int child);
    // Logs the "cur_child_task_id" of the "user" row with that id in the main content database.
    void getUserInfo(int id);

private:
    friend struct engine::SingletonAccess;
    MainTaskDB();

    using Table = std::map<int, std::unique_ptr<MainTaskData>>;
    static void addTo(Table& table, const protodata::TaskDataPro& task);

    Table _mainTasks;
    Table _triggerTasks;
};
