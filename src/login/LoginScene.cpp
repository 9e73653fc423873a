/*
 * Runs the start-up from the channel login to the server choice. A successful login leads to the
 * gateway address lookup, then the gateway login, whose reply decides between a client update, the
 * resource downloads and going straight on. The database comes first, then the first packages one
 * at a time, then the texture preload, whose end opens the server choice. Download callbacks
 * arrive on a worker thread and post their follow-up to the engine thread, where it acts only
 * while the scene is live. packageIndex is shared by both threads and is read and written under
 * indexMutex.
 */
#include "src/login/LoginScene.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <arpa/inet.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "proto/base.data.pb.h"
#include "proto/command.interface.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/login/ResPackageBook.h"
#include "src/res/ResPathManager.h"
#include "src/res/SourceCtrl.h"
#include "src/res/ZipArchive.h"
#include "src/store/BaseDB.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"
#include "src/util/Tools.h"

using namespace engine;

namespace {

const char* const kTag = "LoginScene";
// These spellings are the stored keys themselves: changing one would orphan the records already on
// the device.
const char* const kFirstVersionKey = "resFirstDwonloadNextVersion";
const char* const kFirstListKey = "resFirstDownloadStr";
// Takes the recorded version: 7 gives "data_7.db3".
const char* const kDatabaseName = "data_%d.db3";
constexpr size_t kLoggedBodyBytes = 200;

// The sprite sheets of the start-up preload, in order (base names: image + ".png", frames + ".plist").
const char* const kPreloadSheets[] = {"ui/game_ui", "clothes/clothes_ico", "animation/animation", "car_ani/car_scene",
                                      "clothes/b_clothes_ico"};

KeyValueStore* store() {
    return KeyValueStore::getInstance();
}

// Strips blanks and line ends from both sides; a text of blanks alone becomes empty.
std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Host name rules: up to 253 characters in all, labels of 1 to 63 letters, digits or hyphens, no
// hyphen at either end of a label.
bool isHostName(const std::string& name) {
    if (name.empty() || name.size() > 253)
        return false;
    size_t start = 0;
    // The comparison includes the size so that a trailing dot is caught: for "a." the second round
    // starts at 2, finds a label of length 0 and fails. For "a.b" start goes 0, 2, 4 and the loop
    // ends.
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        const size_t length = end - start;
        // The length test must come first: for an empty label at the front, end - 1 would wrap
        // around.
        if (length == 0 || length > 63 || name[start] == '-' || name[end - 1] == '-')
            return false;
        for (size_t i = start; i < end; ++i) {
            const char c = name[i];
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
        }
        start = end + 1;
    }
    return true;
}

// The packaged copy of `name`: the first search entry holding it that is not the writable path.
std::string packagedPath(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    const std::string writable = files->writablePath();
    for (std::string entry : files->searchPaths()) {
        // Entries are brought to absolute form with a closing slash, so the comparison with the
        // writable path below works on like strings.
        if (!FileUtils::isAbsolute(entry))
            entry = files->resourceRoot() + entry;
        if (!entry.empty() && entry.back() != '/')
            entry += '/';
        // A copy in the writable path is the one to be replaced; taking it as the source would
        // copy the old file onto itself.
        if (entry == writable)
            continue;
        if (files->exists(entry + name))
            return entry + name;
    }
    return std::string();
}

} // namespace

// --- creation ---

Scene* LoginScene::createScene() {
    LoginScene* layer = inNewScene(create());
    // The caller gets an empty scene when the layer could not be made.
    return layer ? layer->getScene() : Scene::create();
}

LoginScene* LoginScene::create() {
    return createWithInit(new LoginScene);
}

LoginScene::LoginScene() {
    HandlerGame::getInstance()->registerListener(this);
    // The loading screen's pictures and the alerts' frames and buttons live in this sheet.
    if (FileUtils::getInstance()->exists(kPreloadSheet))
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPreloadSheet);
    else
        ENGINE_LOGW(kTag, "no interface sheet %s; the screen and pops show without their pictures", kPreloadSheet);
}

LoginScene::~LoginScene() {
    // The callback captures this scene, so an answer still under way must not find it after
    // destruction.
    if (lookup)
        lookup->setResponseCallback(nullptr);
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // Only this scene's own slot: a newer login scene may hold it by now.
    if (TextureAsyncLoader* loader = TextureAsyncLoader::getExisting()) {
        if (loader->getListener() == this)
            loader->removeListener();
    }
}

bool LoginScene::init() {
    if (!GameScene::init())
        return false;
    setName("login scene");
    // Must precede initView, which prints the version from the client info.
    setVersionInfo();
    initView();
    initLogin();
    ThirdInterHelper::getInstance()->removeBgImg();
    return true;
}

// --- start-up ---

void LoginScene::setVersionInfo() {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setClientInfo(kClientVersion, 0, "");
    // The packaged text database is copied once for each client version; a fresh install reads 0
    // here. The version is recorded only after a successful copy, so a failed one leaves the old
    // number and is repeated at the next start.
    if (store()->getInt(kClientVersionKey, 0) < kClientVersion) {
        if (copyData(kTextDatabase)) {
            store()->setInt(kClientVersionKey, kClientVersion);
            store()->flush();
        } else {
            ENGINE_LOGE(kTag, "the text database was not copied; the copy is tried again at the next start");
        }
    }
    // Keys 101 and 102 hold the installed versions of the first and second packages, 0 when none
    // was recorded.
    info->getClientInfo()->set_firversion(store()->getInt(GameManager::useKey(101), 0));
    info->getClientInfo()->set_secversion(store()->getInt(GameManager::useKey(102), 0));
}

bool LoginScene::copyData(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    const std::string destination = files->writablePath() + name;
    const std::string source = packagedPath(name);
    if (source.empty()) {
        ENGINE_LOGE(kTag, "no packaged %s to copy", name.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes = files->readBytes(source);
    // An empty source counts as a failure, so it cannot replace an existing copy. The file is held
    // in memory whole while it is written.
    if (bytes.empty() || !files->writeBytes(destination, bytes.data(), bytes.size())) {
        ENGINE_LOGE(kTag, "copy of %s to %s failed", source.c_str(), destination.c_str());
        return false;
    }
    ENGINE_LOGI(kTag, "copy success =========");
    return true;
}

void LoginScene::initView() {
    screen = LoadingScreen::build(this, winSize, ClientInfoDB::getInstance()->getVersion());
    background = screen.background;
    progressBar = screen.progressBar;
    loadingLabel = screen.loadingLabel;
    // The tip wraps in a box of 520 by 70; anchored at its top left corner, the text runs down
    // from y 212.
    tipLabel = Label::createWithTTF(Tools::ramdonPrompt(), LoadingScreen::fontPath(), LoadingScreen::kLabelFontSize,
                                    Size(520, 70), TextHAlignment::LEFT, TextVAlignment::TOP);
    tipLabel->setColor(Color3B(255, 255, 255));
    tipLabel->setAnchorPoint(Vec2(0, 1));
    tipLabel->setPosition(Vec2(95, 212));
    background->addChild(tipLabel);
    schedule(&LoginScene::changeTitleStr, kDotInterval);
}

void LoginScene::changeTitleStr(float dt) {
    (void)dt;
    ++dotTick;
    // The tick is raised first, so the dots run 1, 2, 3, 0 and over again.
    screen.showDots(dotTick % 4);
}

void LoginScene::initLogin() {
    ThirdInterHelper::getInstance()->showLogin();
}

// --- gateway ---

void LoginScene::requestLoginGW() {
    // Both the channel login and the guest login come through here, and one scene runs the chain
    // once; a second call only logs.
    if (loginChainStarted) {
        ENGINE_LOGW(kTag, "channel login success again on this login scene: its gateway login is under way, ignored");
        return;
    }
    loginChainStarted = true;
    requestLoginUrl();
}

// Sends the lookup and starts a timer beside it. Whichever comes first clears waitingForGatewayIps
// and goes on to setLoginGW; the other finds the flag down and does nothing more.
void LoginScene::requestLoginUrl() {
    ENGINE_LOGI(kTag, "down load init scene request login url================================");
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(HandlerGame::getInstance()->getLoginUrl());
    request->setTag("get ip");
    request->setResponseCallback(
        [this](HttpClient* client, HttpResponse* response) { responseLoginUrl(client, response); });
    // Kept so that the timeout and the destructor can detach the callback.
    lookup = request;
    HttpClient::getInstance()->send(request);
    scheduleOnce(&LoginScene::noResponseGwUrl, kLookupWait);
}

void LoginScene::noResponseGwUrl(float dt) {
    (void)dt;
    if (!waitingForGatewayIps)
        return;
    waitingForGatewayIps = false;
    if (lookup) {
        // Detached before the request is let go, so a late answer no longer reaches this scene.
        // gatewayIps is left as it was, since no answer filled it.
        lookup->setResponseCallback(nullptr);
        lookup.reset();
    }
    ENGINE_LOGW(kTag, "no gateway lookup answer in %.1f s: the gateway login goes to the known addresses", kLookupWait);
    setLoginGW();
}

void LoginScene::responseLoginUrl(HttpClient* client, HttpResponse* response) {
    (void)client;
    if (!waitingForGatewayIps) {
        ENGINE_LOGW(kTag, "gateway lookup answer after the fallback, ignored");
        return;
    }
    waitingForGatewayIps = false;
    // The answer won, so the timeout is taken off.
    unschedule(&LoginScene::noResponseGwUrl);
    lookup.reset();
    ENGINE_LOGI(kTag, "down load init scene response login url========");
    const std::vector<char>* data = response ? response->getResponseData() : nullptr;
    // No response, a failed one and an empty body all lead to the login without looked-up
    // addresses.
    if (!response || !response->isSucceed() || !data || data->empty()) {
        ENGINE_LOGW(kTag, "gateway lookup failed (%s): the gateway login goes to the known addresses",
                    response ? response->getErrorBuffer().c_str() : "no response");
        setLoginGW();
        return;
    }
    const std::string body(data->begin(), data->end());
    ENGINE_LOGI(kTag, "buff===========%.*s", static_cast<int>(std::min(body.size(), kLoggedBodyBytes)), body.c_str());
    gatewayIps = parseGatewayIps(body);
    setLoginGW();
}

// Entries are parted by semicolons, and only the first comma field of each counts: "a,5; b;c_d"
// gives "a" and "b", while "c_d" is dropped for its underscore. Bad entries are skipped one by
// one, so the others still serve; the result may be empty.
std::vector<std::string> LoginScene::parseGatewayIps(const std::string& body) {
    std::vector<std::string> addresses;
    for (const std::string& entry : Tools::getDelimitedVec(body, ";", false)) {
        const std::vector<std::string> fields = Tools::getDelimitedVec(entry, ",", false);
        const std::string address = trimmed(fields.size() >= 2 ? fields[0] : entry);
        if (!isGatewayAddress(address)) {
            ENGINE_LOGW(kTag, "gateway lookup entry \"%.64s\" is no address, dropped", address.c_str());
            continue;
        }
        in6_addr v6;
        // An IPv6 address is put in brackets, as URLs require, so that its colons are not taken
        // for the one before a port.
        addresses.push_back(inet_pton(AF_INET6, address.c_str(), &v6) == 1 ? "[" + address + "]" : address);
    }
    return addresses;
}

bool LoginScene::isGatewayAddress(const std::string& entry) {
    // inet_pton reads a C string and would stop at an embedded zero byte, accepting the text
    // before it and overlooking the rest.
    if (entry.find('\0') != std::string::npos)
        return false;
    in_addr v4;
    in6_addr v6;
    return inet_pton(AF_INET, entry.c_str(), &v4) == 1 || inet_pton(AF_INET6, entry.c_str(), &v6) == 1 ||
           isHostName(entry);
}

// Where the lookup's answer, its failure and its timeout meet. The addresses must be set before
// the login is requested.
void LoginScene::setLoginGW() {
    HandlerGame* handler = HandlerGame::getInstance();
    handler->setLoginGWIps(gatewayIps);
    handler->requestLoginGW();
}

void LoginScene::onLoginGWResp(protodata::LoginGWResponse* response) {
    (void)response;
    // The first reply taken decides the start-up; another would restart the package list in the
    // middle of a download. The live check comes before the flag is set, so a reply ignored for
    // that reason does not count as taken.
    if (gatewayAnswered) {
        ENGINE_LOGW(kTag, "another gateway reply on this login scene, ignored");
        return;
    }
    if (!isLive()) {
        ENGINE_LOGW(kTag, "gateway reply on a login scene that has been replaced, ignored");
        return;
    }
    gatewayAnswered = true;
    ThirdInterHelper::getInstance()->removeBgImg();
    // Before the version check, because the player may decline an offered update and go straight
    // to checkDownload, which needs the list and database version.
    takePackageList();

    ClientInfoDB* info = ClientInfoDB::getInstance();
    const int server = info->getnewVersion();
    const int local = info->getVersion();
    TextDB* texts = TextDB::getInstance();
    // The last two digits are the minor step. Local 10203 against 10301 compares 102 with 103 and
    // the update is required; against 10205 both sides are 102, so it is only offered. An equal or
    // newer client goes on to the downloads.
    if (local / 100 < server / 100) {
        ENGINE_LOGI(kTag, "client %d, gateway %d: a client update is needed", local, server);
        showAlert(
            texts->getStringById(151), texts->getStringById(152),
            [this](BasePop* pop, _PopEventType event) { updateClient(pop, event); }, 1, false);
    } else if (local < server) {
        ENGINE_LOGI(kTag, "client %d, gateway %d: a client update is offered", local, server);
        showAlert(
            texts->getStringById(151), texts->getStringById(152),
            [this](BasePop* pop, _PopEventType event) { updateClient2(pop, event); }, 2, true);
    } else {
        checkDownload();
    }
}

void LoginScene::takePackageList() {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    resBaseUrl = info->getresDownloadUrl();
    dbVersion = info->getdbVersion();
    // Set before checkDownload asks the path manager for the database's local and web paths.
    ResPathManager::getInstance()->setDBVersion(std::to_string(dbVersion));
    nextFirstVersion = info->getNextFirstResVersion();
    firstPackages = ResPackageBook::safeNames(info->getresStr(), "first packages");
    // Must run before choosePackage, which reads the unpacked count kept under key 99.
    ResPackageBook::recordList(kFirstVersionKey, kFirstListKey, GameManager::useKey(99), nextFirstVersion,
                               firstPackages);
    std::lock_guard<std::mutex> lock(indexMutex);
    packageIndex = 0;
}

// Whatever the event, the download page opens and the start-up does not go on: checkDownload is
// not called from here.
void LoginScene::updateClient(BasePop* pop, _PopEventType event) {
    (void)pop;
    (void)event;
    ThirdInterHelper::getInstance()->openUrl(ClientInfoDB::getInstance()->getclientDownloadUrl());
}

void LoginScene::updateClient2(BasePop* pop, _PopEventType event) {
    (void)pop;
    // Cancel declines the update and continues with the current client; OK opens the page and the
    // start-up waits. Other events do nothing.
    if (event == PopEvent_Cancel)
        checkDownload();
    else if (event == PopEvent_OK)
        ThirdInterHelper::getInstance()->openUrl(ClientInfoDB::getInstance()->getclientDownloadUrl());
}

// --- resource update ---

void LoginScene::checkDownload() {
    // Key 100 is the installed database version. Both the number and the file must be right: a
    // current record without its file downloads again.
    const int installed = store()->getInt(GameManager::useKey(100), 0);
    FileUtils* files = FileUtils::getInstance();
    ResPathManager* paths = ResPathManager::getInstance();
    if (installed >= dbVersion && files->exists(paths->getLocResDBPath())) {
        choosePackage();
        return;
    }
    // The database in place is older (or gone): its copy in the writable path goes with the log files SQLite keeps
    // beside it, the packaged one stays.
    char oldName[48];
    // With 7 installed and 9 wanted, data_7.db3 goes here and the file for 9 is fetched below.
    std::snprintf(oldName, sizeof oldName, kDatabaseName, installed);
    const std::string old = files->writablePath() + oldName;
    if (old != paths->getLocResDBPath() && files->exists(old))
        BaseDB::removeDatabase(old);
    // A file under the new name that was never recorded as installed (an install cut short, a lost record) may
    // have been used since: it is no download to keep, and its log would be played into the one that replaces it.
    // A part file of an interrupted download stays and is resumed.
    BaseDB::removeDatabase(paths->getLocResDBPath());
    loadRes(paths->getWebResDBPath(), kDownloadDatabase);
}

// Picks the first package to fetch, with -1 for none. Installed 3, offered 4: start at 0.
// Installed 4, offered 4, with 2 of 5 unpacked: start at 2, the third package. With all 5
// unpacked, an empty list or a newer installed version, the start-up moves on.
void LoginScene::choosePackage() {
    const int installed = store()->getInt(GameManager::useKey(101), 0);
    const int done = store()->getInt(GameManager::useKey(99), 0);
    const int count = static_cast<int>(firstPackages.size());
    int start = -1;
    if (installed < nextFirstVersion && count > 0)
        start = 0; // behind: from the first package, whatever was unpacked before
    else if (installed == nextFirstVersion && done < count)
        start = std::max(done, 0); // the same version's list grew: the rest of it
    if (start < 0) {
        nextStep();
        return;
    }
    {
        // The inner block frees the mutex before loadRes, which locks it again through
        // currentPackage; std::mutex is not recursive, so holding it would hang here.
        std::lock_guard<std::mutex> lock(indexMutex);
        packageIndex = start;
    }
    loadRes(getWebFileName(firstPackages[static_cast<size_t>(start)]), kDownloadPackage);
}

void LoginScene::loadRes(const std::string& url, int kind) {
    // Set before the download starts: the worker's acceptDownload and onSuccess choose their path
    // by downloadKind.
    currentUrl = url;
    downloadKind = kind;
    // A package's target comes from packageIndex, so the index must already point at the package
    // the address belongs to.
    const std::string target =
        kind == kDownloadDatabase ? ResPathManager::getInstance()->getLocResDBPath() : getFromFile(currentPackage());
    ResPackageBook::runKeptDownload(this, this, url, target);
}

std::string LoginScene::getWebFileName(const std::string& name) const {
    // No separator is added, so the base address has to bring its own.
    return resBaseUrl + name + ".zip";
}

std::string LoginScene::getFromFile(const std::string& name) const {
    return ResPackageBook::zipPath(name);
}

std::string LoginScene::getToFilePath(const std::string& name) const {
    (void)name;
    // The name plays no part: the packages unpack into one common tree.
    return FileUtils::getInstance()->writablePath();
}

bool LoginScene::unzipFile(const std::string& zipPath, const std::string& dir) {
    return ZipArchive::unZipFile(zipPath, dir);
}

// Bundles the list with the index, the failure count and the mutex that guards them, for the
// unpack step on the worker and the decision on the engine thread.
ResPackageBook::Sequence LoginScene::sequence() {
    return ResPackageBook::Sequence{firstPackages, indexMutex, packageIndex, unzipFailures};
}

int LoginScene::getPackageIndex() const {
    std::lock_guard<std::mutex> lock(indexMutex);
    return packageIndex;
}

std::string LoginScene::currentPackage() const {
    std::lock_guard<std::mutex> lock(indexMutex);
    // Returns a copy, made under the lock, and an empty text when the index lies outside the list,
    // as with an empty list.
    return packageIndex >= 0 && packageIndex < static_cast<int>(firstPackages.size())
               ? firstPackages[static_cast<size_t>(packageIndex)]
               : std::string();
}

// The download's progress, on the worker; the overload with two floats belongs to the texture
// preload. Label and bar are touched only in the posted step.
void LoginScene::onProgress(double percent, void* helper, std::string url) {
    (void)helper;
    ENGINE_LOGI(kTag, "download init scene download on progress ====%.2f  path=%s", percent, url.c_str());
    runOnEngineThread([this, percent] {
        if (!isLive())
            return;
        // Until the first bytes are reported the text is empty, which also clears the tip shown
        // before.
        const std::string text =
            percent > 0 ? ResPackageBook::counterText(getPackageIndex(), firstPackages.size()) : std::string();
        tipLabel->setString(text);
        if (progressBar)
            progressBar->setPercentage(static_cast<float>(percent));
    });
}

// Tables the downloaded database is checked for. Built once on first use, which C++ makes safe
// even if threads meet here.
const std::vector<std::string>& LoginScene::contentTables() {
    static const std::vector<std::string> tables = {"user",         "location",       "relation_person", "feed",
                                                    "feed_base",    "feed_base_male", "branch_feed",     "ad_name",
                                                    "achievements", "furniture",      "medal",           "top_stars",
                                                    "talk",         "talk_male",      "passerby_talk",   "pointer"};
    return tables;
}

bool LoginScene::acceptDownload(const std::string& path) {
    // Packages pass without a check at this point; a bad one shows up when it is unpacked.
    if (downloadKind != kDownloadDatabase)
        return true;
    if (BaseDB::quickCheck(path, contentTables())) {
        // On the download's thread, before the file is synced and renamed into place: the game's first open,
        // on the engine thread, then finds the mode set and does not sync the file in a frame.
        BaseDB::useWriteAheadLog(path);
        return true;
    }
    ENGINE_LOGE(kTag, "the downloaded database %s is damaged: counted as a failed download", path.c_str());
    return false;
}

void LoginScene::onSuccess(std::string path) {
    ENGINE_LOGI(kTag, "download init scene success path=%s", path.c_str());
    // The database was already checked in acceptDownload, so it is reported as sound and only its
    // follow-up is posted.
    if (downloadKind == kDownloadDatabase) {
        runOnEngineThread([this] {
            if (isLive())
                databaseDone(true);
        });
        return;
    }
    ENGINE_LOGI(kTag, "res download success");
    // Unpacking happens here on the worker, so a large archive does not hold up the frames.
    // packageDone is posted after it and therefore sees the result.
    ResPackageBook::unpackDownloaded(
        sequence(), GameManager::useKey(99),
        [this](const std::string& zip, const std::string& dir) { return unzipFile(zip, dir); });
    runOnEngineThread([this] {
        if (isLive())
            packageDone();
    });
}

// Database and package failures share this path; showDownloadFailed tells them apart by
// downloadKind.
void LoginScene::onError(FileDownLoadHelper::ErrorCode code) {
    ENGINE_LOGE(kTag, "download init scene download error code=%d", static_cast<int>(code));
    runOnEngineThread([this] {
        if (isLive())
            showDownloadFailed();
    });
}

void LoginScene::databaseDone(bool sound) {
    if (!sound) {
        showDownloadFailed();
        return;
    }
    // Recorded only once the file is in place. If the run ends before this, the next start still
    // finds the older number, removes the file and downloads again.
    store()->setInt(GameManager::useKey(100), dbVersion);
    store()->flush();
    choosePackage();
}

// Acts on the outcome of the unpacking: another download, the failure alert, or the end of the
// list. next is used only in the download case.
void LoginScene::packageDone() {
    int next = 0;
    switch (ResPackageBook::nextAfterUnpack(sequence(), next)) {
    case ResPackageBook::Step::Download:
        loadRes(getWebFileName(firstPackages[static_cast<size_t>(next)]), kDownloadPackage);
        break;
    case ResPackageBook::Step::Ask:
        showDownloadFailed();
        break;
    case ResPackageBook::Step::Done:
        // The version is written only after the last package. Until then a restart finds the
        // installed version behind and choosePackage begins at package 0 again.
        store()->setInt(GameManager::useKey(101), nextFirstVersion);
        store()->flush();
        nextStep();
        break;
    }
}

void LoginScene::showDownloadFailed() {
    TextDB* texts = TextDB::getInstance();
    // Copied when the alert opens, so its button repeats the kind of download that failed.
    const bool database = downloadKind == kDownloadDatabase;
    showAlert(
        texts->getStringById(153), texts->getStringById(154),
        [this, database](BasePop* pop, _PopEventType) { database ? loadResReTry2(pop) : loadResReTry(pop); }, 1, true);
}

void LoginScene::loadResReTry(BasePop* pop) {
    (void)pop;
    // A failure leaves packageIndex where it was, so this asks for the same package again.
    loadRes(getWebFileName(currentPackage()), kDownloadPackage);
}

void LoginScene::loadResReTry2(BasePop* pop) {
    (void)pop;
    loadRes(ResPathManager::getInstance()->getWebResDBPath(), kDownloadDatabase);
}

// --- end ---

void LoginScene::nextStep() {
    resourcesReady = true;
    loadData();
}

// Runs after the downloads, so the sources and texts are read from the updated files. Then it
// queues the start-up sheets, reusing the bar for their progress.
void LoginScene::loadData() {
    ThirdInterHelper::getInstance()->removeBgImg();
    tipLabel->setString(Tools::ramdonPrompt());
    SourceCtrl::getInstance()->initSource();
    TextDB::getInstance()->initData();
    TextureAsyncLoader* loader = TextureAsyncLoader::getInstance();
    // The listener must be in place before loading starts, or the first reports would be missed.
    loader->setListener(this);
    const std::string prefix = GameManager::getInstance()->getresPath();
    for (const char* sheet : kPreloadSheets)
        loader->pushTexture(TextureLoaderType_Start, prefix + sheet);
    loader->startLoading(TextureLoaderType_Start);
}

void LoginScene::onProgress(float loaded, float total) {
    // 3 of 4 sheets gives 75 percent and returns below. A total of 0 counts as complete, which
    // avoids a division by zero and still lets the start-up finish.
    if (progressBar)
        progressBar->setPercentage(total > 0 ? loaded / total * 100 : 100);
    if (preloadDone || (total > 0 && loaded < total))
        return;
    // Set before moving on, so a repeated final report does not start the next step twice.
    preloadDone = true;
    loginInit(kPreloadDone);
}

// Type 1 is the guest login: the stored id fills both leading SDK fields and the gateway chain
// starts. Any other type leaves for the server choice, once for this scene.
void LoginScene::loginInit(int type) {
    ENGINE_LOGI(kTag, "login init login type==========%d", type);
    if (type == 1) {
        const std::string guest = store()->getString("usekey9", "");
        ClientInfoDB* info = ClientInfoDB::getInstance();
        info->setIsGost(1);
        info->setSdkInfo(guest, guest, "", "");
        requestLoginGW();
        return;
    }
    if (leaving) {
        ENGINE_LOGW(kTag, "the login scene is already leaving for the server choice");
        return;
    }
    leaving = true;
    gotoChooseServerScene(false, false);
}

void LoginScene::checkLoginSuccess() {
    if (resourcesReady && texturesReady)
        loginInit(kPreloadDone);
}

void LoginScene::iniAppStoreLoginButton() {
    const std::string modeKey = ThirdInterHelper::loginModeKey();
    // The remembered choice: 1 goes straight to the guest login, 2 to the channel's login.
    // Anything else, including the 0 of a first start, shows the two buttons.
    const int mode = store()->getInt(modeKey, 0);
    if (mode == 1) {
        loginInit(1);
        return;
    }
    if (mode == 2) {
        ThirdInterHelper::getInstance()->showLogin();
        return;
    }
    // The scene holds the buttons as children; the callbacks only point at them.
    auto buttons = std::make_shared<std::vector<BaseButton*>>();
    // The callbacks get their copies of this function while the list is still being filled.
    // Sharing one list lets either button hide both, and keeps it alive after this method returns.
    auto choose = [this, modeKey, buttons](int chosen) {
        // Stored and flushed before the login starts, so the choice holds for the next start even
        // if this login does not finish.
        store()->setInt(modeKey, chosen);
        store()->flush();
        for (BaseButton* button : *buttons)
            button->setVisible(false);
        if (chosen == 1)
            loginInit(1);
        else
            ThirdInterHelper::getInstance()->showLogin();
    };
    const char* const pictures[] = {"youkezhangdengru.png", "youxiangzhangdengru.png"};
    for (int i = 0; i < 2; ++i) {
        // Button 0, left of the centre, chooses mode 1; button 1, on the right, chooses mode 2.
        // One that cannot be created is skipped and the other still works.
        BaseButton* button =
            BaseButton::createButton(ButtonType_Scale, pictures[i], "", [choose, i](Ref*) { choose(i + 1); });
        if (!button)
            continue;
        button->setPosition(Vec2(centerPos.x + (i == 0 ? -150.0f : 150.0f), centerPos.y - 150));
        addChild(button, 1);
        buttons->push_back(button);
    }
}
