#pragma once
// The key-value settings store: typed values by key, kept in one file in the writable path.
//
// Values read back at once after a set; `flush` writes the file (atomically: a torn write
// leaves the previous file), only when a value changed since the last write. Asked on the engine
// thread inside a frame (the director's tick), the write comes once at the frame's end however often
// it was asked, so a crash between two frames loses nothing that was flushed; asked anywhere else
// (between ticks, on a worker) it writes at once. The host also writes at pause and at exit. The file is loaded on
// first use from the writable path of that moment, and stays the store's file (used before any writable path is set,
// the store reads the file as soon as one is, keeping the values set meanwhile). Unflushed values survive an orderly
// restart (the host flushes at exit) but not a crash; the harness models both with `simulateRestart` and
// `simulateCrash`.
//
// One instance per process (`getInstance`, reset with the other singletons between tests).
// Thread-safe, though the game uses it on the engine thread.

#include <map>
#include <mutex>
#include <string>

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

    // Writes every value to the file when one changed since the last write: at this frame's end
    // inside a frame on the engine thread, else at once. False (and a log line) when no writable
    // path is set or a write at once failed, in which case the previous file stays as it was (a
    // failed write at a frame's end is logged and tried again at the next flush).
    bool flush();
    // Writes now when a value changed since the last write, set or flushed (the host's pause and exit).
    bool flushNow();

    // The file's full path: the writable path at load followed by kFileName (empty while no
    // writable path is set).
    std::string filePath();

    // --- Harness ---
    // Orderly restart: flush, drop memory, load the file again.
    void simulateRestart();
    // Crash: drop memory (unflushed values, and those whose write waits for this frame's end, are
    // lost), load the file again.
    void simulateCrash();
    // How many times the file was written since the store was made.
    int fileWrites();

private:
    friend struct SingletonAccess;
    KeyValueStore() = default;

    void ensureLoadedLocked();
    void loadLocked();
    bool flushLocked();
    void writeAtFrameEnd();
    const std::string* findLocked(const std::string& key);
    void setLocked(const std::string& key, std::string text);

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;     // a value changed since the last write
    bool writeHeld_ = false; // a write waits for this frame's end
    int fileWrites_ = 0;
    std::string path_;
    std::map<std::string, std::string> values_;
};

} // namespace engine
