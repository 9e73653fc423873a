/*
 * Keeps a resource package list, its stored progress and its zips in step. recordList compares a
 * newly given list with the stored one and clears what belongs to the old one; runKeptDownload
 * then fetches one package, unpackDownloaded unzips it on the worker, and nextAfterUnpack tells
 * the engine thread what follows. The worker and the engine thread share the index and failure
 * count of a Sequence under its mutex, while the names stay fixed during the run and are read
 * without it when the zips are deleted.
 */
#include "src/login/ResPackageBook.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "src/net/FileDownLoadHelper.h"
#include "src/store/TextDB.h"
#include "src/ui/GameScene.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "ResPackageBook";
constexpr int kCounterTextId = 163;

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Lets go of one reference on whichever thread drops the last copy of it: the engine thread, when the queue runs
// or clears the step holding it.
struct EngineRelease {
    // Takes over a reference the caller already holds; it does not retain, so each retain may be
    // paired with one of these at most.
    explicit EngineRelease(engine::Ref* object) : held(object) {}
    EngineRelease(const EngineRelease&) = delete;
    EngineRelease& operator=(const EngineRelease&) = delete;
    ~EngineRelease() { held->release(); }
    engine::Ref* held;
};

} // namespace

bool ResPackageBook::isPackageName(const std::string& name) {
    // The dot is an allowed character, so the ".." test is needed on top of the character test:
    // "res_1.2" passes, "a..b" and "a/b" do not.
    return !name.empty() && std::all_of(name.begin(), name.end(), isNameChar) && name.find("..") == std::string::npos;
}

std::vector<std::string> ResPackageBook::safeNames(const std::vector<std::string>& names, const char* what) {
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        if (isPackageName(name))
            kept.push_back(name);
        else
            ENGINE_LOGW(kTag, "%s: package name \"%s\" is not a plain file name, dropped", what, name.c_str());
    }
    return kept;
}

std::string ResPackageBook::listText(const std::vector<std::string>& names) {
    std::string text;
    // The last name gets its comma too: "a" and "b" give "a,b,". recordList splits this text again
    // when it reads the stored list.
    for (const std::string& name : names)
        text += name + ",";
    return text;
}

std::string ResPackageBook::zipPath(const std::string& name) {
    return engine::FileUtils::getInstance()->writablePath() + name + ".zip";
}

void ResPackageBook::deleteZips(const std::vector<std::string>& names) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (const std::string& name : names) {
        const std::string zip = zipPath(name);
        // Checked here again because recordList passes names read back from the store, which have
        // not gone through safeNames.
        if (!isPackageName(name))
            continue;
        // The part file of a download that never finished goes with it.
        for (const std::string& path : {zip, zip + FileDownLoadHelper::kPartSuffix}) {
            if (files->exists(path))
                files->remove(path);
        }
    }
}

bool ResPackageBook::recordList(const std::string& versionKey, const std::string& listKey, const std::string& indexKey,
                                int nextVersion, const std::vector<std::string>& names) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    const int storedVersion = store->getInt(versionKey, 0);
    const std::string storedList = store->getString(listKey, "");
    // Stored version 3 with next version 5 counts as moved. An equal version keeps zips and index,
    // so an interrupted update can go on; version 0, the default when nothing is stored, has no
    // old list to clear.
    const bool moved = storedVersion >= 1 && storedVersion < nextVersion && !storedList.empty();
    if (moved) {
        // Every zip of the old list goes, the names the new list keeps too: a kept name's zip holds the old
        // version's bytes, which the download would resume as the start of the new package.
        ENGINE_LOGI(kTag, "package list moved from version %d to %d: the zips of the old list go", storedVersion,
                    nextVersion);
        deleteZips(Tools::getDelimitedVec(storedList, ",", false));
        // The index counts packages of the old list; kept, it would skip as many packages at the
        // start of the new one.
        store->setInt(indexKey, 0);
    }
    // The old version is overwritten after its zips are gone, so a run cut short during the
    // deletion still finds the list moved next time.
    store->setInt(versionKey, nextVersion);
    store->setString(listKey, listText(names));
    store->flush();
    return moved;
}

void ResPackageBook::unpackDownloaded(const Sequence& sequence, const std::string& indexKey,
                                      const std::function<bool(const std::string&, const std::string&)>& unzip) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string name;
    {
        // The lock covers just the copy of the name. Unzipping runs without it, so the engine
        // thread does not wait for a whole package to read the index.
        std::lock_guard<std::mutex> lock(sequence.mutex);
        if (sequence.index >= 0 && sequence.index < static_cast<int>(sequence.names.size()))
            name = sequence.names[static_cast<size_t>(sequence.index)];
    }
    // An index outside the list leaves the name empty, which skips the unzip and takes the failure
    // branch.
    const bool unzipped = !name.empty() && unzip(zipPath(name), files->writablePath());
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(sequence.mutex);
        if (unzipped) {
            ++sequence.index;
            sequence.unzipFailures = 0;
            engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
            // Stored after each package, not at the end: once the package at index 0 of three is
            // unpacked, 1 is on record and that package need not be fetched again.
            store->setInt(indexKey, sequence.index);
            store->flush();
        } else {
            ENGINE_LOGW(kTag, "unzip file error, remove file");
            // The index stays where it is, so the same package is fetched next; its zip has to go
            // first or the bad bytes would be taken up again.
            const bool removed = !name.empty() && files->remove(zipPath(name));
            ENGINE_LOGW(kTag, "remove code ==========%d", removed ? 0 : -1);
            ++sequence.unzipFailures;
        }
        finished = sequence.index >= static_cast<int>(sequence.names.size());
    }
    if (finished)
        deleteZips(sequence.names);
}

ResPackageBook::Step ResPackageBook::nextAfterUnpack(const Sequence& sequence, int& next) {
    std::lock_guard<std::mutex> lock(sequence.mutex);
    next = sequence.index;
    // Tested before the failures, so an empty list is Done at once and the name lookup below stays
    // under the end of the list.
    if (next >= static_cast<int>(sequence.names.size()))
        return Step::Done;
    if (sequence.unzipFailures >= kUnzipAttempts) {
        ENGINE_LOGE(kTag, "package %s did not unpack %d times in a row; the player is asked before the next try",
                    sequence.names[static_cast<size_t>(next)].c_str(), kUnzipAttempts);
        // Starting again from 0 gives the player a full round of attempts after the alert; left at
        // the limit, the next check would ask again even after a single failure.
        sequence.unzipFailures = 0;
        return Step::Ask;
    }
    return Step::Download;
}

std::string ResPackageBook::counterText(int index, size_t count) {
    if (count == 0)
        return std::string();
    const int last = static_cast<int>(count) - 1;
    // After the last of three packages the index is 3; it is lowered to 2 and shown as 3/3 instead
    // of 4/3. A negative index shows as 1/3.
    const int shown = std::max(0, std::min(index, last));
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, " %d/%d", shown + 1, static_cast<int>(count));
    return TextDB::getInstance()->getStringById(kCounterTextId) + numbers;
}

void ResPackageBook::runKeptDownload(GameScene* scene, FileDownDelegate* delegate, const std::string& url,
                                     const std::string& path) {
    // Taken before the worker can start, and given back by the deleter below, not by this
    // function. The deleter does not delete the delegate, because that is the scene itself and its
    // life hangs on the reference count.
    scene->retain();
    // The deleter runs where the worker drops the delegate; the release itself waits in the engine queue behind
    // the worker's own steps. The only reference goes into the posted step, so the last release is never the
    // worker's, however soon the engine thread runs the step.
    std::shared_ptr<FileDownDelegate> kept(delegate, [scene](FileDownDelegate*) {
        engine::runOnEngineThread([release = std::make_shared<EngineRelease>(scene)] { (void)release; });
    });
    if (FileDownLoadHelper::getInstance()->runFileDownThread(std::move(kept), url, path))
        return;
    ENGINE_LOGW(kTag, "another download runs; %s is started again in %.1f s", url.c_str(), kBusyRetry);
    // The shared pointer was handed over above, so the retry starts from the raw pointers and
    // takes a retain and a deleter of its own.
    scene->scheduleOnce([scene, delegate, url, path](float) { runKeptDownload(scene, delegate, url, path); },
                        kBusyRetry, "download start");
}
