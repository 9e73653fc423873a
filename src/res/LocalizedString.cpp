/*
 * Looks up display texts in a process-wide table that is filled from the strings file on first
 * use. LocalizedString calls load() when the table is empty; load() cuts the file into lines with
 * split() and strips each line down to a bare key and value. When a key occurs twice, the first
 * line wins.
 */
#include "src/res/LocalizedString.h"

#include <cstring>
#include <map>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"

namespace {

// The process-wide table, dropped with the other singletons between tests.
struct LocalizedTable {
    std::map<std::string, std::string> texts;
};

std::string trimmed(const std::string& s) {
    const size_t start = s.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return std::string();
    }
    // At least one non-blank character exists here, so the second search cannot fail.
    return s.substr(start, s.find_last_not_of(" \t") - start + 1);
}

std::string stripFront(std::string s, char c) {
    s.erase(0, s.find_first_not_of(c) == std::string::npos ? s.size() : s.find_first_not_of(c));
    return s;
}

std::string stripBack(std::string s, char c) {
    while (!s.empty() && s.back() == c) {
        s.pop_back();
    }
    return s;
}

void load(std::map<std::string, std::string>& texts) {
    // The engine's language is taken as English, so the English file is read.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->exists("Localized_en")) {
        return;
    }
    std::vector<std::string> lines;
    split(files->readText("Localized_en"), "\n", lines);
    for (const std::string& line : lines) {
        const size_t eq = line.find('=');
        // A comment mark anywhere drops the whole line, so a text that contains "//" cannot be
        // stored.
        if (eq == std::string::npos || line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
            line.find("*/") != std::string::npos) {
            continue;
        }
        // The format puts a space or a closing quote right before "="; a line starting with "=" has no key.
        std::string key = eq == 0 ? std::string() : line.substr(0, eq - 1);
        // In `"title" = "Hello";` the cut before "=" removes the space and leaves `"title"`; in
        // `"title"="Hello";` it removes the closing quote. Both end up as title.
        key = stripBack(stripFront(trimmed(key), '"'), '"');
        // The semicolon has to go before the closing quote, which it hides: `"Hello";` becomes
        // `Hello";`, then `Hello"`, then `Hello`.
        std::string value = stripBack(stripBack(stripFront(trimmed(line.substr(eq + 1)), '"'), ';'), '"');
        // Turns the two characters backslash and n into one line break, so the search goes on one
        // position further.
        for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1)) {
            value.replace(at, 2, "\n");
        }
        texts.emplace(key, value);
    }
}

} // namespace

std::string LocalizedString(const char* key, const char* defaultValue, bool reload) {
    std::map<std::string, std::string>& texts = engine::processSingleton<LocalizedTable>()->texts;
    if (reload) {
        // Needed because load() does not overwrite keys that are already present.
        texts.clear();
    }
    if (texts.empty()) {
        load(texts);
    }
    // A null key skips the search and gets the default.
    auto it = key != nullptr ? texts.find(key) : texts.end();
    if (it != texts.end()) {
        return it->second;
    }
    return defaultValue != nullptr ? defaultValue : "";
}

void split(const std::string& text, const char* separator, std::vector<std::string>& pieces) {
    if (text.empty()) {
        return;
    }
    const size_t length = separator != nullptr ? std::strlen(separator) : 0;
    if (length == 0) {
        pieces.push_back(text); // nothing to cut at (searching for "" would never advance)
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start, length);
        if (at == std::string::npos) {
            // The rest is added even when empty: "a,b," cut at "," gives "a", "b" and "".
            pieces.push_back(text.substr(start));
            return;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + length;
    }
}
