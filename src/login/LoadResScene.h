#pragma once
// The in-game download of the second resource packages: opened from the game-state holder's prompt, it fetches
// every second package still missing, one after the other with resume, unpacks each into the writable path,
// records its progress, deletes the zips once the last one is unpacked, then asks for the friend list and the
// daily activities and enters the game.
//
//   Creation    create + init, beginLoadRes (the first download starts before the scene is on screen)
//   Update      beginLoadRes (list bookkeeping, decision), loadRes, onProgress/onSuccess/onError (worker)
//   End         loadEnd (version recorded) -> nextStep -> endScene (0.05 s later) -> the game
//
// Records (see ResPackageBook): "usekey102" installed version, "usekey103" packages unpacked, and the second
// list's "resSecDwonloadNextVersion" and "resSecDownloadStr". A run that ends with nothing to fetch records the
// gateway's version and list length too, so the prompt does not come back for it.
//
// Threads: the download callbacks run on the download worker; `indexMutex` guards `packageIndex`,
// `downloadPercent` and the unzip failure count on both threads. A download keeps this scene alive until its
// worker has ended; posted steps act only while the scene is live (running, or about to run). The scene clears
// the game-state holder's link to it when it goes, so a later prompt can open a new one.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "src/login/LoadingScreen.h"
#include "src/login/ResPackageBook.h"
#include "src/net/FileDownDelegate.h"
#include "src/ui/GameScene.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
} // namespace engine

class LoadResScene : public GameScene, public FileDownDelegate {
public:
    static constexpr float kEndDelay = 0.05f;

    static LoadResScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static LoadResScene* createGameScene();
    ~LoadResScene() override;
    bool init() override;
    bool isStartUpScene() const override { return true; }

    void initView();
    // Bookkeeping of the second list and the first download (or the end).
    void beginLoadRes();
    // Starts the download of the package at `packageIndex` from `url`.
    void loadRes(const std::string& url);
    std::string getWebFileName(const std::string& name) const;
    std::string getFromFile(const std::string& name) const;
    std::string getToFilePath(const std::string& name) const;
    bool unzipFile(const std::string& zipPath, const std::string& dir);
    // Download worker.
    void onProgress(double percent, void* helper, std::string url) override;
    void onSuccess(std::string path) override;
    void onError(FileDownLoadHelper::ErrorCode code) override;
    // The failure alert's button: the package in work again, resumed from the bytes on disk.
    void loadResReTry(BasePop* pop);
    // "<text 163> i/n" while a download of a non-empty list has reported progress, else empty.
    std::string getDownloadStr() const;
    void loadEnd();
    void nextStep();
    void endScene(float dt);
    // Nothing calls it: starts, or retries after a failure.
    void showUILoadRes();

    // --- state, for tests ---
    bool getIsLoading() const { return loadStarted; }
    int getPackageIndex() const;
    double getDownloadPercent() const;
    const std::vector<std::string>& getSecondPackages() const { return secondPackages; }
    engine::ProgressTimer* getProgressBar() const { return progressBar; }
    engine::Label* getTipLabel() const { return tipLabel; }

protected:
    LoadResScene() = default;

private:
    // After a package's unzip (engine thread): the next package, the same one again, the alert or the end.
    void packageDone();
    void showFailedAlert();
    // The package list with its index and failure count, for the shared unpack steps.
    ResPackageBook::Sequence sequence();
    std::string currentPackage() const;

    mutable std::mutex indexMutex; // guards packageIndex, downloadPercent and unzipFailures
    std::string currentUrl;
    double downloadPercent = 0;
    bool viewReady = false;
    std::atomic<bool> downloadFailed{false};
    bool loadStarted = false;
    std::string resBaseUrl;
    std::vector<std::string> secondPackages;
    int nextSecondVersion = 0;
    int packageIndex = 0;
    engine::ProgressTimer* progressBar = nullptr;
    engine::Label* loadingLabel = nullptr;
    engine::Label* tipLabel = nullptr;
    engine::Sprite* background = nullptr;

    LoadingScreen screen;
    int unzipFailures = 0;
    bool endScheduled = false;
    bool ended = false;
};
