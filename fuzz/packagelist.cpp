// The resource package lists of the gateway reply as the start-up and in-game downloads take them
// (`ResPackageBook`): names split at ",", only plain file names kept, written back as the stored list text, and
// an older stored list (the same text, as the key-value store hands it back) whose zips are deleted. The input
// is the list text.

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"
#include "src/login/ResPackageBook.h"
#include "src/util/Tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    const std::string text(fuzz::text(data, size));
    const std::vector<std::string> names = ResPackageBook::safeNames(Tools::getDelimitedVec(text, ","), "fuzz");
    const std::string writable = engine::FileUtils::getInstance()->writablePath();
    for (const std::string& name : names) {
        fuzz::check(ResPackageBook::isPackageName(name), "every kept name is a package name");
        fuzz::check(!engine::FileUtils::confinedPath(writable, name + ".zip").empty(),
                    "a package's zip stays in the writable path");
        fuzz::check(ResPackageBook::zipPath(name) == writable + name + ".zip", "the zip is named by the package");
    }
    fuzz::check(Tools::getDelimitedVec(ResPackageBook::listText(names), ",") == names,
                "the stored list text reads back to the names");

    // The input as an older stored list, replaced by the kept names of a newer version.
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setInt("fuzzVersion", 1);
    store->setString("fuzzList", text);
    store->setInt("fuzzIndex", 7);
    const bool moved = ResPackageBook::recordList("fuzzVersion", "fuzzList", "fuzzIndex", 2, names);
    fuzz::check(moved == !text.empty(), "a stored list moves on to a newer version");
    fuzz::check(store->getInt("fuzzIndex", -1) == (moved ? 0 : 7), "a newer list starts over");
    fuzz::check(store->getString("fuzzList") == ResPackageBook::listText(names), "the newer list is stored");
    return 0;
}
