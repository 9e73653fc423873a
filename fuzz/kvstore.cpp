// The key-value store file as it may be found after a crash or a full disk. Loading it, saving what was
// loaded and loading again keeps every value (the saved file reads back to the same file); a key and a
// value taken from the input, set and saved, read back after a restart.

#include <string>

#include "engine/fs/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    fuzz::resetEngineState();
    const std::string path = fuzz::writablePath() + engine::KeyValueStore::kFileName;
    const std::string_view input = fuzz::text(data, size);
    fuzz::check(fuzz::writeFile(path, input), "the store file is written");

    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->getString("name");
    store->getInt("level");
    store->getDouble("x");
    store->simulateRestart();
    const std::string saved = engine::FileUtils::getInstance()->readText(path);
    store->simulateRestart();
    fuzz::check(engine::FileUtils::getInstance()->readText(path) == saved, "a saved store reads back to the same file");

    // The first zero byte splits the input into a key and a value.
    const size_t split = input.find('\0');
    const std::string key(input.substr(0, split));
    const std::string value(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    store->setString(key, value);
    fuzz::check(store->flush(), "the store saves");
    store->simulateCrash();
    fuzz::check(store->getString(key, value + "?") == value, "a saved value reads back after a restart");
    return 0;
}
