#pragma once
// What every fuzz target shares. A target feeds its input to the entry point the game uses and checks only
// that nothing crashes, hangs, leaks or trips a sanitizer, plus, where the format can be written back, that
// writing what was read and reading it again gives the same value.
//
//   engine      the engine as the tests have it, started once per process, log lines dropped; endInput
//               lets no worker outlive its input
//   folders     the resource root and the writable path, in memory where the machine allows
//   files       the input as text, written to a file
//   check       stops the run on a broken rule, so libFuzzer keeps the input

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::testing {
class TestEngine;
}

namespace fuzz {

// Fresh engine state, the fixed clock and seeds, and the folders below; started on the first call and
// never stopped (the folders are removed at exit). Log lines are dropped.
engine::testing::TestEngine& engine();
// Resets every registered singleton, the director, the engine queue and the pool, then sets the folders,
// the clock and the seeds again: for targets whose input would otherwise leave state for the next one.
void resetEngineState();
// The last step of an input that may start workers (a download, an HTTP request, a texture load): any still
// running is stopped through the reset above and every worker thread is joined, so none outlives the input and
// the leak check between inputs sees every thread's memory. Stops the run when one is left.
void endInput();

// A temporary folder of this process (below $GROVE_FUZZ_TMP when set, else in /dev/shm when there is one:
// rewriting a file on disk can wait for the device on every input), and in it the resource root "res/" and the writable
// path "writable/". Each ends with "/"; the engine is started first.
const std::string& rootPath();
std::string resPath();
std::string writablePath();

// The input bytes as a text (zero bytes included).
inline std::string_view text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}
// Writes `bytes` to the file at `fullPath` (replacing it); false when it could not be written.
bool writeFile(const std::string& fullPath, std::string_view bytes);

// Prints `rule` and aborts when `ok` is false.
void check(bool ok, const char* rule);

} // namespace fuzz
