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
//   with `onError(kErrorFileLength)`, and so does a length past the size cap.
// - The bytes go to "<target>.part"; the target is replaced only by a whole file. Each transfer attempt asks for
//   the bytes after the part file ("Range: bytes=N-"). A 206 whose Content-Range starts there is appended, any
//   other 206 empties the part file for the next attempt to start from 0; a 200 is written from byte 0; any other
//   answer is not written at all, nor any byte past the remote length.
// - Only a part file of exactly the remote length is complete (a longer one is emptied and fetched again); it is
//   flushed to the device, offered to `FileDownDelegate::acceptDownload`, renamed over the target and the folder
//   flushed, all before `onSuccess`. A target of the remote length with no part file beside it is complete as it
//   is (checked the same way). A refused file is removed: `onError(kErrorCheck)`.
// - Progress is the share of the remote length on disk, never past 100.
// - An attempt that gains bytes is followed at once by the next (a slow file arrives in slices of one attempt
//   time-out each). One that gains none waits first: 1 s, doubling up to 30 s; the 8th such attempt in a row ends
//   the download with `onError(kErrorTransfer)`.
// - A stop ends the download after the current attempt (or at once during a wait), with no callback.
// - The part file stays after any other end, for the next download of the path to resume.
// - The download counts as running (`getIsDownloading`) until its last callback has returned.
// Only http and https are fetched, redirects included; TLS peer and host verification are on.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/base/Workers.h"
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
        kErrorCheck = 8,      // the whole file was refused by the delegate, or could not replace the target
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
    static constexpr const char* kMaxBytesKey = "downloadMaxBytes"; // the largest remote file fetched, in bytes
    static constexpr double kDefaultMaxBytes = 1024.0 * 1024 * 1024;
    static constexpr const char* kPartSuffix = ".part";
    static constexpr int kLengthQueries = 4;
    static constexpr int kFruitlessAttempts = 8;

    // The timing of one download.
    struct Timing {
        double timeOut = kDefaultTimeOut;
        double connectTimeOut = kDefaultConnectTimeOut;
        double retryPause = kDefaultRetryPause;
        double retryPauseMax = kDefaultRetryPauseMax;
        double maxBytes = kDefaultMaxBytes;
        // The settings of the key-value store, defaults where absent.
        static Timing fromSettings();
    };

    // The process-wide helper; it only launches downloads and stops them.
    static FileDownLoadHelper* getInstance();
    // A helper that runs one download on the calling thread, with the given timing.
    explicit FileDownLoadHelper(const Timing& timing);
    ~FileDownLoadHelper() override;

    // --- start (engine thread) ---
    // Starts the download of `url` into `filePath` on a new worker and returns at once, true. `delegate` (may be
    // null) is held by the worker until it ends, however it ends (callback, stop or abort): the last reference may
    // drop on the worker. While a download runs, nothing happens at all (no worker, no callback): false, and
    // `delegate` is dropped at once.
    bool runFileDownThread(std::shared_ptr<FileDownDelegate> delegate, const std::string& url,
                           const std::string& filePath);
    // Asks the running download to end after its current attempt.
    void setStopDown();
    // A download has been accepted and has not ended (its last callback included). Any thread.
    static bool getIsDownloading() { return isDownloading; }
    // Runs `step` on the engine thread once no download runs: posted at once when none does, else when the
    // running one has ended. Any thread.
    static void runWhenIdle(std::function<void()> step);
    void setDelegate(FileDownDelegate* delegate) { mDelegate = delegate; }

    // --- one download, on the thread that runs it ---
    // The whole download: length query, attempts, the final callback.
    void startDownLoad(const std::string& url, const std::string& filePath);
    // The remote length in bytes from a HEAD request; -1 on any failure.
    double getDownloadFileLength(const std::string& url);
    // One transfer attempt from the part file's length to the end; true when the part file is complete.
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
    // The complete file at `whole` checked, flushed and (when it is the part file) renamed over the target;
    // false (removed, logged) when it may not stand.
    bool placeWhole(const std::string& whole);
    // Ends the download as not running and posts the steps waiting for that.
    static void markIdle();
    static void dropIdleSteps(); // at the process-wide helper's end: a harness reset or the exit

    FileDownDelegate* mDelegate = nullptr;
    double mFileLenth = 0;
    std::string mFilePath;
    std::string mPartPath; // mFilePath + kPartSuffix, where the bytes arrive
    std::string mFileUrl;
    double mTimeOut = kDefaultTimeOut;
    double mConnectTimeOut = kDefaultConnectTimeOut;
    double mRetryPause = kDefaultRetryPause;
    double mRetryPauseMax = kDefaultRetryPauseMax;
    double mMaxBytes = kDefaultMaxBytes;
    int mLengthRetryCount = 0;
    bool mAttemptGained = false; // the last attempt left more valid bytes on disk than it found
    bool mLauncher = false;
    // The workers this helper started; its own member, so the helper's end always waits on a live group.
    engine::WorkerGroup mWorkers;

    // Process-wide, like the download they describe.
    static std::atomic<bool> isDownloading;
    static std::atomic<bool> isStop;
    static std::mutex mMutex; // guards setting `isStop` and the wait before a retry
    static std::condition_variable mStopSignal;
};
