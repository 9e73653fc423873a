/*
 * Parses numbers and "id:value" lists out of task texts. The list functions share no state: each
 * lookup or edit parses the whole text into entries, works on those, and an edit writes a new
 * text. Pieces the parser skips are therefore missing from any rewritten list.
 */
#include "src/util/TaskText.h"

#include <climits>

#include "src/util/Tools.h"

int TaskText::number(const std::string& piece) {
    size_t i = piece.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (piece[i] == '+' || piece[i] == '-') {
        negative = piece[i] == '-';
        ++i;
    }
    // Accumulated in 64 bits and held once past the 32-bit range, so nothing overflows.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : static_cast<long long>(INT_MAX);
    long long magnitude = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        // Digits past the limit are still consumed but no longer added. The largest value reached
        // is 2147483647 * 10 + 9, which 64 bits hold easily.
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (piece[i] - '0');
    }
    if (magnitude > limit)
        magnitude = limit;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string TaskText::pieceAt(const std::vector<std::string>& pieces, size_t index) {
    return index < pieces.size() ? pieces[index] : std::string();
}

int TaskText::numberAt(const std::vector<std::string>& pieces, size_t index) {
    return index < pieces.size() ? number(pieces[index]) : 0;
}

std::vector<TaskText::IdEntry> TaskText::readIdList(const std::string& text) {
    std::vector<IdEntry> entries;
    for (const std::string& piece : Tools::getDelimitedVec(text, "~")) {
        if (piece.find(':') == std::string::npos)
            continue;
        // Empty parts vanish in the split, so "5:" has one part and is skipped, while "5:2:9"
        // keeps 5 and 2.
        std::vector<std::string> parts = Tools::getDelimitedVec(piece, ":");
        if (parts.size() < 2)
            continue;
        entries.push_back({std::move(parts[0]), std::move(parts[1])});
    }
    return entries;
}

std::string TaskText::writeIdList(const std::vector<IdEntry>& entries) {
    std::string text;
    for (const IdEntry& entry : entries) {
        // An entry adds at least its ":", so the text is empty only before the first one.
        if (!text.empty())
            text += '~';
        text += entry.id + ":" + entry.value;
    }
    return text;
}

bool TaskText::findIdValue(const std::string& text, int id, std::string& value) {
    const std::string key = std::to_string(id);
    for (IdEntry& entry : readIdList(text)) {
        // Compared as text: an entry written "05" does not match id 5.
        if (entry.id == key) {
            value = std::move(entry.value);
            return true;
        }
    }
    return false;
}

// The value must be non-empty and free of "~" and ":", or the entry will not read back as it was
// written.
std::string TaskText::setIdValue(const std::string& text, int id, const std::string& value) {
    const std::string key = std::to_string(id);
    std::vector<IdEntry> entries = readIdList(text);
    bool matched = false;
    for (IdEntry& entry : entries) {
        if (entry.id == key) {
            entry.value = value;
            matched = true;
        }
    }
    if (!matched)
        entries.push_back({key, value});
    return writeIdList(entries);
}

std::string TaskText::removeId(const std::string& text, int id) {
    const std::string key = std::to_string(id);
    std::vector<IdEntry> kept;
    for (IdEntry& entry : readIdList(text)) {
        if (entry.id != key)
            kept.push_back(std::move(entry));
    }
    return writeIdList(kept);
}
