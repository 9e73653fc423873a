#pragma once
// The pointer table of the sceneries ("pointer"), as far as the task scenery reads it so far: one row by
// scenery id and pointer number as a map of column name to text ("spending", "achieve_id", "content"; a
// missing row or column reads as the empty text). Engine thread only.

#include <map>
#include <string>

class PointerDB {
public:
    static std::map<std::string, std::string> getPointer(int sceneryId, int pointerId);
};
