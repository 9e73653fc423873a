#pragma once
// The player photos in the cloud storage (UpYun REST interface): upload a local image as a numbered photo of the
// player, download a stored photo or thumbnail into a local file, delete a stored photo.
//
//   Transfers   uploadFile, downloadFile (workers), deleteFile (calling thread)
//   Names       isPhotoName, getObjectKey, getSignature
//   Settings    the Host header and the time-outs (key-value store)
//   Unused      setDelegate, getErrorStrByCode
//
// Addresses: object key = "/" + user id + "/" + photo name + ".png"; request path = "/" + bucket + object key;
// request URL = sign.url + request path; public URL = sign.downloadUri + object key. Uploads and deletes are signed:
// the MD5 (lower-case hex) of "PUT&<path>&<data>&<body length>&<password>" (or "DELETE&..."), sent as
// "Authorization: UpYun <username>:<signature>" with "Host: <setting>" and "Date: <data>". No log line carries the
// password, the signature or the headers.
//
// Threads: an upload or download runs on its own `engine::Workers` thread and calls back on the engine thread; a
// delete blocks the calling thread (bounded by the time-outs) and calls back before it returns. Only http and https
// are used, redirects included (downloads follow them); TLS verification is on. Dropping the helper (harness reset,
// exit) aborts running transfers, drops their callbacks and waits for the workers.
//
// Failures: upload (0, 301, {}) when the file cannot be read or the transfer fails, (0, status, {}) outside 2xx;
// download (-1, "") when the path is outside the writable path, the transfer fails or the status is outside 2xx (the
// file is removed then); delete (0, info) for a name that is not a photo name, a failed transfer or a status
// outside 2xx. Nothing is retried.

#include <functional>
#include <memory>
#include <string>

#include "src/net/PhotoInfo.h"
#include "src/net/PhotoSign.h"

class UPYunDelegate;

namespace engine {
struct SingletonAccess;
}

class UPYunHelper {
public:
    // (result 1 or 0, code 0 or the failure code, the new photo or an empty one).
    using UploadCallback = std::function<void(int result, int code, PhotoInfo info)>;
    // (the caller's index and the local path) on success, (-1, "") on failure.
    using DownloadCallback = std::function<void(int index, std::string path)>;
    // (1 or 0, the photo given).
    using DeleteCallback = std::function<void(int result, PhotoInfo info)>;

    // Settings (key-value store).
    static constexpr const char* kHostKey = "photoStorageHost"; // the Host header of uploads and deletes
    static constexpr const char* kDefaultHost = "v0.api.upyun.com";
    static constexpr const char* kConnectTimeOutKey = "photoConnectTimeOut"; // seconds
    static constexpr double kDefaultConnectTimeOut = 10;
    static constexpr const char* kTimeOutKey = "photoTimeOut"; // seconds, a whole request
    static constexpr double kDefaultTimeOut = 30;
    // The upload code of a file that cannot be read or a transfer that failed.
    static constexpr int kUploadFailed = 301;

    static UPYunHelper* getInstance();
    ~UPYunHelper();
    UPYunHelper(const UPYunHelper&) = delete;
    UPYunHelper& operator=(const UPYunHelper&) = delete;

    // --- transfers (engine thread) ---
    // Uploads the image at `localPath` as photo "<uid>_<sign.photoIndex>" of the player (the user id of the client
    // information); `callback` runs on the engine thread.
    void uploadFile(const std::string& localPath, PhotoSign sign, UploadCallback callback);
    // Stores the resource at `url` in `localPath`, which must lie in the writable path: the body arrives in
    // "<localPath>.part" (no more than the HTTP client's body cap) and replaces `localPath` only whole and within
    // the picture cap (OutsidePicture); after a failure no file is left at `localPath`. An empty callback is not
    // called.
    void downloadFile(int index, const std::string& url, const std::string& localPath, DownloadCallback callback);
    // Deletes the stored photo `info.name` of the player; blocks until the request ends, then calls `callback` (if
    // set).
    void deleteFile(PhotoSign sign, PhotoInfo info, DeleteCallback callback);

    // --- names ---
    // Digits, "_", digits: the only photo names accepted from outside.
    static bool isPhotoName(const std::string& name);
    static std::string getObjectKey(const std::string& uid, const std::string& name);
    // The request signature over (method, request path, date, body length, password).
    static std::string getSignature(const std::string& method, const std::string& path, const std::string& data,
                                    long long length, const std::string& password);

    // --- unused: kept for callers of the interface ---
    void setDelegate(UPYunDelegate* delegate) { mDelegate = delegate; }
    std::string getErrorStrByCode(int code) const;

    struct Shared; // what the workers share with the helper

private:
    friend struct engine::SingletonAccess;
    UPYunHelper();

    std::string mUid;
    UPYunDelegate* mDelegate = nullptr;
    std::shared_ptr<Shared> mShared;
};
