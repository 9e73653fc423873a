#pragma once
// The receiver of a file download's reports (see FileDownLoadHelper). Every operation runs on the download's
// worker thread: an implementation only logs and posts its work to the engine thread
// (`engine::runOnEngineThread`). Each one does nothing by default.

#include <string>

#include "src/net/FileDownLoadHelper.h"

class FileDownDelegate {
public:
    // The download ended without the file: kErrorFileLength (no length learned, or past the size cap),
    // kErrorTransfer or kErrorCheck (the whole file failed `acceptDownload`).
    virtual void onError(FileDownLoadHelper::ErrorCode code) { (void)code; }
    // `percent` (0 to 100) of the whole file is on disk; `helper` is the FileDownLoadHelper running the download.
    virtual void onProgress(double percent, void* helper, std::string filePath) {
        (void)percent;
        (void)helper;
        (void)filePath;
    }
    // The file at `filePath` is complete.
    virtual void onSuccess(std::string filePath) { (void)filePath; }
    // Whether the whole file at `path` (the "<target>.part" before it replaces the target, or a target found
    // complete) is what was asked for; a refused one is removed and ends the download with kErrorCheck.
    virtual bool acceptDownload(const std::string& path) {
        (void)path;
        return true;
    }

protected:
    // Not deleted through this interface.
    ~FileDownDelegate() = default;
};
