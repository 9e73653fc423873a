#pragma once
// The bookkeeping both resource downloads share: the package names the gateway lists, their zips in the writable
// path, the records of a list in the key-value store, the package counter, and a download that keeps its scene.
//
//   Names      isPackageName, safeNames, listText
//   Files      zipPath, deleteZips
//   Records    recordList (the stale-list step and the stored list)
//   Packages   unpackDownloaded (download worker), nextAfterUnpack (engine thread)
//   Screen     counterText
//   Download   runKeptDownload
//
// A list's records: a version key (the gateway's next version seen last), a list key (each name followed by ",")
// and an index key (packages unpacked so far). Names come from the gateway and go into a URL and a file name, so
// only names of [A-Za-z0-9_.-] without ".." are used. Engine thread, except `zipPath` and `deleteZips`, which the
// download worker also calls.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class FileDownDelegate;
class GameScene;

class ResPackageBook {
public:
    // True for a non-empty name of letters, digits, "_", "." and "-" holding no "..".
    static bool isPackageName(const std::string& name);
    // The names that are package names, in order; each other one is dropped with a log line naming `what`.
    static std::vector<std::string> safeNames(const std::vector<std::string>& names, const char* what);
    // Every name followed by ",".
    static std::string listText(const std::vector<std::string>& names);

    // The writable path + name + ".zip".
    static std::string zipPath(const std::string& name);
    // Deletes the local zip of every package name of `names` that has one. Any thread.
    static void deleteZips(const std::vector<std::string>& names);

    // Records the list the gateway gave. When the stored version is at least 1 and below `nextVersion` and a list
    // was stored, the list has moved on: every zip of the stored list goes (a zip of the same name may belong to
    // the older list) and the index key becomes 0. Then `nextVersion` and the text of `names` are stored; the store
    // is flushed. Returns whether the list moved on.
    static bool recordList(const std::string& versionKey, const std::string& listKey, const std::string& indexKey,
                           int nextVersion, const std::vector<std::string>& names);

    // A scene's package sequence as both threads see it: the list (set before the first download, then left
    // alone) and, under `mutex`, the index of the package in work and the failed unzips of it in a row.
    struct Sequence {
        const std::vector<std::string>& names;
        std::mutex& mutex;
        int& index;
        int& unzipFailures;
    };
    // Download worker, after the package at the index arrived: `unzip` (zip path, target folder) unpacks it into
    // the writable path. Unpacked: the index moves on and is stored under `indexKey` (flushed). Not unpacked: its
    // zip goes (fetched whole again) and the failure is counted. Once the index reaches the end, every zip of
    // the list goes.
    static void unpackDownloaded(const Sequence& sequence, const std::string& indexKey,
                                 const std::function<bool(const std::string&, const std::string&)>& unzip);
    // What follows an unpack, on the engine thread: the package at `next` (the next one, or the same again), the
    // failure alert after kUnzipAttempts failed unzips in a row (the count starts again), or the end of the list.
    enum class Step { Download, Ask, Done };
    static constexpr int kUnzipAttempts = 3;
    static Step nextAfterUnpack(const Sequence& sequence, int& next);

    // "<text 163> <index + 1>/<count>", the index lowered to count - 1; empty for an empty list.
    static std::string counterText(int index, size_t count);

    // Starts the download of `url` into `path` for `scene`, which is its `delegate`: the scene is retained until
    // the worker has ended, however it ends, and let go on the engine thread, after every step the worker posted.
    // While another download runs (an activity picture), the start is tried again every 0.5 s on the scene's
    // scheduler, so the update waits instead of stalling.
    static void runKeptDownload(GameScene* scene, FileDownDelegate* delegate, const std::string& url,
                                const std::string& path);
    static constexpr float kBusyRetry = 0.5f;
};
