#pragma once
// Display texts by key from the strings file of the current language ("Localized_en"), and the
// separator split it is read with. Engine thread only.
//
// Strings file lines:  "title" = "Hello\nworld";   (lines with comments or without "=" are skipped)

#include <string>
#include <vector>

// The text for `key`, or `defaultValue` when there is none. `reload` reads the file again; an empty table
// is (re)filled from the file on every call.
std::string LocalizedString(const char* key, const char* defaultValue, bool reload = false);

// Appends to `pieces` the parts of `text` between occurrences of the whole `separator`, empty parts
// included; an empty text appends nothing, an empty separator appends the text whole.
void split(const std::string& text, const char* separator, std::vector<std::string>& pieces);
