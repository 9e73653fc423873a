#pragma once
// The key-value settings store: typed values by key, kept in one file in the writable path.
//
// Values read back at once after a set; `flush` writes the file (atomically: a torn write leaves the previous
// file), only when a value changed since the last write. Files are written by the store's writer thread, one
// snapshot of every value at a time, in order: a snapshot waiting to start is replaced by a newer one, never
// overtaken by an older one. Asked on the engine thread inside a frame (the director's tick), the snapshot is
// taken once at the frame's end however often it was asked, and the frame never waits for the disk; a value the
// game must know is on the device before it goes on is flushed with `flush(saved)`, whose `saved(true)` runs on
// the engine thread once the writer has the file on the device. Asked anywhere else (between ticks, on a
// worker), `flush` waits for the write. The host writes and waits at pause and at exit. A failed write keeps the
// values to write for the next flush. The file is loaded on first use from the writable path of that moment, and
// stays the store's file (used before any writable path is set, the store reads the file as soon as one is,
// keeping the values set meanwhile). Unflushed values survive an orderly restart (the host flushes at exit) but
// not a crash; the harness models both with `simulateRestart` and `simulateCrash`.
//
// One instance per process (`getInstance`, reset with the other singletons between tests: an orderly end, the
// waiting snapshot written). Thread-safe, though the game uses it on the engine thread.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class KeyValueStore {
public:
    static KeyValueStore* getInstance();
    ~KeyValueStore();

    // The file's name in the writable path.
    static constexpr const char* kFileName = "settings.kv";

    // --- Get (the default when the key is absent or holds no value of that type) ---
    bool getBool(const std::string& key, bool defaultValue = false);
    int getInt(const std::string& key, int defaultValue = 0);
    float getFloat(const std::string& key, float defaultValue = 0.0f);
    double getDouble(const std::string& key, double defaultValue = 0.0);
    std::string getString(const std::string& key, const std::string& defaultValue = "");

    // --- Set (in memory until `flush`) ---
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);

    // Writes every value to the file when one changed since the last write: from this frame's end on the
    // writer thread inside a frame on the engine thread (true at once), else at once, waiting for it. False
    // (and a log line) when no writable path is set or a write waited for failed, in which case the previous
    // file stays as it was (a failed write on the writer is logged and tried again at the next flush).
    bool flush();
    // The same, and `saved(ok)` on the engine thread (posted, never inside the call) once the file holding every
    // value set before the call is on the device (true), or its write failed or no writable path is set (false).
    using Saved = std::function<void(bool ok)>;
    bool flush(Saved saved);
    // Writes now when a value changed since the last write, set or flushed, and waits for it (the host's
    // pause and exit).
    bool flushNow();
    // Waits until the writer has written every snapshot handed to it (the harness between frames).
    void waitForWrites();

    // The file's full path: the writable path at load followed by kFileName (empty while no
    // writable path is set).
    std::string filePath();

    // --- Harness ---
    // Orderly restart: flush, drop memory, load the file again.
    void simulateRestart();
    // Crash: drop memory (unflushed values, those whose write waits for this frame's end and a snapshot the
    // writer has not started are lost; one being written finishes), load the file again.
    void simulateCrash();
    // How many times the file was written since the store was made.
    int fileWrites();

private:
    friend struct SingletonAccess;
    KeyValueStore() = default;

    struct Snapshot {
        std::string path;
        std::string text;
        uint64_t changes = 0; // the change count it holds
    };

    void ensureLoadedLocked();
    void loadLocked();
    void queueAtFrameEnd();
    void queueLocked();
    void runWriter();
    void finishWrite(uint64_t changes, bool ok);
    bool waitWritten(uint64_t changes);
    static void tell(Saved saved, bool ok);
    const std::string* findLocked(const std::string& key);
    void setLocked(const std::string& key, std::string text);

    // The values. Change counts: every change bumps `changes_`; `queued_` is the count the last snapshot handed
    // to the writer holds, `written_` the one the file on the device holds (written_ <= queued_ <= changes_).
    std::mutex mutex_;
    bool loaded_ = false;
    uint64_t changes_ = 0;
    uint64_t queued_ = 0;
    uint64_t written_ = 0;
    bool writeHeld_ = false; // a snapshot waits for this frame's end
    int fileWrites_ = 0;
    std::string path_;
    std::map<std::string, std::string> values_;
    std::vector<std::pair<uint64_t, Saved>> waiters_; // told once `written_` reaches their count

    // The writer thread (taken after `mutex_`, never while the writer holds it).
    std::mutex writeMutex_;
    std::condition_variable writeWake_;
    std::condition_variable writeIdle_;
    Snapshot next_;
    bool hasNext_ = false;
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_; // started by the first snapshot
};

} // namespace engine
