#pragma once
// The armature data manager: armature files registered by path, reference-counted.
//
// Each `addArmatureFileInfo` of a path adds one reference; the first reads the file (the format is
// in ArmatureData.h) and loads its sprite sheets into the sprite-frame cache. Each
// `removeArmatureFileInfo` drops one; the last forgets the file's armatures and removes the sheets
// this manager loaded for it (a sheet shared with another registered file, or loaded by someone
// else before, stays). Removing a path that holds no reference does nothing, so the usual
// "remove the file, then add it again" leaves at least one reference and is always safe, and
// owners that add in a constructor and remove in a destructor may overlap.
//
// Armatures already made keep their data and their skins' frames after their file goes.
// When two files name the same armature, the one added last wins while both are registered.
//
// One instance per process (`getInstance`, reset with the other singletons between tests).
// Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct ArmatureData;
struct ArmatureFileData;

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();
    ~ArmatureDataManager();

    // Adds a reference to the armature file at `configFilePath` (search paths applied). The first
    // one reads it and loads the sheets it lists. False + one log line when the file is missing or
    // not an armature file; no reference is taken then.
    bool addArmatureFileInfo(const std::string& configFilePath);
    // The same, loading the sheet `plistPath` with the texture `imagePath` too (before the file's own).
    bool addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    // Drops one reference; see above.
    void removeArmatureFileInfo(const std::string& configFilePath);

    // The registered armature of that name, or null. The data stays valid while held.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    // References held on the path (0 when not registered).
    int getFileReferenceCount(const std::string& configFilePath) const;

private:
    friend struct SingletonAccess;
    ArmatureDataManager() = default;

    struct Sheet {
        std::string plist;
        std::string image; // empty: the sheet's own texture
    };
    struct File {
        int references = 0;
        unsigned long long order = 0;
        std::unique_ptr<ArmatureFileData> data;
        std::vector<std::string> loadedSheets; // full paths this manager loaded for the file
    };

    bool addFile(const std::string& configFilePath, const Sheet* extraSheet);
    void loadSheet(File& file, const std::string& plist, const std::string& image);
    void reindex();

    std::map<std::string, File> files_;
    std::map<std::string, std::shared_ptr<const ArmatureData>> byName_;
    std::map<std::string, int> sheetUsers_; // sheets this manager loaded -> files using them
    unsigned long long nextOrder_ = 1;
};

} // namespace engine
