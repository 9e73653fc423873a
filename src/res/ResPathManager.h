#pragma once
// Where a resource is read from, and where the main content database lives.
// A copy in the writable path (a downloaded package) wins over the packaged resource. Engine thread only.

#include <string>

class ResPathManager {
public:
    static ResPathManager* getInstance();
    ResPathManager() = default;
    virtual ~ResPathManager() = default;

    // The content-database version text (decimal, set after the gateway login); empty until then.
    virtual std::string getDBVersion() const;
    virtual void setDBVersion(std::string version);

    // The writable-path copy of `name` when one exists, else `name` itself for the search paths.
    // `flag` has no effect.
    std::string getResPath(const std::string& name, bool flag);
    // The resource-path prefix: empty.
    std::string getAppPath() const;
    // The engine's writable path (ends with "/").
    std::string getLocPath() const;
    // Writable path + "data_" + version + ".db3".
    std::string getLocResDBPath() const;
    // Download base address + "data_" + version + ".db3".
    std::string getWebResDBPath() const;

private:
    std::string _dbVersion;
};
