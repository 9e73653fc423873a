#pragma once
// Readers shared by the server's task texts and the task engine's id lists.
//
//   Numbers    number, numberAt, pieceAt
//   Id lists   readIdList, writeIdList, findIdValue, setIdValue, removeId ("id:value" entries joined by
//              "~"; an id matches when it is the decimal id as written)
//
// Every reader tolerates any text: a missing piece is the empty text and reads 0, a number beyond 32 bits
// is clamped to the nearest 32-bit value. Engine thread only (no state).

#include <cstddef>
#include <string>
#include <vector>

class TaskText {
public:
    TaskText() = delete;

    // A decimal number from the start of `piece`: leading blanks and one sign allowed, reading stops at the
    // first other character; 0 without digits; clamped to the 32-bit range.
    static int number(const std::string& piece);
    // Piece `index` of `pieces`, or the empty text past the end.
    static std::string pieceAt(const std::vector<std::string>& pieces, size_t index);
    // `number` of piece `index`; 0 past the end.
    static int numberAt(const std::vector<std::string>& pieces, size_t index);

    // One entry of an id list.
    struct IdEntry {
        std::string id;
        std::string value;
    };
    // The entries of "id:value~id:value" in order: pieces between "~" that split at ":" into two or more
    // non-empty parts (the first two kept); every other piece is skipped. Repeated ids are all returned.
    static std::vector<IdEntry> readIdList(const std::string& text);
    // The entries as "id:value" joined by "~", nothing at either end.
    static std::string writeIdList(const std::vector<IdEntry>& entries);
    // The value of the first entry of `id` in `value`; false when there is none.
    static bool findIdValue(const std::string& text, int id, std::string& value);
    // The list rewritten with every entry of `id` set to `value`, or with the entry appended.
    static std::string setIdValue(const std::string& text, int id, const std::string& value);
    // The list rewritten without the entries of `id`.
    static std::string removeId(const std::string& text, int id);
};
