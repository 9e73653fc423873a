// The strings file of the current language ("Localized_en", replaceable by a package) and the separator
// split it is read with.

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "src/res/LocalizedString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    fuzz::check(fuzz::writeFile(fuzz::resPath() + "Localized_en", input), "the strings file is written");
    LocalizedString("title", "none", true);
    LocalizedString("", "none");
    LocalizedString(nullptr, nullptr);

    // The input split at its first line as the separator: pieces joined with it give the text back.
    const size_t newline = input.find('\n');
    const std::string separator(input.substr(0, newline == std::string_view::npos ? 0 : newline));
    const std::string text(newline == std::string_view::npos ? input : input.substr(newline + 1));
    if (separator.find('\0') != std::string::npos)
        return 0;
    std::vector<std::string> pieces;
    split(text, separator.c_str(), pieces);
    if (separator.empty() || text.empty())
        return 0;
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i)
        joined += (i ? separator : "") + pieces[i];
    fuzz::check(joined == text, "the pieces joined with the separator give the text back");
    return 0;
}
