/*
 * Keeps the last non-empty activity list in memory and derives the picture files and the task
 * clean-up from it. The first stored list starts a chain: loadActRes starts one download and
 * returns, the delegate posts the result to the engine thread, and onPictureDone calls loadActRes
 * again until no picture is missing. A failure breaks the chain. The list and the download flag
 * are touched on the engine thread only, so they need no lock.
 */
#include "src/store/ActivityDB.h"

#include <cstdio>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "proto/game.pb.h"
#include "src/app/TimeManager.h"
#include "src/net/FileDownDelegate.h"
#include "src/net/FileDownLoadHelper.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/OutsidePicture.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "ActivityDB";
} // namespace

// Holds the store's token weakly, so a running download does not keep it alive. A store built
// after a reset has a token of its own, so a late result of the old download cannot clear the new
// store's flag.
struct ActivityDB::PictureDownload : FileDownDelegate {
    explicit PictureDownload(std::weak_ptr<const int> store) : store(std::move(store)) {}
    virtual ~PictureDownload() = default;
    void onError(FileDownLoadHelper::ErrorCode code) override {
        ENGINE_LOGE(kTag, "---FileDownLoadHelper::ErrorCod------=%d", static_cast<int>(code));
        engine::runOnEngineThread([alive = store] {
            if (alive.lock())
                ActivityDB::getInstance()->onPictureFailed();
        });
    }
    void onSuccess(std::string filePath) override {
        // The path is captured by value because the step runs after this call has returned.
        engine::runOnEngineThread([alive = store, filePath] {
            if (alive.lock())
                ActivityDB::getInstance()->onPictureDone(filePath);
        });
    }
    // A picture past the decoded-size cap is refused before it takes its name (a file check: worker-safe).
    bool acceptDownload(const std::string& path) override { return OutsidePicture::acceptFile(path); }
    std::weak_ptr<const int> store;
};

ActivityDB* ActivityDB::getInstance() {
    return engine::processSingleton<ActivityDB>();
}

ActivityDB::ActivityDB() {
    HandlerGame::getInstance()->registerListener(this);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->writablePath() + kPictureFolder;
    if (!files->directoryExists(folder))
        files->createDirectory(folder);
}

ActivityDB::~ActivityDB() {
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

void ActivityDB::requestActtivityData() {
    HandlerGame::getInstance()->requestDailyActivitesDataPro();
}

void ActivityDB::onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) {
    // An empty reply keeps the previous list and leaves the first-reply flag set, so the next
    // reply with content still does the first-time work.
    if (!response || response->activitiesdatas_size() == 0)
        return;
    std::vector<protodata::ActivitiesDataPro> activities;
    for (const protodata::ActivitiesDataPro& activity : response->activitiesdatas()) {
        ENGINE_LOGI(kTag, "daily activities data pro data ===id=%d    title=%s", activity.id(),
                    activity.title().c_str());
        activities.push_back(activity);
    }
    // Must come before the two steps below, which read the stored list.
    setActiviesDataVec(std::move(activities));
    if (_isFirstReqAct) {
        _isFirstReqAct = false;
        loadActRes();
        updateActivityTaskDes();
    }
}

void ActivityDB::updateActivityData(const protodata::ActivitiesDataPro& activity) {
    for (protodata::ActivitiesDataPro& stored : _activities) {
        if (stored.id() == activity.id())
            stored = activity;
    }
}

int ActivityDB::getActivitiesIdByTaskId(int taskId) const {
    for (const protodata::ActivitiesDataPro& activity : _activities) {
        if (activity.activitiestype() == kTypeTask && activity.acttaskdata().taskid() == taskId)
            return activity.id();
    }
    return 0;
}

bool ActivityDB::getCurActWorkable() const {
    const int now = TimeManager::getInstance()->getCurTime();
    for (const protodata::ActivitiesDataPro& activity : _activities) {
        // With start 100 and end 200, time 100 counts and time 200 does not.
        if (activity.actstate() == kStateWorkable && activity.activitiestype() != kTypeNeverWork &&
            activity.starttime() <= now && now < activity.endtime())
            return true;
    }
    return false;
}

std::string ActivityDB::getPictureName(const std::string& imgUrl) {
    // The query and fragment are not part of the file name.
    const std::string address = imgUrl.substr(0, imgUrl.find_first_of("?#"));
    const std::vector<std::string> pieces = Tools::getDelimitedVec(address, "/");
    if (pieces.empty())
        return std::string();
    const std::string& name = pieces.back();
    // "png" may stand anywhere in the piece. The name comes from the server and is appended to the
    // writable path, so one that could lead out of the folder gives the empty string, which
    // loadActRes skips.
    if (name.find("png") == std::string::npos || name == "." || name == ".." ||
        !engine::FileUtils::isConfinedName(name))
        return std::string();
    return name;
}

std::string ActivityDB::getPicturePath(const std::string& name) {
    return engine::FileUtils::getInstance()->writablePath() + kPictureFolder + name;
}

void ActivityDB::loadActRes() {
    if (_downloading)
        return;
    // Each call scans from the start and keeps no position: a file on disk is what marks a picture
    // as done.
    for (const protodata::ActivitiesDataPro& activity : _activities) {
        const std::string name = getPictureName(activity.imgurl());
        if (name.empty()) {
            ENGINE_LOGW(kTag, "not find image");
            continue;
        }
        const std::string path = getPicturePath(name);
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            std::fclose(file);
            ENGINE_LOGI(kTag, "image already exists");
            continue;
        }
        // The downloader ignores a start while another download runs: the chain goes on after it.
        if (FileDownLoadHelper::getIsDownloading()) {
            ENGINE_LOGI(kTag, "another download is running; the picture %s waits for it", name.c_str());
            // The download flag is still false here, so the later call gets past the guard at the
            // top.
            FileDownLoadHelper::runWhenIdle([] { ActivityDB::getInstance()->loadActRes(); });
            return;
        }
        // Set before the start, so that the result, whichever it is, clears it afterwards.
        _downloading = true;
        FileDownLoadHelper::getInstance()->runFileDownThread(std::make_shared<PictureDownload>(_alive),
                                                             activity.imgurl(), path);
        return;
    }
}

void ActivityDB::onPictureFailed() {
    // No new scan here: it would pick the same missing picture again and could repeat the failure
    // without end.
    _downloading = false;
}

void ActivityDB::onPictureDone(const std::string& path) {
    (void)path; // in place: the downloader renames a whole file only
    // Cleared first, or loadActRes would return at its guard and the chain would stop.
    _downloading = false;
    loadActRes();
}

void ActivityDB::updateActivityTaskDes() {
    const int now = TimeManager::getInstance()->getCurTime();
    // With start 100 and end 200, both 100 and 200 still lie inside the span. The activities stay
    // in the list; only the task state changes.
    for (protodata::ActivitiesDataPro& activity : _activities) {
        // "Workable" task activities count as finished here, like the ones outside their time span.
        const bool finished = (activity.activitiestype() == kTypeTask && activity.actstate() == kStateWorkable) ||
                              activity.starttime() > now || now > activity.endtime();
        if (!finished)
            continue;
        const int taskId = activity.mutable_acttaskdata()->taskid();
        ManagerUserDataDes::getInstance()->removeAsignTask(taskId);
        TriggerTaskVecManager::getInstance()->removeTriggerIds(taskId);
    }
}
