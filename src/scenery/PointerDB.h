#pragma once
// The pointer table of the sceneries ("pointer"): the rows of one scenery and one row by scenery id and
// pointer number, as maps of column name to text ("spending", "chinese", "achieve_id"; a missing row or
// column reads as the empty text). Stateless; engine thread only.

#include <map>
#include <string>
#include <vector>

class PointerDB {
public:
    static PointerDB* getInstance();

    // Every row of the scenery, in table order; empty when none.
    static std::vector<std::map<std::string, std::string>> getPointers(int sceneryId);
    // The first row of that scenery and pointer number; empty when none.
    static std::map<std::string, std::string> getPointer(int sceneryId, int pointerId);
};
