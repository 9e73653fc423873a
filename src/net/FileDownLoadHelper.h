#pragma once
// Resumable file download: one remote file over HTTP(S) into a local path, on a worker thread, reported to a
// FileDownDelegate. One download runs at a time in the whole process.
//
//   Start      getInstance, runFileDownThread (engine thread), setStopDown, getIsDownloading
//   Download   startDownLoad, getDownloadFileLength, fileDownLoad, configureCURL, getLocalFileLength (worker)
//   Settings   the attempt and connect time-outs and the pause after a fruitless attempt (key-value store)
//
// Threads: `runFileDownThread` starts an `engine::Workers` thread, attached to the Java VM as "Resource Load" while
// it runs, which makes its own helper and calls the delegate; the delegate posts to the engine thread. The two
// flags are process-wide atomics. Dropping the process-wide helper (harness reset, exit) aborts a running download
// without a callback and waits for its worker.
//
// Rules:
// - The length comes from a HEAD request (redirects followed, 2xx only); four failures in a row end the download
//   with `onError(kErrorFileLength)`.
// - Each transfer attempt asks for the bytes after the local file ("Range: bytes=N-"). A 206 is appended, a 200 is
//   written from byte 0, any other answer is not written at all.
// - Only a local file of exactly the remote length is complete; a longer one is emptied and fetched again.
// - An attempt that gains bytes is followed at once by the next (a slow file arrives in slices of one attempt
//   time-out each). One that gains none waits first: 1 s, doubling up to 30 s; the 8th such attempt in a row ends
//   the download with `onError(kErrorTransfer)`.
// - A stop ends the download after the current attempt (or at once during a wait), with no callback.
// - The bytes on disk stay after any end, for the next download of the path to resume.
// Only http and https are fetched, redirects included; TLS peer and host verification are on.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Ref.h"

class FileDownDelegate;

namespace engine {
struct SingletonAccess;
}

class FileDownLoadHelper : public engine::Ref {
public:
    // What `FileDownDelegate::onError` reports.
    enum ErrorCode {
        kErrorFileLength = 2, // no length of the remote file in four queries
        kErrorTransfer = 4,   // eight transfer attempts in a row gained no byte
    };

    // Settings (key-value store, seconds), read when a download starts.
    static constexpr const char* kTimeOutKey = "downloadTimeOut"; // one whole transfer attempt
    static constexpr double kDefaultTimeOut = 20;
    static constexpr const char* kConnectTimeOutKey = "downloadConnectTimeOut";
    static constexpr double kDefaultConnectTimeOut = 3;
    static constexpr const char* kRetryPauseKey = "downloadRetryPause"; // the first wait after a fruitless attempt
    static constexpr double kDefaultRetryPause = 1;
    static constexpr const char* kRetryPauseMaxKey = "downloadRetryPauseMax"; // doubling stops here
    static constexpr double kDefaultRetryPauseMax = 30;
    static constexpr int kLengthQueries = 4;
    static constexpr int kFruitlessAttempts = 8;

    // The timing of one download.
    struct Timing {
        double timeOut = kDefaultTimeOut;
        double connectTimeOut = kDefaultConnectTimeOut;
        double retryPause = kDefaultRetryPause;
        double retryPauseMax = kDefaultRetryPauseMax;
        // The settings of the key-value store, defaults where absent.
        static Timing fromSettings();
    };

    // The process-wide helper; it only launches downloads and stops them.
    static FileDownLoadHelper* getInstance();
    // A helper that runs one download on the calling thread, with the given timing.
    explicit FileDownLoadHelper(const Timing& timing);
    ~FileDownLoadHelper() override;

    // --- start (engine thread) ---
    // Starts the download of `url` into `filePath` on a new worker and returns at once. While a download runs,
    // nothing happens at all (no worker, no callback). `delegate` (not owned, may be null) must outlive the download.
    void runFileDownThread(FileDownDelegate* delegate, const std::string& url, const std::string& filePath);
    // The same with a delegate the worker holds until it ends, however it ends (callback, stop or abort): the last
    // reference may drop on the worker. False when another download runs; `delegate` is then dropped at once.
    bool runFileDownThread(std::shared_ptr<FileDownDelegate> delegate, const std::string& url,
                           const std::string& filePath);
    // Asks the running download to end after its current attempt.
    void setStopDown();
    // A download has been accepted and has not ended. Any thread.
    static bool getIsDownloading() { return isDownloading; }
    void setDelegate(FileDownDelegate* delegate) { mDelegate = delegate; }

    // --- one download, on the thread that runs it ---
    // The whole download: length query, attempts, the final callback.
    void startDownLoad(const std::string& url, const std::string& filePath);
    // The remote length in bytes from a HEAD request; -1 on any failure.
    double getDownloadFileLength(const std::string& url);
    // One transfer attempt from the local length to the end; true when the local file is complete.
    bool fileDownLoad();
    // The options of every transfer: time-outs, TLS verification, http(s) only, no signals. False for a null
    // handle or a refused option.
    bool configureCURL(void* handle);
    // The size of the local file in bytes; 0 when there is none.
    double getLocalFileLength(const std::string& path);

private:
    friend struct engine::SingletonAccess;
    FileDownLoadHelper(); // the process-wide launcher

    struct Attempt; // one transfer attempt; its libcurl callbacks live in it
    // Waits `seconds` unless a stop comes first; false when stopped.
    static bool waitBeforeRetry(double seconds);

    FileDownDelegate* mDelegate = nullptr;
    double mFileLenth = 0;
    std::string mFilePath;
    std::string mFileUrl;
    double mTimeOut = kDefaultTimeOut;
    double mConnectTimeOut = kDefaultConnectTimeOut;
    double mRetryPause = kDefaultRetryPause;
    double mRetryPauseMax = kDefaultRetryPauseMax;
    int mLengthRetryCount = 0;
    bool mAttemptGained = false; // the last attempt left more valid bytes on disk than it found
    bool mLauncher = false;

    // Process-wide, like the download they describe.
    static std::atomic<bool> isDownloading;
    static std::atomic<bool> isStop;
    static std::mutex mMutex; // guards setting `isStop` and the wait before a retry
    static std::condition_variable mStopSignal;
};
