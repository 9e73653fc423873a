#include "fuzz/FuzzSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/testing/TestEngine.h"

namespace fuzz {
namespace {

std::string& folder() {
    static std::string root;
    return root;
}

// Below $GROVE_FUZZ_TMP when set (scripts/fuzz sets it and removes it after a crash), else in /dev/shm.
std::string makeFolder() {
    std::error_code ec;
    const char* parent = std::getenv("GROVE_FUZZ_TMP");
    std::string pattern = parent != nullptr && *parent != '\0'            ? std::string(parent) + "/grove-fuzz-XXXXXX"
                          : std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/grove-fuzz-XXXXXX"
                                                                          : "/tmp/grove-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    check(made != nullptr, "a temporary folder is made");
    const std::string root = std::string(made) + "/";
    std::filesystem::create_directories(root + "res", ec);
    std::filesystem::create_directories(root + "writable", ec);
    return root;
}

void useFolders() {
    engine::FileUtils::getInstance()->setResourceRoot(folder() + "res/");
    engine::FileUtils::getInstance()->setWritablePath(folder() + "writable/");
}

} // namespace

engine::testing::TestEngine& engine() {
    static engine::testing::TestEngine* started = [] {
        // Millions of inputs would pile their lines up in the capture: the engine's own capture gives way to
        // a sink that drops them. Set first, so that the log outlives the engine at exit.
        engine::setLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
        // Never destroyed: stopping it at exit would reach singletons already gone.
        engine::testing::TestEngine* testEngine = std::make_unique<engine::testing::TestEngine>().release();
        testEngine->start();
        testEngine->log().uninstall();
        // The engine's own temporary tree gives way to ours, which the targets find through the paths.
        std::error_code ec;
        std::filesystem::remove_all(testEngine->rootPath(), ec);
        folder() = makeFolder();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder(), ec);
        });
        useFolders();
        return testEngine;
    }();
    return *started;
}

void resetEngineState() {
    engine();
    engine::testing::TestEngine::resetEngineState();
    // What the start set after its own reset: the folders, the clock and the seeds.
    const engine::testing::TestEngineOptions options;
    useFolders();
    engine::WallClock::setFixed(options.wallClockMs);
    engine::Random::srand(options.randSeed);
    engine::Random::srand48(options.rand48Seed);
}

void endInput() {
    // A download waits up to half a minute between its attempts: only the reset's abort ends it at once.
    if (engine::Workers::live() > 0)
        resetEngineState();
    check(engine::Workers::waitIdle(std::chrono::milliseconds(10000)), "no worker outlives its input");
}

const std::string& rootPath() {
    engine();
    return folder();
}

std::string resPath() {
    return rootPath() + "res/";
}

std::string writablePath() {
    return rootPath() + "writable/";
}

bool writeFile(const std::string& fullPath, std::string_view bytes) {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    engine::FileUtils::invalidateLookup(fullPath);
    return static_cast<bool>(out);
}

void check(bool ok, const char* rule) {
    if (ok)
        return;
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
    std::abort();
}

} // namespace fuzz
