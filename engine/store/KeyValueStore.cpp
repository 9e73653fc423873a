#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/base/EngineQueue.h"
#include "engine/base/FrameEnd.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"

namespace engine {
namespace {

const char* kTag = "store";
const char* kHeader = "# grove key-value store 1";

// One value per line, "key=value"; backslash, line breaks, NUL and "=" are escaped.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        case '=':
            out += "\\=";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A key as written: escaped, and its leading "#" too, since a line starting with "#" is a comment.
std::string escapeKey(const std::string& key) {
    return !key.empty() && key[0] == '#' ? "\\" + escape(key) : escape(key);
}

// Decodes one escaped field; false on a dangling or unknown escape, or a raw "=".
bool unescape(const std::string& text, size_t begin, size_t end, std::string& out) {
    out.clear();
    for (size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c == '=')
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= end)
            return false;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        case '=':
            out += '=';
            break;
        case '#':
            out += '#';
            break;
        default:
            return false;
        }
    }
    return true;
}

// The first "=" not preceded by an escaping backslash.
size_t findSeparator(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string::npos;
}

template <class T> bool parseWhole(const std::string& text, T (*parse)(const char*, char**), T& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    T value = parse(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE)
        return false;
    out = value;
    return true;
}

long parseLong(const char* s, char** end) {
    return std::strtol(s, end, 10);
}

std::string formatNumber(const char* fmt, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

} // namespace

KeyValueStore* KeyValueStore::getInstance() {
    return processSingleton<KeyValueStore>();
}

KeyValueStore::~KeyValueStore() {
    FrameEnd::cancel(this);
    // An orderly end: the snapshot waiting is written before the writer goes.
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        stop_ = true;
    }
    writeWake_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

std::string KeyValueStore::filePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    return path_;
}

// --- Get ---

const std::string* KeyValueStore::findLocked(const std::string& key) {
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* text = findLocked(key);
    if (text && *text == "true")
        return true;
    if (text && *text == "false")
        return false;
    return defaultValue;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* text = findLocked(key);
    long value = 0;
    if (!text || !parseWhole(*text, parseLong, value) || value < INT32_MIN || value > INT32_MAX)
        return defaultValue;
    return static_cast<int>(value);
}

float KeyValueStore::getFloat(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* text = findLocked(key);
    float value = 0;
    if (!text || !parseWhole(*text, std::strtof, value))
        return defaultValue;
    return value;
}

double KeyValueStore::getDouble(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* text = findLocked(key);
    double value = 0;
    if (!text || !parseWhole(*text, std::strtod, value))
        return defaultValue;
    return value;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string* text = findLocked(key);
    return text ? *text : defaultValue;
}

// --- Set ---

void KeyValueStore::setLocked(const std::string& key, std::string text) {
    ensureLoadedLocked();
    auto [it, added] = values_.try_emplace(key);
    if (!added && it->second == text)
        return; // the same value: nothing to write
    it->second = std::move(text);
    ++changes_;
}

void KeyValueStore::setBool(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value ? "true" : "false");
}

void KeyValueStore::setInt(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, std::to_string(value));
}

void KeyValueStore::setFloat(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, formatNumber("%.9g", value));
}

void KeyValueStore::setDouble(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, formatNumber("%.17g", value));
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    setLocked(key, value);
}

// --- File ---

bool KeyValueStore::flush() {
    return flush(nullptr);
}

bool KeyValueStore::flush(Saved saved) {
    uint64_t wanted = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoadedLocked();
        if (path_.empty()) {
            ENGINE_LOGE(kTag, "no writable path, %zu values not saved", values_.size());
            tell(std::move(saved), false);
            return false;
        }
        wanted = changes_;
        if (saved && written_ >= wanted) {
            tell(std::move(saved), true);
            saved = nullptr;
        } else if (saved) {
            waiters_.emplace_back(wanted, std::move(saved));
        }
        if (FrameEnd::isOpenHere()) {
            // Inside a frame the snapshot is taken at its end, once for all the flushes of the frame, and
            // written on the writer thread: the frame never waits for the disk.
            if (queued_ < wanted && !writeHeld_ && FrameEnd::defer(this, [this] { queueAtFrameEnd(); }))
                writeHeld_ = true;
            return true;
        }
        if (queued_ < wanted)
            queueLocked();
    }
    // Outside a frame there is no frame end to wait for: the caller waits for the write.
    return waitWritten(wanted);
}

bool KeyValueStore::flushNow() {
    uint64_t wanted = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ensureLoadedLocked();
        writeHeld_ = false;
        if (path_.empty()) {
            ENGINE_LOGE(kTag, "no writable path, %zu values not saved", values_.size());
            return false;
        }
        wanted = changes_;
        if (queued_ < wanted)
            queueLocked();
    }
    return waitWritten(wanted);
}

void KeyValueStore::queueAtFrameEnd() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writeHeld_)
        return;
    writeHeld_ = false;
    if (queued_ < changes_)
        queueLocked();
}

void KeyValueStore::queueLocked() {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [key, value] : values_) {
        text += escapeKey(key);
        text += '=';
        text += escape(value);
        text += '\n';
    }
    queued_ = changes_;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        // A snapshot not yet started is replaced: the newer one holds every value it held.
        next_ = Snapshot{path_, std::move(text), changes_};
        hasNext_ = true;
        if (!writer_.joinable())
            writer_ = std::thread([this] { runWriter(); });
    }
    writeWake_.notify_all();
}

void KeyValueStore::runWriter() {
    std::unique_lock<std::mutex> lock(writeMutex_);
    for (;;) {
        writeWake_.wait(lock, [this] { return stop_ || hasNext_; });
        if (!hasNext_)
            return; // stopped with nothing left to write
        Snapshot snapshot = std::move(next_);
        hasNext_ = false;
        writing_ = true;
        lock.unlock();
        const bool ok = FileUtils::getInstance()->writeText(snapshot.path, snapshot.text);
        finishWrite(snapshot.changes, ok);
        lock.lock();
        writing_ = false;
        writeIdle_.notify_all();
    }
}

void KeyValueStore::finishWrite(uint64_t changes, bool ok) {
    std::vector<Saved> told;
    std::vector<Saved> failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++fileWrites_;
        if (ok)
            written_ = std::max(written_, changes);
        else if (queued_ == changes)
            queued_ = written_; // nothing newer on its way: the next flush writes these values again
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->first <= written_)
                told.push_back(std::move(it->second));
            else if (!ok && it->first <= changes)
                failed.push_back(std::move(it->second));
            else {
                ++it;
                continue;
            }
            it = waiters_.erase(it);
        }
    }
    for (Saved& one : told)
        tell(std::move(one), true);
    for (Saved& one : failed)
        tell(std::move(one), false);
}

void KeyValueStore::tell(Saved saved, bool ok) {
    if (saved)
        runOnEngineThread([saved = std::move(saved), ok] { saved(ok); });
}

bool KeyValueStore::waitWritten(uint64_t changes) {
    waitForWrites();
    std::lock_guard<std::mutex> lock(mutex_);
    return written_ >= changes;
}

void KeyValueStore::waitForWrites() {
    std::unique_lock<std::mutex> lock(writeMutex_);
    writeIdle_.wait(lock, [this] { return !hasNext_ && !writing_; });
}

void KeyValueStore::ensureLoadedLocked() {
    if (!loaded_) {
        loadLocked();
        return;
    }
    if (!path_.empty() || FileUtils::getInstance()->writablePath().empty())
        return;
    // Used before the writable path was known: read the file now; values set since then win,
    // so the next flush neither loses the file's values nor undoes the new ones.
    std::map<std::string, std::string> early;
    early.swap(values_);
    const bool wasDirty = written_ != changes_;
    loadLocked();
    for (auto& [key, value] : early)
        values_[key] = std::move(value);
    if (wasDirty)
        ++changes_;
}

void KeyValueStore::loadLocked() {
    loaded_ = true;
    written_ = queued_ = changes_; // the file holds what memory holds
    values_.clear();
    FileUtils* fs = FileUtils::getInstance();
    std::string writable = fs->writablePath();
    path_ = writable.empty() ? std::string() : writable + kFileName;
    if (path_.empty() || !fs->exists(path_))
        return;
    std::string text = fs->readText(path_);
    size_t skipped = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // A last line without its line break was cut short: its value may be partial.
            ++skipped;
            break;
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        size_t sep = findSeparator(line);
        std::string key;
        std::string value;
        // A line starting with "=" holds the empty key, as `flush` writes it.
        if (sep == std::string::npos || !unescape(line, 0, sep, key) || !unescape(line, sep + 1, line.size(), value)) {
            ++skipped;
            continue;
        }
        values_[key] = value;
    }
    if (skipped > 0)
        ENGINE_LOGW(kTag, "settings file damaged: kept %zu values, skipped %zu lines", values_.size(), skipped);
}

// --- Harness ---

void KeyValueStore::simulateRestart() {
    flushNow();
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
}

void KeyValueStore::simulateCrash() {
    {
        // A snapshot not started never reaches the file; the one being written finishes (its rename is atomic).
        std::unique_lock<std::mutex> lock(writeMutex_);
        hasNext_ = false;
        writeIdle_.notify_all();
        writeIdle_.wait(lock, [this] { return !writing_; });
    }
    std::lock_guard<std::mutex> lock(mutex_);
    writeHeld_ = false;
    waiters_.clear(); // nobody is left to tell
    loadLocked();
}

int KeyValueStore::fileWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileWrites_;
}

} // namespace engine
