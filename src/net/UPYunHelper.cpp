/*
 * Uploads, downloads and deletes photos with libcurl, signing the uploads and deletes. Uploads and
 * downloads read their settings on the calling thread, run the transfer on a worker and post the
 * result back to the engine thread, where the callback runs. A delete takes the same transfer
 * routine but runs on the calling thread and calls back before it returns. The transfers watch one
 * abort flag, held in a block that the helper shares with its workers; the destructor raises it
 * and then waits for them.
 */
#include "src/net/UPYunHelper.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Md5.h"
#include "engine/store/KeyValueStore.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/util/OutsidePicture.h"

namespace {

const char* const kTag = "UPYunHelper";
const char* const kPartSuffix = ".part";
// The longest time the destructor blocks for workers that have not ended.
constexpr std::chrono::seconds kShutDownWait{10};

// One request as the worker or the calling thread sends it.
struct Job {
    std::string method; // "PUT", "GET" or "DELETE"
    std::string url;
    std::vector<std::string> headers;
    long connectTimeOutMs = 0;
    long timeOutMs = 0;
    size_t maxBodyBytes = 0; // what a GET may store, the HTTP client's cap
};

// Both results start as failed, so a job that never reached curl, such as an upload whose file did
// not open, reads as a failed transfer without further marking.
struct Outcome {
    CURLcode result = CURLE_FAILED_INIT;     // of the transfer
    CURLcode statusRead = CURLE_FAILED_INIT; // of reading the status
    long status = 0;

    bool transferred() const { return result == CURLE_OK; }
    bool statusOk() const { return statusRead == CURLE_OK && status >= 200 && status <= 299; }
};

// Where a GET answer goes: only the body of a 2xx answer reaches the file, and none past the cap.
struct Sink {
    CURL* handle = nullptr;
    std::FILE* file = nullptr;
    size_t cap = 0;
    size_t written = 0;
};

// Curl takes a return value smaller than the bytes offered as an error and ends the transfer.
// Without a file, as for PUT and DELETE, the answer's body is dropped but reported as consumed, so
// it does not fail the request.
size_t writeSink(char* data, size_t size, size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (!sink.file)
        return bytes;
    long status = 0;
    curl_easy_getinfo(sink.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return 0; // an error page is not the photo
    // Written never exceeds the cap, so the subtraction cannot wrap, while adding the sizes first
    // could. With a cap of 1000 and 900 written, a chunk of 200 is refused because only 100
    // remain.
    if (bytes > sink.cap - sink.written) {
        ENGINE_LOGW(kTag, "the photo body is past %zu bytes: not stored", sink.cap);
        return 0;
    }
    sink.written += bytes;
    return std::fwrite(data, 1, bytes, sink.file) == bytes ? bytes : 0;
}

// A non-zero return makes curl end the transfer, which is how shutdown stops one that is under
// way.
int abortCheck(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// At least 1, because curl reads a timeout of 0 as its default or as no limit: 0.0004 seconds
// would otherwise truncate to 0.
long milliseconds(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000));
}

// A stored zero, negative or NaN value fails the comparison and gives the fallback.
double setting(const char* key, double fallback) {
    const double value = engine::KeyValueStore::getInstance()->getDouble(key, fallback);
    return value > 0 ? value : fallback;
}

// `upload` (of `length` bytes) is the body of a PUT; a GET writes into `download` and follows redirects.
Outcome perform(const Job& job, std::FILE* upload, long long length, std::FILE* download,
                const std::atomic<bool>& abort) {
    // Several workers can arrive here at once; call_once lets one initialise curl while the others
    // wait for it.
    static std::once_flag ready;
    std::call_once(ready, [] { curl_global_init(CURL_GLOBAL_ALL); });
    Outcome out;
    CURL* curl = curl_easy_init();
    if (!curl)
        return out;
    curl_slist* headers = nullptr;
    for (const std::string& h : job.headers)
        headers = curl_slist_append(headers, h.c_str());
    Sink sink{curl, download, job.maxBodyBytes};

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    // Curl can speak other schemes as well; the first URL and the redirects are both held to these
    // two.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Curl's timeouts may otherwise use signals, which do not go with transfers on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeOutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.timeOutMs);
    // Progress reporting is off by default, and with it off curl would not call abortCheck.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortCheck);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeSink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (job.method == "PUT") {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        // No read function is set, so curl reads this FILE with fread from its current position.
        curl_easy_setopt(curl, CURLOPT_READDATA, upload);
        // Becomes the Content-Length, so it must be the length that went into the signature.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(length));
    } else if (job.method == "DELETE") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE");
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    }

    out.result = curl_easy_perform(curl);
    out.statusRead = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    // Curl does not copy the header list, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

// The full path when `path` lies inside the writable path; empty otherwise.
std::string writableTarget(const std::string& path) {
    const std::string root = engine::FileUtils::getInstance()->writablePath();
    // An empty root would be a prefix of every path. The prefix test alone would let ".." segments
    // through, so the remainder goes to confinedPath: with root "/data/", "/data/photo/a.png" is
    // passed on as "photo/a.png".
    if (root.empty() || path.compare(0, root.size(), root) != 0)
        return std::string();
    return engine::FileUtils::confinedPath(root, path.substr(root.size()));
}

} // namespace

// Each worker job holds a shared reference, so the flag and the group stay valid even when the
// destructor gives up waiting.
struct UPYunHelper::Shared {
    std::atomic<bool> abort{false};
    engine::WorkerGroup workers;

    // Runs `step` on the engine thread unless the helper is gone by then.
    static void post(const std::shared_ptr<Shared>& shared, std::function<void()> step) {
        // The flag is tested here and again when the step runs, as the helper may go while the
        // step is queued. A step dropped this way is not reported, so a callback may never come
        // during shutdown.
        if (shared->abort)
            return;
        // Weak, so that a queued step does not keep the shared block alive.
        std::weak_ptr<Shared> alive = shared;
        engine::runOnEngineThread([alive, step = std::move(step)] {
            std::shared_ptr<Shared> still = alive.lock();
            if (still && !still->abort)
                step();
        });
    }
};

UPYunHelper* UPYunHelper::getInstance() {
    return engine::processSingleton<UPYunHelper>();
}

UPYunHelper::UPYunHelper() : mShared(std::make_shared<Shared>()) {}

UPYunHelper::~UPYunHelper() {
    // Raised before the wait, so running transfers stop early instead of using up their timeouts.
    mShared->abort = true;
    if (!mShared->workers.waitIdle(kShutDownWait))
        ENGINE_LOGE(kTag, "%d photo transfers still running at shutdown", mShared->workers.live());
}

// --- names ---

bool UPYunHelper::isPhotoName(const std::string& name) {
    // Accepts digits, one underscore and digits: "1001_2" passes, while "_2", "1001_" and "1_2_3"
    // fail. A second underscore falls through to the digit test and is rejected there. The name
    // becomes part of a request path, so this also keeps slashes and dots out of it.
    size_t underscore = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '_' && underscore == std::string::npos && i > 0)
            underscore = i;
        else if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return underscore != std::string::npos && underscore + 1 < name.size();
}

// The leading slash lets the key follow a bucket or a base URL directly: uid "1001" and name
// "1001_2" give "/1001/1001_2.png".
std::string UPYunHelper::getObjectKey(const std::string& uid, const std::string& name) {
    return "/" + uid + "/" + name + ".png";
}

// Each part must equal what the request really sends: the path as in the URL, the data as in the
// Date header, and the body length, which is 0 for a delete. The order of the parts is fixed,
// since the digest covers the joined text.
std::string UPYunHelper::getSignature(const std::string& method, const std::string& path, const std::string& data,
                                      long long length, const std::string& password) {
    return engine::md5Hex(method + "&" + path + "&" + data + "&" + std::to_string(length) + "&" + password);
}

std::string UPYunHelper::getErrorStrByCode(int code) const {
    (void)code;
    return std::string();
}

namespace {

std::string authorization(const PhotoSign& sign, const std::string& signature) {
    return "Authorization: UpYun " + sign.username + ":" + signature;
}

// The three headers of a signed request, and none that curl would add to an upload on its own. The
// authorization comes first.
std::vector<std::string> signedHeaders(const PhotoSign& sign, const std::string& signature) {
    // uploadFile replaces the first element once it knows the file's length, so the authorization
    // must stay in front. The Host line overrides the host curl would take from the URL, and
    // "Expect:" without a value makes curl leave that header out.
    return {authorization(sign, signature),
            "Host: " +
                engine::KeyValueStore::getInstance()->getString(UPYunHelper::kHostKey, UPYunHelper::kDefaultHost),
            "Date: " + sign.data, "Expect:"};
}

// The body cap stays 0, so a GET that stores its answer must set it afterwards or its first bytes
// are refused.
Job makeJob(std::string method, std::string url, std::vector<std::string> headers) {
    Job job;
    job.method = std::move(method);
    job.url = std::move(url);
    job.headers = std::move(headers);
    job.connectTimeOutMs = milliseconds(setting(UPYunHelper::kConnectTimeOutKey, UPYunHelper::kDefaultConnectTimeOut));
    job.timeOutMs = milliseconds(setting(UPYunHelper::kTimeOutKey, UPYunHelper::kDefaultTimeOut));
    return job;
}

} // namespace

// --- transfers ---

void UPYunHelper::uploadFile(const std::string& localPath, PhotoSign sign, UploadCallback callback) {
    mUid = ClientInfoDB::getInstance()->getuId();
    ENGINE_LOGI(kTag, "----- uid is -------------%s", mUid.c_str());
    // The job works with this copy, so a later change of mUid does not affect an upload already
    // started.
    const std::string uid = mUid;
    const std::string key = getObjectKey(uid, uid + "_" + std::to_string(sign.photoIndex));
    // The bucket is part of the request path but not of the public URL: bucket "b", uid "1001" and
    // slot 2 give "/b/1001/1001_2.png" here and downloadUri + "/1001/1001_2.png" below.
    const std::string path = "/" + sign.bucket + key;
    const std::string publicUrl = sign.downloadUri + key;
    // The settings are read here; the file's size and the digest over it are the worker's, off the frame.
    Job job = makeJob("PUT", sign.url + path, signedHeaders(sign, std::string()));
    // Taken before sign is moved into the job.
    const int index = sign.photoIndex;
    std::shared_ptr<Shared> shared = mShared;
    shared->workers.start([shared, job = std::move(job), sign = std::move(sign), path, localPath, index, uid, publicUrl,
                           callback]() mutable {
        Outcome outcome;
        if (std::FILE* file = std::fopen(localPath.c_str(), "rb")) {
            long long length = 0;
            if (std::fseek(file, 0, SEEK_END) == 0)
                length = std::max(0L, std::ftell(file));
            // Measuring left the position at the end, from where curl would read nothing.
            std::rewind(file);
            job.headers.front() = authorization(sign, getSignature("PUT", path, sign.data, length, sign.password));
            outcome = perform(job, file, length, nullptr, shared->abort);
            std::fclose(file);
        } else {
            ENGINE_LOGE(kTag, "photo %s cannot be read for the upload", localPath.c_str());
        }
        // When the file did not open, outcome still has its failed defaults and takes the first
        // failure branch.
        Shared::post(shared, [outcome, index, uid, publicUrl, callback] {
            if (!callback)
                return;
            // Tested before the status, which says nothing about success when the transfer itself
            // broke off.
            if (!outcome.transferred()) {
                ENGINE_LOGW(kTag, "photo upload failed: %s", curl_easy_strerror(outcome.result));
                callback(0, kUploadFailed, PhotoInfo());
            } else if (!outcome.statusOk()) {
                ENGINE_LOGW(kTag, "Curl curl_easy_getinfo failed: %s", curl_easy_strerror(outcome.statusRead));
                // The caller gets the HTTP status as the error code, for example 403, in contrast
                // to kUploadFailed for a transfer that did not complete.
                callback(0, static_cast<int>(outcome.status), PhotoInfo());
            } else {
                callback(1, 0, PhotoInfo(uid + "_" + std::to_string(index), publicUrl));
            }
        });
    });
}

void UPYunHelper::downloadFile(int index, const std::string& url, const std::string& localPath,
                               DownloadCallback callback) {
    const std::string target = writableTarget(localPath);
    std::shared_ptr<Shared> shared = mShared;
    if (target.empty()) {
        ENGINE_LOGE(kTag, "photo download refused: %s is outside the writable path", localPath.c_str());
        // The refusal is posted too, so the callback comes through the engine queue as it does for
        // a real download, not from within this call.
        Shared::post(shared, [callback] {
            if (callback)
                callback(-1, std::string());
        });
        return;
    }
    Job job = makeJob("GET", url, {});
    job.maxBodyBytes = engine::HttpClient::getInstance()->getMaxBodyBytes();
    shared->workers.start([shared, job, index, target, localPath, callback] {
        Outcome outcome;
        // The folder the file goes in (the photo cache, "photo/") may not be there yet.
        const std::string folder = target.substr(0, target.rfind('/'));
        // A failure here is only logged; creating the file then fails in turn and leads to the
        // normal failure result.
        if (!engine::FileUtils::getInstance()->createDirectory(folder))
            ENGINE_LOGE(kTag, "photo folder %s cannot be made", folder.c_str());
        // The body arrives beside the target and takes its name only whole, so a cut download never leaves a
        // part of a picture where the cache takes it for a stored one.
        const std::string part = target + kPartSuffix;
        bool written = false;
        if (std::FILE* file = std::fopen(part.c_str(), "wb")) {
            engine::FileUtils::invalidateLookup(part);
            outcome = perform(job, nullptr, 0, file, shared->abort);
            // Buffered bytes may reach the disk only at fclose, so a full disk can show up here
            // and its result counts.
            written = std::fclose(file) == 0;
        } else {
            ENGINE_LOGE(kTag, "photo file %s cannot be created", part.c_str());
        }
        ENGINE_LOGI(kTag, "downloadFile end");
        const bool fetched = written && outcome.transferred() && outcome.statusOk();
        if (!fetched)
            ENGINE_LOGW(kTag, "photo download to %s failed (status %ld): %s", target.c_str(), outcome.status,
                        curl_easy_strerror(outcome.result));
        // The order matters: the picture is checked and flushed to disk under its temporary name,
        // and the rename comes last, so the target name never stands for unchecked or unflushed
        // data.
        const bool stored = fetched && OutsidePicture::acceptFile(part) && engine::FileUtils::syncFile(part) &&
                            std::rename(part.c_str(), target.c_str()) == 0;
        if (stored) {
            // The rename is an entry in the folder, which needs its own sync to survive a crash.
            engine::FileUtils::syncFolderOf(target);
        } else {
            std::remove(part.c_str());
            // A failed download also removes a file that an earlier one left at the target.
            std::remove(target.c_str());
        }
        engine::FileUtils::invalidateLookup(part);
        engine::FileUtils::invalidateLookup(target);
        // Success hands back the caller's index and its own spelling of the path, not the resolved
        // target; failure gives -1 and an empty path.
        Shared::post(shared, [stored, index, localPath, callback] {
            if (!callback)
                return;
            if (stored)
                callback(index, localPath);
            else
                callback(-1, std::string());
        });
    });
}

// Blocks the calling thread until the request ends or times out, and the callback, if there is
// one, runs before this returns.
void UPYunHelper::deleteFile(PhotoSign sign, PhotoInfo info, DeleteCallback callback) {
    if (!isPhotoName(info.name)) {
        ENGINE_LOGE(kTag, "photo delete refused: \"%s\" is not a photo name", info.name.c_str());
        if (callback)
            callback(0, info);
        return;
    }
    const std::string path = "/" + sign.bucket + getObjectKey(ClientInfoDB::getInstance()->getuId(), info.name);
    // With no body the length is known to be 0, so the signature can be made at once, unlike for
    // an upload.
    const Job job = makeJob("DELETE", sign.url + path,
                            signedHeaders(sign, getSignature("DELETE", path, sign.data, 0, sign.password)));
    const Outcome outcome = perform(job, nullptr, 0, nullptr, mShared->abort);
    if (!outcome.transferred()) {
        ENGINE_LOGW(kTag, "photo delete of %s failed: %s", info.name.c_str(), curl_easy_strerror(outcome.result));
        if (callback)
            callback(0, info);
        return;
    }
    // Any 2xx status counts as deleted; others, such as 404, end in the failure callback below.
    if (outcome.statusOk()) {
        if (callback)
            callback(1, info);
        return;
    }
    ENGINE_LOGW(kTag, "Curl curl_easy_getinfo failed: %s", curl_easy_strerror(outcome.statusRead));
    if (callback)
        callback(0, info);
}
