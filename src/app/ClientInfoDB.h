#pragma once
// The client and login information of the run. So far only the resource download address.

#include <string>
#include <utility>

class ClientInfoDB {
public:
    static ClientInfoDB* getInstance();

    // Base address of resource downloads, as the gateway gave it (ends with "/").
    std::string getresDownloadUrl() const { return _resDownloadUrl; }
    void setresDownloadUrl(std::string url) { _resDownloadUrl = std::move(url); }

private:
    std::string _resDownloadUrl;
};
