#pragma once
// The key-value settings store: typed values by key, kept in one file in the writable path.
//
// Values read back at once after a set; `flush` writes the file (atomically: a torn write
// leaves the previous file). The file is loaded on first use from the writable path of that
// moment, and stays the store's file (used before any writable path is set, the store reads
// the file as soon as one is, keeping the values set meanwhile). Unflushed values survive an orderly restart (the host
// flushes at exit) but not a crash; the harness models both with `simulateRestart` and `simulateCrash`.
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

    // Writes every value to the file; false (and a log line) when it could not be written,
    // in which case the previous file stays as it was.
    bool flush();

    // The file's full path: the writable path at load followed by kFileName (empty while no
    // writable path is set).
    std::string filePath();

    // --- Harness ---
    // Orderly restart: flush, drop memory, load the file again.
    void simulateRestart();
    // Crash: drop memory (unflushed values are lost), load the file again.
    void simulateCrash();

private:
    friend struct SingletonAccess;
    KeyValueStore() = default;

    void ensureLoadedLocked();
    void loadLocked();
    bool flushLocked();
    const std::string* findLocked(const std::string& key);
    void setLocked(const std::string& key, std::string text);

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::string path_;
    std::map<std::string, std::string> values_;
};

} // namespace engine
