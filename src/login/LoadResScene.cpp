/*
 * Fetches a list of zip packages one at a time, unpacks each and then moves on to the first game
 * scene. showUILoadRes starts or retries the work; beginLoadRes picks the first package and
 * loadRes downloads it. The download callbacks store progress or unpack, then hand over to the
 * engine thread, where packageDone chooses the next package, a retry prompt or the end. The
 * package index and the percentage are shared between these threads under indexMutex.
 */
#include "src/login/LoadResScene.h"

#include <algorithm>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/ResPackageBook.h"
#include "src/net/HandlerGame.h"
#include "src/res/ZipArchive.h"
#include "src/store/ActivityDB.h"
#include "src/store/TextDB.h"

using namespace engine;

namespace {

const char* const kTag = "LoadResScene";
const char* const kSecondVersionKey = "resSecDwonloadNextVersion";
const char* const kSecondListKey = "resSecDownloadStr";

KeyValueStore* store() {
    return KeyValueStore::getInstance();
}

} // namespace

LoadResScene* LoadResScene::create() {
    return createWithInit(new LoadResScene);
}

LoadResScene* LoadResScene::createGameScene() {
    return inNewScene(create());
}

LoadResScene::~LoadResScene() {
    // Left set, the prompt would never open a download scene again.
    if (GameManager* manager = GameManager::getExisting()) {
        // Cleared only while it still points here, so a newer scene's entry survives this one's
        // destruction.
        if (manager->getloadResScene() == this)
            manager->setloadResScene(nullptr);
    }
}

bool LoadResScene::init() {
    if (!GameScene::init())
        return false;
    setName("load res scene");
    // Progress display, the failure alert and endScene do nothing until this is set.
    viewReady = true;
    ENGINE_LOGI(kTag, "load res scene init=============");
    initView();
    return true;
}

void LoadResScene::initView() {
    screen = LoadingScreen::build(this, winSize, ClientInfoDB::getInstance()->getVersion());
    background = screen.background;
    progressBar = screen.progressBar;
    loadingLabel = screen.loadingLabel;
    tipLabel = Label::createWithTTF("", LoadingScreen::fontPath(), LoadingScreen::kLabelFontSize, Size::ZERO,
                                    TextHAlignment::LEFT, TextVAlignment::CENTER);
    tipLabel->setColor(Color3B(255, 255, 255));
    tipLabel->setAnchorPoint(Vec2(0, 0.5f));
    tipLabel->setPosition(Vec2(190, 180));
    background->addChild(tipLabel, 1);
}

// --- bookkeeping and downloads ---

void LoadResScene::beginLoadRes() {
    ENGINE_LOGI(kTag, "load res scene begin load res=====================");
    loadStarted = true;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    resBaseUrl = info->getresDownloadUrl();
    nextSecondVersion = info->getNextSecResVersion();
    secondPackages = ResPackageBook::safeNames(info->getsecresStr(), "second packages");
    {
        std::lock_guard<std::mutex> lock(indexMutex);
        packageIndex = 0;
    }
    // Runs before key 103 is read below, because it is given that key along with the new version
    // and list.
    ResPackageBook::recordList(kSecondVersionKey, kSecondListKey, GameManager::useKey(103), nextSecondVersion,
                               secondPackages);

    // Key 102 holds the installed version, key 103 how many packages are in place. With gateway
    // version 4 and 5 packages: installed 3 starts at index 0 whatever the saved count; installed
    // 4 with 2 saved starts at index 2, the third package; installed 4 with 5 saved leaves start
    // at -1 and goes straight to the end.
    const int installed = store()->getInt(GameManager::useKey(102), 0);
    const int saved = store()->getInt(GameManager::useKey(103), 0);
    const int count = static_cast<int>(secondPackages.size());
    int start = -1;
    if (installed < nextSecondVersion && count > 0) {
        start = 0;
    } else if (installed != nextSecondVersion) {
        // Nothing to fetch for this version (an empty list, or a newer install than the gateway's): recorded as
        // in place, or the prompt would find it due for ever.
        ENGINE_LOGI(kTag, "second packages: installed %d, gateway %d with %d packages; nothing to fetch", installed,
                    nextSecondVersion, count);
        store()->setInt(GameManager::useKey(102), nextSecondVersion);
        store()->setInt(GameManager::useKey(103), count);
        store()->flush();
    } else if (saved < count) {
        // A negative stored count would index before the list, so -1 becomes 0.
        start = std::max(saved, 0);
    }
    if (start < 0) {
        nextStep();
        return;
    }
    {
        // The index must be stored before loadRes, which takes the zip's local path from the
        // current package.
        std::lock_guard<std::mutex> lock(indexMutex);
        packageIndex = start;
    }
    loadRes(getWebFileName(secondPackages[static_cast<size_t>(start)]));
}

void LoadResScene::loadRes(const std::string& url) {
    ENGINE_LOGI(kTag, "loadres scene load res =========================== %s", url.c_str());
    currentUrl = url;
    // The URL comes from the caller but the target path from packageIndex, so both must mean the
    // same package.
    ResPackageBook::runKeptDownload(this, this, url, getFromFile(currentPackage()));
}

std::string LoadResScene::getWebFileName(const std::string& name) const {
    // Joined without a separator, so the base must end in its own slash: "res/" and "pack1" give
    // "res/pack1.zip".
    return resBaseUrl + name + ".zip";
}

std::string LoadResScene::getFromFile(const std::string& name) const {
    return ResPackageBook::zipPath(name);
}

std::string LoadResScene::getToFilePath(const std::string& name) const {
    (void)name;
    return FileUtils::getInstance()->writablePath();
}

bool LoadResScene::unzipFile(const std::string& zipPath, const std::string& dir) {
    return ZipArchive::unZipFile(zipPath, dir);
}

ResPackageBook::Sequence LoadResScene::sequence() {
    // A mutex cannot be copied, so the sequence refers to this scene's own and must not outlive
    // the scene.
    return ResPackageBook::Sequence{secondPackages, indexMutex, packageIndex, unzipFailures};
}

int LoadResScene::getPackageIndex() const {
    std::lock_guard<std::mutex> lock(indexMutex);
    return packageIndex;
}

double LoadResScene::getDownloadPercent() const {
    std::lock_guard<std::mutex> lock(indexMutex);
    return downloadPercent;
}

std::string LoadResScene::currentPackage() const {
    std::lock_guard<std::mutex> lock(indexMutex);
    // An empty list, or an index equal to the list's size, gives an empty name instead of a read
    // out of range.
    return packageIndex >= 0 && packageIndex < static_cast<int>(secondPackages.size())
               ? secondPackages[static_cast<size_t>(packageIndex)]
               : std::string();
}

std::string LoadResScene::getDownloadStr() const {
    // Both getters lock indexMutex themselves; holding it here would deadlock, as std::mutex is
    // not recursive.
    const double percent = getDownloadPercent();
    // A percent that is not a number counts as above 0.
    if (secondPackages.empty() || percent <= 0)
        return std::string();
    return ResPackageBook::counterText(getPackageIndex(), secondPackages.size());
}

// --- download worker ---

void LoadResScene::onProgress(double percent, void* helper, std::string url) {
    (void)helper;
    ENGINE_LOGI(kTag, "res scene download on progress ====%.2f  path=%s", percent, url.c_str());
    {
        std::lock_guard<std::mutex> lock(indexMutex);
        downloadPercent = percent;
    }
    // Text and bar are read afresh when the task runs, so they may show a newer percentage than
    // the one that queued it.
    runOnEngineThread([this] {
        if (!viewReady || !isLive())
            return;
        const std::string text = getDownloadStr();
        if (text.empty())
            return;
        tipLabel->setString(text);
        if (progressBar)
            progressBar->setPercentage(static_cast<float>(getDownloadPercent()));
    });
}

void LoadResScene::onSuccess(std::string path) {
    ENGINE_LOGI(kTag, "res scene download success path=%s", path.c_str());
    // Unpacking happens here, before the hand-over, so the engine thread does not wait on the zip;
    // packageDone then sees its result.
    ResPackageBook::unpackDownloaded(
        sequence(), GameManager::useKey(103),
        [this](const std::string& zip, const std::string& dir) { return unzipFile(zip, dir); });
    runOnEngineThread([this] {
        if (isLive())
            packageDone();
    });
}

void LoadResScene::onError(FileDownLoadHelper::ErrorCode code) {
    ENGINE_LOGE(kTag, "res scene download error code=%d", static_cast<int>(code));
    // Set before the alert is queued, so showUILoadRes can still retry if the alert is not shown.
    downloadFailed = true;
    runOnEngineThread([this, code] {
        ENGINE_LOGW(kTag, "response failed");
        ENGINE_LOGW(kTag, "error code: %d", static_cast<int>(code));
        if (viewReady && isLive())
            showFailedAlert();
    });
}

void LoadResScene::packageDone() {
    int next = 0;
    switch (ResPackageBook::nextAfterUnpack(sequence(), next)) {
    case ResPackageBook::Step::Download:
        loadRes(getWebFileName(secondPackages[static_cast<size_t>(next)]));
        break;
    case ResPackageBook::Step::Ask:
        // A package that needs asking about takes the same retry path as a failed download.
        downloadFailed = true;
        showFailedAlert();
        break;
    case ResPackageBook::Step::Done:
        loadEnd();
        break;
    }
}

void LoadResScene::showFailedAlert() {
    TextDB* texts = TextDB::getInstance();
    showAlert(
        texts->getStringById(153), texts->getStringById(154),
        [this](BasePop* pop, _PopEventType) { loadResReTry(pop); }, 1, true);
}

void LoadResScene::loadResReTry(BasePop* pop) {
    (void)pop;
    // Cleared first, so a further showUILoadRes during the retry does not start a second download.
    // A download error leaves the index alone, so the same package is fetched.
    downloadFailed = false;
    loadRes(getWebFileName(currentPackage()));
}

// --- end ---

void LoadResScene::loadEnd() {
    // The version is recorded once the whole sequence is done. Leaving earlier keeps the lower
    // number, and the next beginLoadRes finds the packages still due.
    store()->setInt(GameManager::useKey(102), nextSecondVersion);
    store()->flush();
    nextStep();
}

void LoadResScene::nextStep() {
    // Keeps a second call from scheduling the end twice.
    if (endScheduled)
        return;
    endScheduled = true;
    scheduleOnce(&LoadResScene::endScene, kEndDelay);
}

void LoadResScene::endScene(float dt) {
    (void)dt;
    ENGINE_LOGI(kTag, "end scene ===============");
    if (!viewReady || ended)
        return;
    ended = true;
    ENGINE_LOGI(kTag, "file down load over, goto next scene");
    // Both requests go out before the scene change, and the ended flag above keeps them from being
    // sent twice.
    HandlerGame::getInstance()->requestFriendList();
    ActivityDB::getInstance()->requestActtivityData();
    gotoFirstGame();
}

void LoadResScene::showUILoadRes() {
    // The first call starts the work, a call after a failure retries, and a call while a download
    // is running changes nothing.
    if (!loadStarted)
        beginLoadRes();
    else if (downloadFailed)
        loadResReTry(nullptr);
}
