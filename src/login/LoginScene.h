#pragma once
// The start-up scene: the first scene of the run and the one every re-login returns to. It shows the loading
// screen and opens the channel login; on the channel login's success it looks the gateway up over HTTP (at most
// 8.0 s), logs in to the gateway, checks the client version, brings the resource database and the first resource
// packages up to date (with resume across restarts), loads the content registry and the texts, preloads the main
// sprite sheets and replaces itself with the server choice.
//
//   Start-up    createScene, create, init: setVersionInfo (text database copy), initView, initLogin
//   Gateway     requestLoginGW -> requestLoginUrl -> responseLoginUrl | noResponseGwUrl -> setLoginGW
//               -> onLoginGWResp (package bookkeeping, version check: updateClient, updateClient2)
//   Update      checkDownload, loadRes, onProgress/onSuccess/onError (download worker), loadResReTry(2)
//   End         nextStep -> loadData -> onProgress(loaded, total) -> loginInit -> the server choice
//
// Once per scene: one login chain (a second channel success while one runs, or after it, is ignored), one gateway
// reply handled, one move to the server choice. Whichever comes first of the lookup reply and the fallback wins.
//
// Threads: everything on the engine thread except the three download callbacks, which run on the download worker:
// they unpack, advance `packageIndex` under `indexMutex` and post every screen change and next download to the
// engine thread. A download keeps this scene alive until its worker has ended; a posted step acts only while the
// scene is live (running, or about to run), so a scene that was replaced neither shows nor starts anything.
//
// Key-value records: "clientVersion" (text database copied for that version), "usekey99" to "usekey101" and the
// first list's records (see ResPackageBook), "usekey102" (sent as secVersion), "usekey8"/"usekey9" (guest login).

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/login/LoadingScreen.h"
#include "src/login/ResPackageBook.h"
#include "src/net/FileDownDelegate.h"
#include "src/net/HandlerGame.h"
#include "src/net/TextureAsyncLoader.h"
#include "src/ui/GameScene.h"

namespace engine {
class HttpClient;
class HttpRequest;
class HttpResponse;
class Label;
class ProgressTimer;
class Sprite;
} // namespace engine

class LoginScene : public GameScene,
                   public HandlerGame::Listener,
                   public FileDownDelegate,
                   public TextureAsyncLoader::Listener {
public:
    static constexpr const char* kPreloadSheet = "ui/preload.plist";
    static constexpr int kClientVersion = 10203;
    static constexpr const char* kClientVersionKey = "clientVersion";
    static constexpr const char* kTextDatabase = "textDB.db3";
    static constexpr float kLookupWait = 8.0f;
    static constexpr float kDotInterval = 1.0f;
    static constexpr int kDownloadPackage = 0;
    static constexpr int kDownloadDatabase = 1;
    // What a downloaded content database must hold before it replaces the one in use.
    static const std::vector<std::string>& contentTables();
    // The type `loginInit` is given when the preload is complete.
    static constexpr int kPreloadDone = 33;

    // --- creation ---
    // A new engine scene holding a new login scene.
    static engine::Scene* createScene();
    static LoginScene* create();
    ~LoginScene() override;
    bool init() override;
    bool isStartUpScene() const override { return true; }

    // --- start-up ---
    // Client version 10203 into the client information; on the first start of that version the packaged text
    // database is copied into the writable path, and "clientVersion" stored only once the copy is in place; the
    // installed package versions go into the client information.
    void setVersionInfo();
    // Copies the packaged file `name` (never a copy in the writable path) to the writable path + name, replacing
    // it whole; false, with the destination untouched, when there is none or it cannot be written.
    bool copyData(const std::string& name);
    void initView();
    // One tick of the dots: none, one, two, three.
    void changeTitleStr(float dt);
    void initLogin();

    // --- gateway ---
    // The channel login succeeded: starts the lookup and the gateway login, once per scene.
    void requestLoginGW();
    // The HTTP lookup of the gateway host, with the fallback armed for kLookupWait.
    void requestLoginUrl();
    void responseLoginUrl(engine::HttpClient* client, engine::HttpResponse* response);
    void noResponseGwUrl(float dt);
    // Hands the addresses to the command client and sends the gateway login.
    void setLoginGW();
    void onLoginGWResp(protodata::LoginGWResponse* response) override;
    // Forced update: every tap opens the client download page; the start-up never goes on.
    void updateClient(BasePop* pop, _PopEventType event);
    // Optional update: cancel goes on with the resource update, OK opens the page.
    void updateClient2(BasePop* pop, _PopEventType event);
    // The gateway addresses of a lookup body: entries split at ";", each cut at its first ","; only IPv4 and IPv6
    // literals (IPv6 in brackets) and host names are kept, in order.
    static std::vector<std::string> parseGatewayIps(const std::string& body);
    // True for an IPv4 or IPv6 literal or a host name (labels of letters, digits and "-", at most 253 characters).
    static bool isGatewayAddress(const std::string& entry);

    // --- resource update ---
    // Database, first package (from 0, or resumed), or the end.
    void checkDownload();
    // Starts one download: `kind` kDownloadDatabase, or kDownloadPackage for the package at `packageIndex`.
    void loadRes(const std::string& url, int kind);
    std::string getWebFileName(const std::string& name) const;
    std::string getFromFile(const std::string& name) const;
    std::string getToFilePath(const std::string& name) const;
    // ZipArchive::unZipFile; entries cannot leave `dir`.
    bool unzipFile(const std::string& zipPath, const std::string& dir);
    // Download worker.
    void onError(FileDownLoadHelper::ErrorCode code) override;
    void onProgress(double percent, void* helper, std::string url) override;
    void onSuccess(std::string path) override;
    // A database replaces the one in use only when it opens, passes the quick check and holds `contentTables`;
    // a package is taken as it is (its unpacking checks it).
    bool acceptDownload(const std::string& path) override;
    // The failure alert's button: the same package again, or the database again.
    void loadResReTry(BasePop* pop);
    void loadResReTry2(BasePop* pop);

    // --- end ---
    void nextStep();
    void loadData();
    // Preload progress: the bar follows; complete once loaded reaches total (or total is 0), once.
    void onProgress(float loaded, float total) override;
    // Type 1: the guest login (nothing shows its button). Any other: the server choice, once per scene.
    void loginInit(int type);
    // Nothing calls it: the server choice once both readiness flags are set.
    void checkLoginSuccess();
    // Nothing calls it: the guest and account buttons by the login mode "usekey8".
    void iniAppStoreLoginButton();
    virtual bool getautoEnterGame() const { return autoEnterGame; }
    virtual void setautoEnterGame(bool value) { autoEnterGame = value; }

    // --- state, for tests ---
    bool getResourcesReady() const { return resourcesReady; }
    bool getWaitingForGatewayIps() const { return waitingForGatewayIps; }
    bool getLoginChainStarted() const { return loginChainStarted; }
    const std::vector<std::string>& getGatewayIps() const { return gatewayIps; }
    const std::vector<std::string>& getFirstPackages() const { return firstPackages; }
    int getPackageIndex() const;
    int getDownloadKind() const { return downloadKind; }
    int getDotTick() const { return dotTick; }
    engine::ProgressTimer* getProgressBar() const { return progressBar; }
    engine::Label* getTipLabel() const { return tipLabel; }
    engine::Label* getVersionLabel() const { return screen.versionLabel; }
    const LoadingScreen& getLoadingScreen() const { return screen; }

protected:
    LoginScene();

private:
    // Package list, versions and URLs of the gateway reply, and the stale-list step.
    void takePackageList();
    // The package step of the decision: from 0 when behind, resumed when the list grew, else the end.
    void choosePackage();
    // After the database download (engine thread).
    void databaseDone(bool sound);
    // After a package's unzip (engine thread): the next package, the same one again, the alert or the end.
    void packageDone();
    void showDownloadFailed();
    // The package list with its index and failure count, for the shared unpack steps.
    ResPackageBook::Sequence sequence();
    // The entry of `firstPackages` at `packageIndex` (read under the mutex).
    std::string currentPackage() const;

    bool autoEnterGame = false;
    bool resourcesReady = false;
    bool texturesReady = false;
    engine::ProgressTimer* progressBar = nullptr;
    int dotTick = 0;
    engine::Label* loadingLabel = nullptr;
    engine::Sprite* background = nullptr;
    engine::Label* tipLabel = nullptr;
    bool waitingForGatewayIps = true;
    std::vector<std::string> gatewayIps;
    std::string resBaseUrl;
    std::vector<std::string> firstPackages;
    int dbVersion = 0;
    int nextFirstVersion = 0;
    int packageIndex = 0;
    std::string currentUrl;
    int downloadKind = kDownloadPackage;
    mutable std::mutex indexMutex; // guards packageIndex and unzipFailures

    LoadingScreen screen;
    int unzipFailures = 0;
    bool loginChainStarted = false;
    bool gatewayAnswered = false;
    bool preloadDone = false;
    bool leaving = false;
    // The lookup in flight; its callback is cut when the fallback wins or the scene goes.
    engine::RefPtr<engine::HttpRequest> lookup;
};
