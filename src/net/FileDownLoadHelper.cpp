/*
 * Fetches one remote file over HTTP(S) with libcurl into a part file and moves it over the target
 * once whole. The process-wide object launches a worker; that worker builds a second helper, which
 * queries the length, repeats transfer attempts until the part file has that length, and then
 * places it. Between attempts the part file's size on disk is the resume state, so each attempt
 * measures it afresh. Launcher and worker share static flags, and a condition variable cuts short
 * the pause between attempts. The length query comes first because it initialises libcurl and sets
 * the limit that the write callback enforces.
 */
#include "src/net/FileDownLoadHelper.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <curl/curl.h>
#include <strings.h>
#include <sys/types.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/jni/JavaVM.h"
#include "engine/store/KeyValueStore.h"
#include "src/net/FileDownDelegate.h"

namespace {

const char* const kTag = "FileDownLoadHelper";
const char* const kThreadName = "Resource Load";
// The longest the launcher's destructor waits for its workers; past it the destructor logs an
// error and goes on.
constexpr std::chrono::seconds kShutDownWait{10};

// Set while the process-wide helper goes away: the running download ends at once, without a callback.
std::atomic<bool> gAbort{false};

// libcurl's global set-up has to precede the first easy handle. `getDownloadFileLength` calls
// this, and `fileDownLoad` relies on `startDownLoad` having queried the length before it.
void initCurlOnce() {
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// An int for the log lines that print a length as one (huge values clamp instead of overflowing).
int asInt(double value) {
    // The clamp comes before the cast because casting a double outside int's range is undefined:
    // 3e9 gives 2147483647.
    return static_cast<int>(std::max(static_cast<double>(INT_MIN), std::min(value, static_cast<double>(INT_MAX))));
}

// A stored value that is zero, negative or not a number yields the fallback, so a setting can not
// switch a time-out or the size cap off.
double setting(const char* key, double fallback) {
    const double value = engine::KeyValueStore::getInstance()->getDouble(key, fallback);
    return value > 0 ? value : fallback;
}

// At least 1, because libcurl reads a zero time-out as "no limit" or as its own default: 0.0004 s
// would truncate to 0 and becomes 1 ms.
long milliseconds(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000));
}

// Claims the whole chunk as consumed; a smaller count would make libcurl fail the transfer with a
// write error.
size_t discardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// A non-zero return makes `curl_easy_perform` end with an abort error. This serves the length
// query; a download replaces it with `Attempt::progress`, which repeats the test.
int abortCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return gAbort ? 1 : 0;
}

// Truncates the file at `path` to nothing; false (logged) when it can not be written.
bool emptyFile(const std::string& path) {
    std::FILE* emptied = std::fopen(path.c_str(), "wb");
    if (!emptied) {
        ENGINE_LOGE(kTag, "cannot write %s", path.c_str());
        return false;
    }
    std::fclose(emptied);
    engine::FileUtils::invalidateLookup(path);
    return true;
}

} // namespace

// Turned true by the caller that wins the exchange in `runFileDownThread`, and false again in
// `markIdle` on the worker.
std::atomic<bool> FileDownLoadHelper::isDownloading{false};
// Cleared when a new download is accepted, so a stop does not carry over to the next one.
std::atomic<bool> FileDownLoadHelper::isStop{false};
std::mutex FileDownLoadHelper::mMutex;
// Notified after `isStop` or `gAbort` is set; `waitBeforeRetry` sleeps on it.
std::condition_variable FileDownLoadHelper::mStopSignal;

// One transfer attempt: where it writes and what it reports.
struct FileDownLoadHelper::Attempt {
    FileDownLoadHelper* helper = nullptr;
    CURL* handle = nullptr;
    double start = 0;          // the bytes in the part file before the attempt (asked for after them), or 0
    double base = 0;           // where the body goes: `start` for a 206 that starts there, else 0
    double written = 0;        // body bytes written in this attempt
    std::FILE* file = nullptr; // opened at the first byte of a 2xx answer
    long long rangeStart = -1; // the first byte the latest answer's Content-Range names; -1 without one
    bool restart = false;      // a 206 that does not start at `start`: the next attempt starts from 0
    // The value of `written` at the last report: libcurl calls `progress` without new bytes too,
    // and those calls are not passed on.
    double lastReported = -1;

    // Keeps the latest answer's Content-Range (each status line of a redirect chain starts over).
    static size_t header(char* data, size_t size, size_t count, void* user) {
        Attempt& a = *static_cast<Attempt*>(user);
        const size_t bytes = size * count;
        // libcurl hands over one header line without a terminating zero, so it is copied before
        // the string functions below read it.
        const std::string line(data, bytes);
        if (line.rfind("HTTP/", 0) == 0) {
            // Without this a range named by a redirect answer would be taken for the final
            // answer's.
            a.rangeStart = -1;
        } else if (line.size() > 14 && strncasecmp(line.c_str(), "content-range:", 14) == 0) {
            unsigned long long first = 0;
            char unit[8] = {0};
            if (std::sscanf(line.c_str() + 14, " %7[a-zA-Z] %llu-", unit, &first) == 2 &&
                strcasecmp(unit, "bytes") == 0)
                a.rangeStart = static_cast<long long>(first);
        }
        return bytes;
    }

    // Writes the body of a 2xx answer: a 206 after the part file's bytes when its range starts there, a 200 from
    // byte 0. Any other answer, and any byte past the remote length, stops the transfer unwritten.
    static size_t write(char* data, size_t size, size_t count, void* user) {
        Attempt& a = *static_cast<Attempt*>(user);
        const size_t bytes = size * count;
        // The first body chunk decides whether and how the file is opened; later chunks find it
        // open and skip the checks. An answer without a body leaves the part file as it was.
        if (!a.file) {
            long status = 0;
            curl_easy_getinfo(a.handle, CURLINFO_RESPONSE_CODE, &status);
            // Returning 0 for a non-empty chunk makes libcurl end the transfer, so the text of an
            // error page does not land in the part file.
            if (status < 200 || status > 299)
                return 0;
            // With 500 bytes on disk only a range starting at 500 passes. A start of 0, or a
            // missing Content-Range (-1), would put bytes at the wrong offset if appended.
            if (status == 206 && a.rangeStart != static_cast<long long>(a.start)) {
                ENGINE_LOGW(kTag, "%s: the partial answer starts at byte %lld, not at %lld: starting over",
                            a.helper->mFileUrl.c_str(), a.rangeStart, static_cast<long long>(a.start));
                a.restart = true;
                return 0;
            }
            // A 200 means the server sends the whole file despite the requested range, so the base
            // is 0 and "wb" drops the old bytes; appending would duplicate them.
            a.base = status == 206 ? a.start : 0;
            a.file = std::fopen(a.helper->mPartPath.c_str(), a.base > 0 ? "ab" : "wb");
            if (!a.file) {
                ENGINE_LOGE(kTag, "cannot write %s", a.helper->mPartPath.c_str());
                return 0;
            }
            engine::FileUtils::invalidateLookup(a.helper->mPartPath);
        }
        // With a length of 1000, base 600 and 300 written, a chunk of 100 fits and one of 101 is
        // refused whole. The part file then stays short of the remote length and is not taken for
        // complete.
        if (a.base + a.written + static_cast<double>(bytes) > a.helper->mFileLenth) {
            ENGINE_LOGW(kTag, "%s sends more than its %d bytes", a.helper->mFileUrl.c_str(),
                        asInt(a.helper->mFileLenth));
            return 0;
        }
        // A short write, as on a full disk, ends the attempt. `fileDownLoad` measures the file
        // afterwards, so bytes that did arrive still count.
        if (std::fwrite(data, 1, bytes, a.file) != bytes)
            return 0;
        a.written += static_cast<double>(bytes);
        return bytes;
    }

    // Percent of the whole file on disk: where this attempt's body starts plus what it wrote.
    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        // Tested before anything else because this callback has taken the place of `abortCheck`.
        if (gAbort)
            return 1;
        Attempt& a = *static_cast<Attempt*>(user);
        FileDownLoadHelper* helper = a.helper;
        if (!helper || helper->mFileLenth <= 0 || a.written == 0 || !a.file || a.written == a.lastReported)
            return 0;
        a.lastReported = a.written;
        // With 1000 bytes in all, a base of 500 and 250 written, this is 75. A resumed download
        // therefore carries on from its earlier share instead of from 0.
        const double percent = std::min(100.0, (a.base + a.written) / helper->mFileLenth * 100.0);
        // Runs inside `curl_easy_perform` on the worker, so a slow delegate holds up the transfer.
        if (helper->mDelegate)
            helper->mDelegate->onProgress(percent, helper, helper->mFilePath);
        return 0;
    }
};

FileDownLoadHelper::Timing FileDownLoadHelper::Timing::fromSettings() {
    Timing timing;
    timing.timeOut = setting(kTimeOutKey, kDefaultTimeOut);
    timing.connectTimeOut = setting(kConnectTimeOutKey, kDefaultConnectTimeOut);
    timing.retryPause = setting(kRetryPauseKey, kDefaultRetryPause);
    // The ceiling is raised to the first pause when set lower: a pause of 60 with a maximum of 30
    // gives 60 for both, and doubling then never shortens the wait.
    timing.retryPauseMax = std::max(timing.retryPause, setting(kRetryPauseMaxKey, kDefaultRetryPauseMax));
    timing.maxBytes = setting(kMaxBytesKey, kDefaultMaxBytes);
    return timing;
}

FileDownLoadHelper* FileDownLoadHelper::getInstance() {
    // The Java VM its workers attach to is made first, so at exit it goes after the helper has waited for them.
    (void)engine::JavaVM::get();
    return engine::processSingleton<FileDownLoadHelper>();
}

// `mLauncher` marks the one helper whose destructor aborts and waits; the other constructor leaves
// it false.
FileDownLoadHelper::FileDownLoadHelper() : mLauncher(true) {}

FileDownLoadHelper::FileDownLoadHelper(const Timing& timing)
    : mTimeOut(timing.timeOut), mConnectTimeOut(timing.connectTimeOut), mRetryPause(timing.retryPause),
      mRetryPauseMax(timing.retryPauseMax), mMaxBytes(timing.maxBytes) {}

// The helper a worker makes also ends here, after each download, and must return early: going on
// would raise the process-wide abort flag and drop the waiting steps.
FileDownLoadHelper::~FileDownLoadHelper() {
    if (!mLauncher)
        return;
    {
        // Setting the flag under the mutex keeps a worker from missing the signal between testing
        // its condition and falling asleep.
        std::lock_guard<std::mutex> lock(mMutex);
        gAbort = true;
    }
    mStopSignal.notify_all();
    if (!mWorkers.waitIdle(kShutDownWait))
        ENGINE_LOGE(kTag, "a download is still running at shutdown");
    dropIdleSteps();
}

// --- start ---

namespace {
std::mutex gIdleMutex; // guards `isDownloading` turning false and the steps waiting for it
// The list is shared by all threads; callers hold `gIdleMutex` while they touch it.
std::vector<std::function<void()>>& idleSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}
} // namespace

bool FileDownLoadHelper::runFileDownThread(std::shared_ptr<FileDownDelegate> delegate, const std::string& url,
                                           const std::string& filePath) {
    // The exchange tests and claims in one step, so of two simultaneous callers just one starts a
    // worker.
    if (isDownloading.exchange(true))
        return false;
    // Both flags are cleared after the claim and before the worker starts: the earlier download
    // has ended by then, and a stop requested once this method returns is kept.
    isStop = false;
    gAbort = false;
    // Read on the calling thread and copied into the worker, so later changes to the settings do
    // not touch this download.
    const Timing timing = Timing::fromSettings();
    mWorkers.start([delegate, url, filePath, timing]() mutable {
        ENGINE_LOGI(kTag, "download init scene start download");
        engine::JNIEnv* env = nullptr;
        engine::JavaVMAttachArgs args;
        args.version = engine::JNI_VERSION_1_4;
        args.name = kThreadName;
        engine::JavaVM::get()->attachCurrentThread(&env, &args);
        {
            // The helper holds a bare pointer to the delegate while the lambda's shared pointer
            // keeps it alive; the inner scope ends the helper before that reference is released.
            auto helper = std::make_unique<FileDownLoadHelper>(timing);
            helper->setDelegate(delegate.get());
            helper->startDownLoad(url, filePath);
        }
        // After the last callback (an unpacking in it included), so no other download starts before it returns;
        // before the worker counts as ended, so whoever waits for it finds the delegate let go.
        markIdle();
        // Released before the thread detaches, so a delegate destroyed here still runs its
        // destructor on an attached thread.
        delegate.reset();
        engine::JavaVM::get()->detachCurrentThread();
    });
    return true;
}

void FileDownLoadHelper::runWhenIdle(std::function<void()> step) {
    {
        // The test and the push share one lock with `markIdle`. Otherwise a step could be added
        // just after the list was taken and would sit there until another download ended.
        std::lock_guard<std::mutex> lock(gIdleMutex);
        if (isDownloading) {
            idleSteps().push_back(std::move(step));
            return;
        }
    }
    engine::runOnEngineThread(std::move(step));
}

void FileDownLoadHelper::dropIdleSteps() {
    std::lock_guard<std::mutex> lock(gIdleMutex);
    idleSteps().clear();
}

void FileDownLoadHelper::markIdle() {
    std::vector<std::function<void()>> steps;
    {
        std::lock_guard<std::mutex> lock(gIdleMutex);
        isDownloading = false;
        // The steps are swapped out under the lock and posted after it is released, in the order
        // they were added.
        steps.swap(idleSteps());
    }
    for (std::function<void()>& step : steps)
        engine::runOnEngineThread(std::move(step));
}

// Does not wait for the worker. A transfer under way runs on, since its progress callback watches
// `gAbort` and not `isStop`, and the stop is seen when the attempt returns, at the latest after
// its time-out.
void FileDownLoadHelper::setStopDown() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        isStop = true;
    }
    mStopSignal.notify_all();
    ENGINE_LOGI(kTag, "filedownload helper is stop--%s------", isStop ? "true" : "false");
}

bool FileDownLoadHelper::waitBeforeRetry(double seconds) {
    std::unique_lock<std::mutex> lock(mMutex);
    const auto pause = std::chrono::duration<double>(seconds);
    // `wait_for` returns the condition's value, true when stopped, hence the negation. A flag
    // already set before the call ends the wait at once.
    return !mStopSignal.wait_for(lock, pause, [] { return isStop || gAbort; });
}

// --- one download ---

void FileDownLoadHelper::startDownLoad(const std::string& url, const std::string& filePath) {
    while (true) {
        mFileUrl = url;
        mFileLenth = getDownloadFileLength(url);
        ENGINE_LOGI(kTag, "start download file length =====%d   url==%s", asInt(mFileLenth), url.c_str());
        // A length past the cap is final and is not queried again, unlike a failed query.
        if (mFileLenth > mMaxBytes) {
            ENGINE_LOGE(kTag, "%s is %.0f bytes, past the cap of %.0f: not fetched", url.c_str(), mFileLenth,
                        mMaxBytes);
            if (mDelegate)
                mDelegate->onError(kErrorFileLength);
            return;
        }
        // A reported length of 0 counts as a failed query too, so an empty remote file ends in
        // `kErrorFileLength`.
        if (mFileLenth > 0)
            break;
        if (gAbort)
            return;
        // The counter is raised before the comparison, so the fourth failure reports the error.
        // There is no pause between queries.
        if (++mLengthRetryCount >= kLengthQueries) {
            mLengthRetryCount = 0;
            if (mDelegate)
                mDelegate->onError(kErrorFileLength);
            ENGINE_LOGE(kTag, "download file fail...%s", url.c_str());
            return;
        }
        ENGINE_LOGW(kTag, "get file length error, re connection");
    }
    mLengthRetryCount = 0;
    ENGINE_LOGD(kTag, "--2-mFileLenth:%f", mFileLenth);
    ENGINE_LOGD(kTag, "mFileName:%s;", url.substr(url.rfind('/') + 1).c_str());
    mFilePath = filePath;
    mPartPath = filePath + kPartSuffix;
    ENGINE_LOGD(kTag, "mFilePath:%s", mFilePath.c_str());

    // A target already whole, with no part file begun beside it, needs no transfer.
    const bool targetWhole = getLocalFileLength(mPartPath) == 0 && getLocalFileLength(mFilePath) == mFileLenth;
    int fruitless = 0;
    double pause = mRetryPause;
    while (!targetWhole) {
        const bool complete = fileDownLoad();
        // Tested before `complete`, so a stop during the last attempt withholds the success
        // callback. The whole part file stays, and if the remote length is unchanged the next
        // download finds it complete without a transfer.
        if (isStop || gAbort) {
            ENGINE_LOGI(kTag, "----stop---------");
            return;
        }
        if (complete)
            break;
        // An attempt cut off by its time-out but with new bytes on disk is normal for a large
        // file: it resets both the count and the pause, and the next one resumes at once.
        if (mAttemptGained) {
            fruitless = 0;
            pause = mRetryPause;
            continue;
        }
        if (++fruitless >= kFruitlessAttempts) {
            ENGINE_LOGE(kTag, "download of %s failed: %d attempts in a row gained nothing", url.c_str(), fruitless);
            if (mDelegate)
                mDelegate->onError(kErrorTransfer);
            return;
        }
        if (!waitBeforeRetry(pause)) {
            ENGINE_LOGI(kTag, "----stop---------");
            return;
        }
        // With the default settings the waits are 1, 2, 4, 8, 16, 30 and 30 seconds, 91 in all;
        // the eighth fruitless attempt reports the error without a further wait.
        pause = std::min(pause * 2, mRetryPauseMax);
    }
    if (!placeWhole(targetWhole ? mFilePath : mPartPath)) {
        if (mDelegate)
            mDelegate->onError(kErrorCheck);
        return;
    }
    ENGINE_LOGI(kTag, "download ok");
    if (mDelegate)
        mDelegate->onSuccess(mFilePath);
}

bool FileDownLoadHelper::placeWhole(const std::string& whole) {
    // The check comes before the rename, so a refused part file leaves an existing target
    // untouched. Removing the refused file also keeps the next download from resuming it. Without
    // a delegate the file is accepted.
    if (mDelegate && !mDelegate->acceptDownload(whole)) {
        ENGINE_LOGE(kTag, "the downloaded %s is refused: removed", whole.c_str());
        std::remove(whole.c_str());
        engine::FileUtils::invalidateLookup(whole);
        return false;
    }
    // A target found whole is already in place, so there is nothing to flush or rename.
    if (whole == mFilePath)
        return true;
    // The data on the device before the name points at it, and the name before any mark of it is written.
    if (!engine::FileUtils::syncFile(whole) || std::rename(whole.c_str(), mFilePath.c_str()) != 0) {
        // Unlike a refusal, this failure keeps the part file, so a later download can try to place
        // it again. The caller reports `kErrorCheck` in both cases.
        ENGINE_LOGE(kTag, "cannot put the downloaded %s in place: %s", mFilePath.c_str(), std::strerror(errno));
        return false;
    }
    engine::FileUtils::invalidateLookup(whole);
    engine::FileUtils::invalidateLookup(mFilePath);
    engine::FileUtils::syncFolderOf(mFilePath);
    return true;
}

double FileDownLoadHelper::getDownloadFileLength(const std::string& url) {
    initCurlOnce();
    CURL* handle = curl_easy_init();
    if (!handle)
        return -1.0;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    // Turns the request into a HEAD, so the length is learned without the body.
    curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    if (!configureCURL(handle)) {
        ENGINE_LOGE(kTag, "get length connection url configure error!!!");
        curl_easy_cleanup(handle);
        return -1.0;
    }
    double length = -1.0;
    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        ENGINE_LOGW(kTag, "length query of %s failed: %s", url.c_str(), curl_easy_strerror(result));
    } else {
        curl_off_t contentLength = -1;
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
        const CURLcode read = curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // libcurl reports success for an error status as well, so the status is tested here; the
        // length of an error page must not pass for the file's. `contentLength` stays -1 when the
        // server names no length.
        if (read != CURLE_OK || status < 200 || status > 299)
            ENGINE_LOGW(kTag, "Curl curl_easy_getinfo failed: %s", curl_easy_strerror(read));
        else if (contentLength >= 0)
            length = static_cast<double>(contentLength);
    }
    curl_easy_cleanup(handle);
    return length;
}

bool FileDownLoadHelper::fileDownLoad() {
    mAttemptGained = false;
    double local = getLocalFileLength(mPartPath);
    ENGINE_LOGD(kTag, "filePath:%s；localleng:%ld  serLeng:%.1f", mPartPath.c_str(), static_cast<long>(local),
                mFileLenth);
    // Also reached after an attempt that fetched the last bytes but ended with an error: the next
    // call sees the full length and finishes without a request.
    if (local == mFileLenth)
        return true;
    if (local > mFileLenth) {
        ENGINE_LOGW(kTag, "%s is longer than the remote file (%d bytes): fetching it again", mPartPath.c_str(),
                    asInt(mFileLenth));
        // If the file can not be emptied the attempt counts as fruitless, so the loop waits and
        // gives up in the end instead of spinning.
        if (!emptyFile(mPartPath))
            return false;
        local = 0;
    }

    CURL* handle = curl_easy_init();
    if (!handle)
        return false;
    Attempt attempt;
    attempt.helper = this;
    attempt.handle = handle;
    attempt.start = local;
    // 500 bytes on disk give "500-", which asks for everything from byte 500 on. It is sent just
    // when there are bytes to resume from; otherwise a plain request fetches the whole file.
    const std::string range = std::to_string(static_cast<long long>(local)) + "-";
    curl_easy_setopt(handle, CURLOPT_URL, mFileUrl.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Attempt::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &attempt);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Attempt::header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &attempt);
    if (local > 0)
        curl_easy_setopt(handle, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    bool configured = configureCURL(handle);
    // After configureCURL, which installs the plain abort check.
    configured = configured && curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Attempt::progress) == CURLE_OK &&
                 curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &attempt) == CURLE_OK;
    if (!configured) {
        ENGINE_LOGE(kTag, "download connection url configure error!!!");
        curl_easy_cleanup(handle);
        return false;
    }
    const CURLcode result = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // Closing flushes the buffered bytes, so it has to come before the file is measured below.
    if (attempt.file)
        std::fclose(attempt.file);
    curl_easy_cleanup(handle);

    if (attempt.restart) {
        // The next attempt asks from byte 0; at once when this one had bytes to throw away.
        mAttemptGained = local > 0 && emptyFile(mPartPath);
        return false;
    }
    const double after = getLocalFileLength(mPartPath);
    // Judged by the file's size, not by the bytes received: if a 200 restarts a 600-byte part and
    // breaks off at 400, nothing was gained.
    mAttemptGained = after > local && after <= mFileLenth;
    if (result != CURLE_OK || status < 200 || status > 299) {
        ENGINE_LOGW(kTag, "transfer attempt of %s ended with status %ld: %s", mFileUrl.c_str(), status,
                    curl_easy_strerror(result));
        return false;
    }
    return after == mFileLenth;
}

bool FileDownLoadHelper::configureCURL(void* handle) {
    if (!handle)
        return false;
    CURL* curl = static_cast<CURL*>(handle);
    // This limit spans the whole transfer, connecting included, which is why a slow file needs
    // several attempts.
    if (curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(mTimeOut)) != CURLE_OK)
        return false;
    if (curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(mConnectTimeOut)) != CURLE_OK)
        return false;
    // Progress has to be switched on (NOPROGRESS 0) or libcurl would not call the abort check.
    // NOSIGNAL keeps its time-outs from using signals, which do not suit worker threads. Any
    // refused option fails the whole set-up, so no request goes out half configured.
    return curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortCheck) == CURLE_OK;
}

// A file that is missing, unreadable or empty gives 0 alike, so an empty part file counts as not
// begun.
double FileDownLoadHelper::getLocalFileLength(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    double length = 0;
    if (fseeko(file, 0, SEEK_END) == 0) {
        // `ftello` returns -1 on failure, which becomes 0 here, so the result is never negative.
        const off_t end = ftello(file);
        length = end > 0 ? static_cast<double>(end) : 0;
    }
    std::fclose(file);
    return length;
}
