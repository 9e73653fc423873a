#include "src/net/FileDownLoadHelper.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>

#include <curl/curl.h>
#include <sys/types.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/jni/JavaVM.h"
#include "engine/store/KeyValueStore.h"
#include "src/net/FileDownDelegate.h"

namespace {

const char* const kTag = "FileDownLoadHelper";
const char* const kThreadName = "Resource Load";
constexpr std::chrono::seconds kShutDownWait{10};

// Set while the process-wide helper goes away: the running download ends at once, without a callback.
std::atomic<bool> gAbort{false};

// The download workers, so the helper's end can wait for them.
engine::WorkerGroup& downloadWorkers() {
    static engine::WorkerGroup workers;
    return workers;
}

void initCurlOnce() {
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// An int for the log lines that print a length as one (huge values clamp instead of overflowing).
int asInt(double value) {
    return static_cast<int>(std::max(static_cast<double>(INT_MIN), std::min(value, static_cast<double>(INT_MAX))));
}

double setting(const char* key, double fallback) {
    const double value = engine::KeyValueStore::getInstance()->getDouble(key, fallback);
    return value > 0 ? value : fallback;
}

long milliseconds(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000));
}

size_t discardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

int abortCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return gAbort ? 1 : 0;
}

} // namespace

std::atomic<bool> FileDownLoadHelper::isDownloading{false};
std::atomic<bool> FileDownLoadHelper::isStop{false};
std::mutex FileDownLoadHelper::mMutex;
std::condition_variable FileDownLoadHelper::mStopSignal;

// One transfer attempt: where it writes and what it reports.
struct FileDownLoadHelper::Attempt {
    FileDownLoadHelper* helper = nullptr;
    CURL* handle = nullptr;
    double start = 0;          // where the body goes: after the bytes on disk, or 0
    std::FILE* file = nullptr; // opened at the first byte of a 2xx answer
    curl_off_t lastReported = 0;

    // Writes the body of a 2xx answer: a 206 after the local bytes, anything else from byte 0. Any other answer
    // stops the transfer before a byte is written.
    static size_t write(char* data, size_t size, size_t count, void* user) {
        Attempt& a = *static_cast<Attempt*>(user);
        const size_t bytes = size * count;
        if (!a.file) {
            long status = 0;
            curl_easy_getinfo(a.handle, CURLINFO_RESPONSE_CODE, &status);
            if (status < 200 || status > 299)
                return 0;
            const bool append = status == 206 && a.start > 0;
            a.file = std::fopen(a.helper->mFilePath.c_str(), append ? "ab" : "wb");
            if (!a.file) {
                ENGINE_LOGE(kTag, "cannot write %s", a.helper->mFilePath.c_str());
                return 0;
            }
        }
        return std::fwrite(data, 1, bytes, a.file) == bytes ? bytes : 0;
    }

    // Percent of the whole file on disk: what was there before the attempt plus what arrived in it.
    static int progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
        if (gAbort)
            return 1;
        Attempt& a = *static_cast<Attempt*>(user);
        FileDownLoadHelper* helper = a.helper;
        if (!helper || helper->mFileLenth == 0 || now == 0 || !a.file || now == a.lastReported)
            return 0;
        a.lastReported = now;
        const double percent =
            (helper->mFileLenth - static_cast<double>(total) + static_cast<double>(now)) / helper->mFileLenth * 100.0;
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
    timing.retryPauseMax = std::max(timing.retryPause, setting(kRetryPauseMaxKey, kDefaultRetryPauseMax));
    return timing;
}

FileDownLoadHelper* FileDownLoadHelper::getInstance() {
    return engine::processSingleton<FileDownLoadHelper>();
}

FileDownLoadHelper::FileDownLoadHelper() : mLauncher(true) {}

FileDownLoadHelper::FileDownLoadHelper(const Timing& timing)
    : mTimeOut(timing.timeOut), mConnectTimeOut(timing.connectTimeOut), mRetryPause(timing.retryPause),
      mRetryPauseMax(timing.retryPauseMax) {}

FileDownLoadHelper::~FileDownLoadHelper() {
    if (!mLauncher)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        gAbort = true;
    }
    mStopSignal.notify_all();
    if (!downloadWorkers().waitIdle(kShutDownWait))
        ENGINE_LOGE(kTag, "a download is still running at shutdown");
}

// --- start ---

void FileDownLoadHelper::runFileDownThread(FileDownDelegate* delegate, const std::string& url,
                                           const std::string& filePath) {
    // Not owned: an empty owner with the pointer.
    runFileDownThread(std::shared_ptr<FileDownDelegate>(std::shared_ptr<FileDownDelegate>(), delegate), url, filePath);
}

bool FileDownLoadHelper::runFileDownThread(std::shared_ptr<FileDownDelegate> delegate, const std::string& url,
                                           const std::string& filePath) {
    if (isDownloading.exchange(true))
        return false;
    isStop = false;
    gAbort = false;
    const Timing timing = Timing::fromSettings();
    downloadWorkers().start([delegate, url, filePath, timing]() mutable {
        ENGINE_LOGI(kTag, "download init scene start download");
        engine::JNIEnv* env = nullptr;
        engine::JavaVMAttachArgs args;
        args.version = engine::JNI_VERSION_1_4;
        args.name = kThreadName;
        engine::JavaVM::get()->attachCurrentThread(&env, &args);
        {
            auto helper = std::make_unique<FileDownLoadHelper>(timing);
            helper->setDelegate(delegate.get());
            helper->startDownLoad(url, filePath);
        }
        // Before the worker counts as ended, so whoever waits for it finds the delegate let go.
        delegate.reset();
        engine::JavaVM::get()->detachCurrentThread();
    });
    return true;
}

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
    return !mStopSignal.wait_for(lock, pause, [] { return isStop || gAbort; });
}

// --- one download ---

void FileDownLoadHelper::startDownLoad(const std::string& url, const std::string& filePath) {
    while (true) {
        isDownloading = true;
        mFileUrl = url;
        mFileLenth = getDownloadFileLength(url);
        ENGINE_LOGI(kTag, "start download file length =====%d   url==%s", asInt(mFileLenth), url.c_str());
        if (mFileLenth > 0)
            break;
        if (gAbort) {
            isDownloading = false;
            return;
        }
        if (++mLengthRetryCount >= kLengthQueries) {
            mLengthRetryCount = 0;
            isDownloading = false;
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
    ENGINE_LOGD(kTag, "mFilePath:%s", mFilePath.c_str());
    ENGINE_LOGD(kTag, "--6-");

    int fruitless = 0;
    double pause = mRetryPause;
    while (true) {
        const bool complete = fileDownLoad();
        if (isStop || gAbort) {
            ENGINE_LOGI(kTag, "----stop---------");
            isDownloading = false;
            return;
        }
        if (complete)
            break;
        if (mAttemptGained) {
            fruitless = 0;
            pause = mRetryPause;
            continue;
        }
        if (++fruitless >= kFruitlessAttempts) {
            isDownloading = false;
            ENGINE_LOGE(kTag, "download of %s failed: %d attempts in a row gained nothing", url.c_str(), fruitless);
            if (mDelegate)
                mDelegate->onError(kErrorTransfer);
            return;
        }
        if (!waitBeforeRetry(pause)) {
            ENGINE_LOGI(kTag, "----stop---------");
            isDownloading = false;
            return;
        }
        pause = std::min(pause * 2, mRetryPauseMax);
    }
    isDownloading = false;
    ENGINE_LOGI(kTag, "download ok");
    if (mDelegate)
        mDelegate->onSuccess(mFilePath);
}

double FileDownLoadHelper::getDownloadFileLength(const std::string& url) {
    initCurlOnce();
    CURL* handle = curl_easy_init();
    if (!handle)
        return -1.0;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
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
    double local = getLocalFileLength(mFilePath);
    ENGINE_LOGD(kTag, "filePath:%s；localleng:%ld  serLeng:%.1f", mFilePath.c_str(), static_cast<long>(local),
                mFileLenth);
    if (local == mFileLenth)
        return true;
    if (local > mFileLenth) {
        ENGINE_LOGW(kTag, "%s is longer than the remote file (%d bytes): fetching it again", mFilePath.c_str(),
                    asInt(mFileLenth));
        std::FILE* emptied = std::fopen(mFilePath.c_str(), "wb");
        if (!emptied) {
            ENGINE_LOGE(kTag, "cannot write %s", mFilePath.c_str());
            return false;
        }
        std::fclose(emptied);
        local = 0;
    }

    CURL* handle = curl_easy_init();
    if (!handle)
        return false;
    Attempt attempt;
    attempt.helper = this;
    attempt.handle = handle;
    attempt.start = local;
    const std::string range = std::to_string(static_cast<long long>(local)) + "-";
    curl_easy_setopt(handle, CURLOPT_URL, mFileUrl.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Attempt::write);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &attempt);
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
    if (attempt.file)
        std::fclose(attempt.file);
    curl_easy_cleanup(handle);

    const double after = getLocalFileLength(mFilePath);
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
    if (curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(mTimeOut)) != CURLE_OK)
        return false;
    if (curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(mConnectTimeOut)) != CURLE_OK)
        return false;
    return curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortCheck) == CURLE_OK;
}

double FileDownLoadHelper::getLocalFileLength(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    double length = 0;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ftello(file);
        length = end > 0 ? static_cast<double>(end) : 0;
    }
    std::fclose(file);
    return length;
}
