#include "src/store/ActivityDB.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "proto/game.pb.h"
#include "src/app/TimeManager.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "ActivityDB";
const char* const kPartSuffix = ".part";
} // namespace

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
    if (!response || response->activitiesdatas_size() == 0)
        return;
    std::vector<protodata::ActivitiesDataPro> activities;
    for (const protodata::ActivitiesDataPro& activity : response->activitiesdatas()) {
        ENGINE_LOGI(kTag, "daily activities data pro data ===id=%d    title=%s", activity.id(),
                    activity.title().c_str());
        activities.push_back(activity);
    }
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
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(activity.imgurl());
        request->setTag(name);
        request->setResponseCallback([path](engine::HttpClient*, engine::HttpResponse* response) {
            // The store may have been dropped (reset) while the transfer ran.
            ActivityDB::getInstance()->onPictureResponse(path, response);
        });
        _downloading = true;
        engine::HttpClient::getInstance()->send(request);
        return;
    }
}

void ActivityDB::onPictureResponse(const std::string& path, engine::HttpResponse* response) {
    _downloading = false;
    if (!response->isSucceed()) {
        ENGINE_LOGE(kTag, "---FileDownLoadHelper::ErrorCod------=%d", static_cast<int>(response->getResponseCode()));
        return;
    }
    const std::vector<char>& body = *response->getResponseData();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string partPath = path + kPartSuffix;
    if (!files->writeBytes(partPath, body.data(), body.size()) || std::rename(partPath.c_str(), path.c_str()) != 0) {
        ENGINE_LOGE(kTag, "picture of %zu bytes could not be stored at %s", body.size(), path.c_str());
        std::remove(partPath.c_str());
        return;
    }
    loadActRes();
}

void ActivityDB::updateActivityTaskDes() {
    const int now = TimeManager::getInstance()->getCurTime();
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
