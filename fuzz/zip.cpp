// Downloaded resource packages: the zip reader, the entry names and the extraction below a target folder,
// by both extraction paths. Whatever the archive says, nothing lands outside the target folder, the client's
// own files in it stay as they were, and no temporary is left.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "engine/fs/FileUtils.h"
#include "fuzz/FuzzSupport.h"
#include "src/res/ZipArchive.h"

namespace {

namespace fs = std::filesystem;

// Every path below `root`, relative to it.
std::set<fs::path> pathsBelow(const fs::path& root) {
    std::set<fs::path> paths;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        paths.insert(it->path().lexically_relative(root));
    return paths;
}

// Every path in `after` that is not in `before` lies inside the folder `target` (all relative to one root).
bool addedOnlyInside(const std::set<fs::path>& before, const std::set<fs::path>& after, const fs::path& target) {
    for (const fs::path& p : after) {
        if (before.count(p) > 0)
            continue;
        auto [left, right] = std::mismatch(target.begin(), target.end(), p.begin(), p.end());
        if (left != target.end() || right == p.end())
            return false;
    }
    return true;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Everything is looked for below the engine's temporary root, and the target folders lie deep below it,
    // so that a name climbing out of them by a few levels is seen.
    const fs::path scanned = fuzz::rootPath();
    const fs::path root = fs::path(fuzz::writablePath()) / "zip/1/2/3/4/5/6";
    const fs::path unpacked = root / "unpacked";
    const fs::path flat = root / "flat";
    std::error_code ec;
    fs::remove_all(fs::path(fuzz::writablePath()) / "zip", ec);
    engine::FileUtils::invalidateLookups();
    fs::create_directories(unpacked, ec);
    fs::create_directories(flat, ec);
    const std::string archive = (root / "package.zip").string();
    fuzz::check(fuzz::writeFile(archive, fuzz::text(data, size)), "the archive is written");
    // The client's own files, where a package unpacked into the writable folder would find them.
    const char* const kOwn[] = {"settings.kv", "udata1_2.m", "baseData", "textDB.db3", "data_1.db3"};
    for (const fs::path& folder : {unpacked, flat}) {
        for (const char* own : kOwn)
            fuzz::check(fuzz::writeFile((folder / own).string(), "kept"), "an own file is written");
    }

    std::set<fs::path> before = pathsBelow(scanned);
    ZipArchive::unZipFile(archive, unpacked.string() + "/");
    std::set<fs::path> after = pathsBelow(scanned);
    fuzz::check(addedOnlyInside(before, after, unpacked.lexically_relative(scanned)),
                "unZipFile writes only below its target folder");

    ZipArchive opened;
    if (opened.unzipOpenFile(archive.c_str()))
        opened.unzipFileToAndOverWrite(flat.string() + "/", true);
    fuzz::check(addedOnlyInside(after, pathsBelow(scanned), flat.lexically_relative(scanned)),
                "unzipFileToAndOverWrite writes only into its target folder");
    for (const fs::path& folder : {unpacked, flat}) {
        for (const char* own : kOwn)
            fuzz::check(contents(folder / own) == "kept", "a package replaces no own file");
    }
    for (const fs::path& folder : {unpacked, flat}) {
        for (const fs::path& p : pathsBelow(folder))
            fuzz::check(p.extension() != ".tmp" || !fs::is_regular_file(folder / p, ec), "no temporary is left");
    }
    return 0;
}
