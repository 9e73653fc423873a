#pragma once
// The game's visible texts: interface texts and task texts by id, loading tips, and random role names.
//
//   Loading   getInstance (loads on first use), initData and its parts initContent, initTaskContent,
//             initPrompt, initRandomName, readFileDataByPath
//   Lookups   getStringById, getTaskStringById (the empty text for an unknown id)
//   Random    getRandomPrompt, getRandomName (the empty text for empty lists)
//
// The tables come from "textDB.db3" in the writable path ("tb_text", "task_text", "tb_prompt": id in the first
// column, text in the second); the name lists from "data/firstName.txt" and "data/secondName.txt" through the
// search paths (names separated by ","). Engine thread only.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "src/store/BaseDB.h"

namespace engine {
struct SingletonAccess;
}

class TextDB {
public:
    static TextDB* getInstance();

    TextDB(const TextDB&) = delete;
    TextDB& operator=(const TextDB&) = delete;

    // Reloads the three tables and the two name lists.
    void initData();
    void initContent();
    void initTaskContent();
    void initPrompt();
    void initRandomName();
    // The non-empty ","-separated pieces of the file at `path`, each without "~ "; empty for a missing file.
    std::vector<std::string> readFileDataByPath(const std::string& path) const;

    // The interface text with that id; the empty text (and a log line) when there is none.
    std::string getStringById(int id) const;
    // The task text with that id; the empty text (and a log line) when there is none.
    std::string getTaskStringById(int id) const;

    // One tip drawn at random (engine 48-bit generator, every tip equally likely).
    std::string getRandomPrompt() const;
    // A first name followed directly by a second name, each drawn at random.
    std::string getRandomName() const;

    // The database file the tables are read from.
    const std::string& getPath() const { return _path; }

private:
    friend struct engine::SingletonAccess;
    TextDB();

    // Runs the queries over one connection of the database file; nothing when the file is missing.
    void readTables(const std::vector<BaseDB::Query>& queries) const;
    // The queries that read the three tables into their maps (later rows win) and the tip list.
    BaseDB::Query contentQuery();
    BaseDB::Query taskContentQuery();
    BaseDB::Query promptQuery();
    // An index below `count` (count > 0): the whole part of u * count for u = lrand48() / 2^31, clamped.
    static size_t randomIndex(size_t count);

    std::string _path;
    std::map<int, std::string> _contents;
    std::map<int, std::string> _taskContents;
    std::vector<std::string> _prompts;
    std::vector<std::string> _firstNames;
    std::vector<std::string> _secondNames;
};
