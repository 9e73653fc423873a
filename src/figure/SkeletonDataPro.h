#pragma once
// The clothes catalogue: clothing categories, bone names, body parts and clothing items of the man's and
// the lady's skeletons, plus the clothing of non-player characters (shared by both genders).
//
//   Records     ModelType, SkeletonName, PartType, Clothing (plain values)
//   Lookups     getClotingDataById, getPartSkeletonIndexById, getSkeletonNameById,
//               getSkeletonNameVecByCloting, getClothingMapByModelId
//   Whole maps  getModelTypeMap, getSkeletonNameMap, getPartTypeMap, getClotingMap, getFreeClotingMap
//   Loading     initData (run once by the constructor)
//
// Read once per run from "db/clothes_db.db3" in the writable path: ten tables taken column by column by
// position (column names play no part), the header row of each result skipped. A row with fewer cells than
// its table needs is logged and skipped. A gender argument is 0 for the man, any other value the lady.
// Results are copies the caller owns. Engine thread only.

#include <map>
#include <string>
#include <vector>

#include "src/store/BaseDB.h"

namespace engine {
struct SingletonAccess;
}

class SkeletonDataPro {
public:
    // A clothing category.
    struct ModelType {
        int id = 0;
        std::string name;
    };

    // One bone of a skeleton: `name` is the bone's name in the armature.
    struct SkeletonName {
        int id = 0;
        std::string name;
    };

    // A body part and the bones (decimal `SkeletonName` ids) that show it.
    struct PartType {
        int id = 0;
        std::vector<std::string> boneIds;
    };

    // One clothing item. The empty record (nothing found) has `id` -1.
    struct Clothing {
        int id = -1;
        int modelType = 0;                   // `ModelType` id
        int partId = 0;                      // body part; 15 is the suit, which covers parts 5 and 6
        std::vector<std::string> boneIds;    // decimal `SkeletonName` ids, in dressing order
        std::vector<std::string> skinImages; // one frame name per bone, without ".png"
        std::string icon;                    // icon frame name, ".png" included
        std::string sheet;                   // base name of the sprite sheet holding the skins
        std::string extraText;
        int valueKind = 0; // 1 star, 2 heart; 3 keeps a price-0 item out of the free clothing
        int valueAmount = 0;
        int currency = 0; // 0 free, 1 premium currency, 2 money
        int price = 0;
        int unlockLevel = 0;
        int sortWeight = 0;
    };

    using ModelTypeMap = std::map<int, ModelType>;
    using SkeletonNameMap = std::map<int, SkeletonName>;
    using PartTypeMap = std::map<int, PartType>;
    using ClothingMap = std::map<int, Clothing>;
    using ClothingList = std::vector<Clothing>;

    // The catalogue; the first call creates it and reads the whole database.
    static SkeletonDataPro* getInstance();

    // The gender's clothing of that id; else the non-player clothing of that id; else the empty record.
    Clothing getClotingDataById(int clothingId, int gender) const;
    // The part's bone ids as ints, in order; empty for a part not in the table.
    std::vector<int> getPartSkeletonIndexById(int partId, int gender) const;
    // The bone's name; empty for an id not in the table.
    std::string getSkeletonNameById(int boneId, int gender) const;
    // The bone name of each of the record's bone ids, in order (empty text for an unknown id). A record
    // without bone ids raises the non-fatal assertion and gives the empty list.
    std::vector<std::string> getSkeletonNameVecByCloting(Clothing clothing, int gender) const;
    // The gender's clothing of that model type, in table row order; empty when the type has none.
    ClothingList getClothingMapByModelId(int modelTypeId, int gender) const;

    ModelTypeMap getModelTypeMap(int gender) const { return of(gender).modelTypes; }
    SkeletonNameMap getSkeletonNameMap(int gender) const { return of(gender).skeletonNames; }
    PartTypeMap getPartTypeMap(int gender) const { return of(gender).partTypes; }
    // All the gender's clothing (non-player clothing not included).
    ClothingMap getClotingMap(int gender) const { return of(gender).clothing; }
    // The gender's clothing of price currency 0, except those of value kind 3.
    ClothingMap getFreeClotingMap(int gender) const { return of(gender).freeClothing; }

    // Reads every table again (the constructor's load).
    void initData();

    // Where the catalogue is read from.
    const std::string& getPath() const { return _path; }

private:
    friend struct engine::SingletonAccess;
    SkeletonDataPro();

    struct GenderTables {
        ModelTypeMap modelTypes;
        SkeletonNameMap skeletonNames;
        PartTypeMap partTypes;
        ClothingMap clothing;
        ClothingMap freeClothing;
        std::map<int, ClothingList> clothingByModelType;
    };

    const GenderTables& of(int gender) const { return gender == 0 ? _man : _lady; }
    GenderTables& of(int gender) { return gender == 0 ? _man : _lady; }

    void loadModelTypeData(std::vector<BaseDB::Query>& batch);
    void loadSkeletonNameData(std::vector<BaseDB::Query>& batch);
    void loadPartTypeData(std::vector<BaseDB::Query>& batch);
    void loadClotingData(std::vector<BaseDB::Query>& batch);

    std::string _path;
    GenderTables _man;
    GenderTables _lady;
    ClothingMap _npcClothing;
};
