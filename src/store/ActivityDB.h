#pragma once
// The server's daily activities for the run: the list of the last reply that held any, the pictures of the
// activities fetched one after another into "act_img/" of the writable path, the tasks of finished
// activities taken out of the task state, and the questions the screens ask about the list.
//
//   List        requestActtivityData, onDailyActivitiesDataPro, updateActivityData,
//               get/setActiviesDataVec, get/setIsFirstReqAct
//   Questions   getActivitiesIdByTaskId, getCurActWorkable
//   Pictures    loadActRes, getPictureName, getPicturePath
//   Tasks       updateActivityTaskDes
//
// A picture is fetched by the download worker (FileDownLoadHelper) into "<name>.part", which a later list
// resumes, and renamed to its name only once the whole file arrived, so a broken transfer never passes for a
// present picture. At most one picture download runs at a time, and none while another download runs (the chain
// goes on after it); a failed one is logged with its code and ends the chain. Engine thread only; the download
// worker owns its own delegate, which only logs and posts, and whose posted steps do nothing once this store has
// been reset.

#include <memory>
#include <string>
#include <vector>

#include "proto/base.data.pb.h"
#include "src/net/HandlerGame.h"

namespace engine {
struct SingletonAccess;
} // namespace engine

class ActivityDB : public HandlerGame::Listener {
public:
    // Activity kinds and states that carry meaning here.
    static constexpr int kTypeTask = 4; // holds a task of the player's task engine
    static constexpr int kTypeNeverWork = 1;
    static constexpr int kStateWorkable = 1;
    static constexpr const char* kPictureFolder = "act_img/";

    static ActivityDB* getInstance();
    ~ActivityDB() override;

    // Asks the server for the list; the reply comes to onDailyActivitiesDataPro.
    void requestActtivityData();
    // Stores a non-empty list; the first such reply of the run also starts the pictures and removes the tasks
    // of finished activities.
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) override;
    // Replaces every stored activity of the same id with a copy; a new id is not added.
    void updateActivityData(const protodata::ActivitiesDataPro& activity);
    // The id of the first task activity whose task has that id; 0 when none.
    int getActivitiesIdByTaskId(int taskId) const;
    // True while an activity of a kind other than 1 is workable and now lies in [start, end).
    bool getCurActWorkable() const;

    virtual std::vector<protodata::ActivitiesDataPro> getActiviesDataVec() const { return _activities; }
    virtual void setActiviesDataVec(std::vector<protodata::ActivitiesDataPro> activities) {
        _activities = std::move(activities);
    }
    virtual bool getIsFirstReqAct() const { return _isFirstReqAct; }
    virtual void setIsFirstReqAct(bool value) { _isFirstReqAct = value; }

    // Starts the download of the first missing picture of the list, if any and no download is running.
    void loadActRes();
    // Takes the tasks of finished activities out of the task state.
    void updateActivityTaskDes();

    // The picture's file name: the last "/" piece of the address without its query; empty when that piece
    // holds no "png" or is not a plain file name.
    static std::string getPictureName(const std::string& imgUrl);
    // writable path + "act_img/" + name.
    static std::string getPicturePath(const std::string& name);
    bool isDownloading() const { return _downloading; }

private:
    friend struct engine::SingletonAccess;
    ActivityDB();
    // Engine thread: the picture at `path` arrived whole.
    void onPictureDone(const std::string& path);
    void onPictureFailed();

    // The delegate the download worker owns (ActivityDB.cpp): it only posts, and its posted steps act only
    // while `_alive`, this store's token, lives; a reset while a picture downloads leaves them nothing to do.
    struct PictureDownload;
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);

    std::vector<protodata::ActivitiesDataPro> _activities;
    bool _isFirstReqAct = true;
    bool _downloading = false;
};
