/*
 * Loads texts from database tables and names from comma-separated files into memory, and answers
 * lookups and random draws from there. The constructor loads everything; each later init call
 * clears its containers before refilling them. The table queries carry callbacks that write
 * straight into the members, so the clearing has to come before readTables. Random draws share
 * randomIndex, whose callers rule out an empty list first.
 */
#include "src/store/TextDB.h"

#include <algorithm>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "src/store/BaseDB.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "TextDB";

// The `select * from <table>` query whose every result row goes to `row(id, text)`.
template <class RowFn> BaseDB::Query tableQuery(const std::string& table, RowFn row) {
    // The row callback is captured by value because the query runs after this function has
    // returned.
    return {"select * from " + table, [row](char** cells, int& rows, int& columns) {
                // With a single column, the cell read as text would belong to the next row.
                if (columns < 2) {
                    return;
                }
                // Row 0 holds the column names.
                for (int r = 1; r <= rows; ++r) {
                    // The cells lie row after row in one array: with two columns, the first data
                    // row is cells[2] and cells[3].
                    const char* id = cells[r * columns];
                    const char* text = cells[r * columns + 1];
                    // A std::string must not be built from a null pointer, so a null text becomes
                    // empty and a null id 0.
                    row(id != nullptr ? std::atoi(id) : 0, text != nullptr ? std::string(text) : std::string());
                }
            }};
}

} // namespace

TextDB* TextDB::getInstance() {
    return engine::processSingleton<TextDB>();
}

TextDB::TextDB() {
    _path = engine::FileUtils::getInstance()->writablePath() + "textDB.db3";
    ENGINE_LOGI(kTag, "textdb path========%s", _path.c_str());
    // A missing file is only logged; readTables tests again and leaves the maps and tips empty.
    if (!engine::FileUtils::getInstance()->exists(_path)) {
        ENGINE_LOGW(kTag, "text db not find!!!!!!!!!!!");
    }
    initData();
}

void TextDB::initData() {
    ENGINE_LOGI(kTag, "text db init content");
    _contents.clear();
    _taskContents.clear();
    ENGINE_LOGI(kTag, "text db init prompt");
    _prompts.clear();
    // The three tables over one connection: the login's frame opens the file once.
    readTables({contentQuery(), taskContentQuery(), promptQuery()});
    initRandomName();
}

void TextDB::initContent() {
    ENGINE_LOGI(kTag, "text db init content");
    _contents.clear();
    readTables({contentQuery()});
}

void TextDB::initTaskContent() {
    _taskContents.clear();
    readTables({taskContentQuery()});
}

void TextDB::initPrompt() {
    ENGINE_LOGI(kTag, "text db init prompt");
    // Tips are appended rather than stored by id, so a reload without this clear would hold each
    // of them twice.
    _prompts.clear();
    readTables({promptQuery()});
}

void TextDB::readTables(const std::vector<BaseDB::Query>& queries) const {
    // A missing database is not created here: the start-up flow copies the packaged one in place.
    if (engine::FileUtils::getInstance()->exists(_path)) {
        BaseDB::executeSqls(_path, queries);
    }
}

BaseDB::Query TextDB::contentQuery() {
    // The callback writes through this, so the query must not outlive the store.
    return tableQuery("tb_text", [this](int id, std::string text) { _contents[id] = std::move(text); });
}

BaseDB::Query TextDB::taskContentQuery() {
    return tableQuery("task_text", [this](int id, std::string text) { _taskContents[id] = std::move(text); });
}

BaseDB::Query TextDB::promptQuery() {
    return tableQuery("tb_prompt", [this](int, std::string text) { _prompts.push_back(std::move(text)); });
}

void TextDB::initRandomName() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Cleared before the path is looked up, so a file that can't be found leaves an empty list
    // instead of the old names.
    _secondNames.clear();
    const std::string second = files->fullPath("data/secondName.txt");
    if (!second.empty()) {
        _secondNames = readFileDataByPath(second);
    }
    _firstNames.clear();
    const std::string first = files->fullPath("data/firstName.txt");
    if (!first.empty()) {
        _firstNames = readFileDataByPath(first);
    }
}

std::vector<std::string> TextDB::readFileDataByPath(const std::string& path) const {
    const std::string text = engine::FileUtils::getInstance()->readText(path);
    ENGINE_LOGD(kTag, "%s", text.c_str());
    std::vector<std::string> names;
    size_t start = 0;
    // After a trailing comma start equals the size; that last empty piece is skipped and start
    // moves past the end, which stops the loop.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Two commas in a row give an empty piece, so "Ann,,Bo" yields two names.
        if (end > start) {
            names.push_back(Tools::replaceStr(text.substr(start, end - start), " ", ""));
        }
        start = end + 1;
    }
    return names;
}

std::string TextDB::getStringById(int id) const {
    // Uses find because operator[] would add an empty entry for an unknown id.
    auto it = _contents.find(id);
    if (it == _contents.end()) {
        ENGINE_LOGW(kTag, "string not find =======id==%d", id);
        return std::string();
    }
    return it->second;
}

std::string TextDB::getTaskStringById(int id) const {
    auto it = _taskContents.find(id);
    if (it == _taskContents.end()) {
        ENGINE_LOGW(kTag, "string not find =======id==%d", id);
        return std::string();
    }
    return it->second;
}

size_t TextDB::randomIndex(size_t count) {
    // For a count of 5, a draw of 1073741824 gives u = 0.5 and index 2.
    const float u = static_cast<float>(engine::Random::lrand48()) / 2147483648.0f;
    const size_t index = static_cast<size_t>(u * static_cast<float>(count));
    // The largest draws round up to 2^31 as a float, making u exactly 1 and the index equal to
    // count, one past the end. A count of 0 would wrap count - 1 to a huge number.
    return std::min(index, count - 1);
}

std::string TextDB::getRandomPrompt() const {
    // Keeps randomIndex from being called with a count of 0.
    if (_prompts.empty()) {
        return std::string();
    }
    const size_t index = randomIndex(_prompts.size());
    ENGINE_LOGD(kTag, "-------randName----##############----size=%d------------rId=%d",
                static_cast<int>(_prompts.size()), static_cast<int>(index));
    return _prompts[index];
}

std::string TextDB::getRandomName() const {
    std::string name;
    if (!_firstNames.empty()) {
        // Each half is drawn only from a filled list, so with one list empty the name is the other
        // half alone.
        name += _firstNames[randomIndex(_firstNames.size())];
    }
    if (!_secondNames.empty()) {
        name += _secondNames[randomIndex(_secondNames.size())];
    }
    return name;
}
