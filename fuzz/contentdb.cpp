// The downloaded content databases as the stores read them: rows made from the input, written into the tables of
// "data_1.db3" (the main content database), "textDB.db3", "db/clothes_db.db3" and "data/identity.db3" (the
// schemas of the sample content), then every store that reads them loads and answers its questions.
//
// The input is a list of rows: a byte picks the table (of all four databases), then each column takes a kind byte
// and its value: NULL, a small integer (one signed byte, so that ids meet across tables), a full integer (four
// bytes), or a text (a length byte and that many bytes). An input that ends inside a row leaves its last columns
// NULL.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/JsonNode.h"
#include "fuzz/FuzzSupport.h"
#include "src/dialogue/TalkDB.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/PointerDB.h"
#include "src/store/BaseDB.h"
#include "src/store/FeedDB.h"
#include "src/store/FriendDB.h"
#include "src/store/FurnitureDB.h"
#include "src/store/IdentityDB.h"
#include "src/store/LocationDB.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/MedalDB.h"
#include "src/store/TextDB.h"
#include "src/store/TopStarsDB.h"

namespace {

constexpr int kMaxRows = 200;
constexpr int kIds[] = {-1, 0, 1, 2, 3, 5, 7, 100};

struct Table {
    size_t file; // index into databases()
    std::string name;
    std::vector<std::string> columns;
};

struct Database {
    const char* schemaFile; // below the content folder
    std::string path;       // where the game reads it
    std::string schema;     // its CREATE TABLE statements
};

std::vector<Database>& databases() {
    static std::vector<Database> files = {
        {"data_1.db3.sql", fuzz::writablePath() + "data_1.db3", ""},
        {"textDB.db3.sql", fuzz::writablePath() + "textDB.db3", ""},
        {"db/clothes_db.db3.sql", fuzz::writablePath() + "db/clothes_db.db3", ""},
        {"data/identity.db3.sql", fuzz::resPath() + "data/identity.db3", ""},
    };
    return files;
}

std::string readText(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// Every table of the four databases with its columns, from the sample content's CREATE TABLE statements.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = [] {
        std::vector<Table> found;
        std::error_code ec;
        std::filesystem::create_directories(fuzz::writablePath() + "db", ec);
        std::filesystem::create_directories(fuzz::resPath() + "data", ec);
        for (size_t f = 0; f < databases().size(); ++f) {
            Database& db = databases()[f];
            const std::string sql = readText(std::string(GROVE_CONTENT_DIR) + "/" + db.schemaFile);
            std::string lower = sql;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (size_t at = lower.find("create table"); at != std::string::npos;
                 at = lower.find("create table", at + 1)) {
                const size_t end = sql.find(';', at);
                fuzz::check(end != std::string::npos, "a CREATE TABLE statement ends");
                db.schema += sql.substr(at, end - at + 1);
            }
            const std::string scratch = fuzz::rootPath() + "schema.db3";
            std::remove(scratch.c_str());
            fuzz::check(BaseDB::executeSql(scratch, db.schema, nullptr), "the sample schema is valid");
            std::vector<std::string> names;
            BaseDB::executeSql(scratch, "select name from sqlite_master where type = 'table' order by name",
                               [&](char** cells, int& rows, int&) {
                                   for (int r = 1; r <= rows; ++r)
                                       names.push_back(cells[r]);
                               });
            for (const std::string& name : names) {
                Table table{f, name, {}};
                BaseDB::executeSql(scratch, "pragma table_info(" + name + ")", [&](char** cells, int& rows, int& cols) {
                    for (int r = 1; r <= rows; ++r)
                        table.columns.push_back(cells[r * cols + 1]);
                });
                found.push_back(table);
            }
            std::remove(scratch.c_str());
        }
        fuzz::check(found.size() > 20, "the sample schemas list their tables");
        return found;
    }();
    return all;
}

// Reads the input as rows of SQL literals.
class Rows {
public:
    Rows(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    // One value as an SQL literal.
    std::string value() {
        if (!more())
            return "NULL";
        switch (byte() % 4) {
        case 0:
            return "NULL";
        case 1:
            return std::to_string(static_cast<int8_t>(byte()));
        case 2: {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v = v << 8 | byte();
            return std::to_string(static_cast<int32_t>(v));
        }
        default: {
            const size_t length = byte();
            std::string text = "X'";
            static const char* const kHex = "0123456789abcdef";
            for (size_t i = 0; i < length && more(); ++i) {
                const uint8_t b = byte();
                text += kHex[b >> 4];
                text += kHex[b & 15];
            }
            // A blob cast to text: every byte, zero bytes included, as SQLite keeps it.
            return "CAST(" + text + "' AS TEXT)";
        }
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void writeDatabases(const uint8_t* data, size_t size) {
    const std::vector<Table>& all = tables();
    std::vector<std::string> sql(databases().size());
    for (size_t f = 0; f < databases().size(); ++f)
        sql[f] = "begin;" + databases()[f].schema;
    Rows rows(data, size);
    for (int n = 0; n < kMaxRows && rows.more(); ++n) {
        const Table& table = all[rows.byte() % all.size()];
        std::string insert = "insert into " + table.name + " values(";
        for (size_t c = 0; c < table.columns.size(); ++c)
            insert += (c > 0 ? "," : "") + rows.value();
        sql[table.file] += insert + ");";
    }
    for (size_t f = 0; f < databases().size(); ++f) {
        std::remove(databases()[f].path.c_str());
        // A row whose key repeats fails the whole file, as a broken download would.
        if (!BaseDB::executeSql(databases()[f].path, sql[f] + "commit;", nullptr)) {
            std::remove(databases()[f].path.c_str());
            BaseDB::executeSql(databases()[f].path, databases()[f].schema, nullptr);
        }
    }
}

void readStores() {
    FurnitureDB* furniture = FurnitureDB::getInstance();
    furniture->initData();
    furniture->getFurnitureDataSingleAll();
    MedalDB::getInstance()->initData();
    MedalDB::getInstance()->getMedalDataAll();
    MainAchieveDB::getInstance()->initSqlAchieveDB();
    MainAchieveDB::getInstance()->getAchieveData();
    TopStarsDB* stars = TopStarsDB::getInstance();
    stars->initSqlTopStarsDB();
    stars->randomStars();
    stars->getStarDataByName("");
    LocationDB* locations = LocationDB::getInstance();
    locations->getAllRecord();
    FeedDB* feeds = FeedDB::getInstance();
    feeds->getRandBranchAdName();
    feeds->getRandBranchAdID();
    TextDB* texts = TextDB::getInstance();
    texts->getRandomPrompt();
    SkeletonDataPro* clothes = SkeletonDataPro::getInstance();
    IdentityDB* identity = IdentityDB::getInstance();
    TalkDB* talks = TalkDB::getInstance();
    for (int id : kIds) {
        furniture->getFurnitureDataSingleByLocation(id);
        furniture->getFurnitureDataThemeByLocation(id);
        stars->getFansLv(id * 1000);
        locations->getMoreLocation(id);
        locations->getName(id);
        locations->getSceneryType(id);
        locations->getSceneryId(id);
        locations->getSceneryMusic(id);
        locations->getSceneryData(id);
        locations->getPrice(id);
        locations->getPointertaskTypeVec(id);
        PointerDB::getPointers(id);
        PointerDB::getPointer(id, id);
        FriendDB::getInstance()->getPerponName(id);
        FriendDB::getInstance()->getPersonDataByID(id);
        feeds->getFeedContent(std::to_string(id));
        feeds->getBranchFeedContent(std::to_string(id));
        feeds->getBranchFeedById(id);
        feeds->getRandBranchFeedId(id);
        feeds->getAdNameByID(id);
        texts->getStringById(id);
        texts->getTaskStringById(id);
        for (int gender : {0, 1}) {
            clothes->getClotingDataById(id, gender);
            clothes->getPartSkeletonIndexById(id, gender);
            clothes->getSkeletonNameById(id, gender);
            clothes->getClothingMapByModelId(id, gender);
        }
        identity->getProvinceDatasByCountryID(id);
        identity->getCityDatasByProvinceID(id);
        identity->getCountryDataByID(id);
        identity->getProvinceDataByID(id);
        identity->getCityDataByID(id);
        if (talks->gotoTalk(id, true)) {
            talks->getCurTalk();
            talks->getCurButton();
            talks->endTalk();
        }
        talks->getTalkJsonById(id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tables();
    fuzz::resetEngineState();
    writeDatabases(data, size);
    ResPathManager::getInstance()->setDBVersion("1");
    readStores();
    return 0;
}
