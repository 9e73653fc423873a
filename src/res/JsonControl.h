#pragma once
// An older registry of JSON files by key: element `index` of a file's root, member by name.
// Kept for completeness; the game reads its content through SourceCtrl. Engine thread only.

#include <map>
#include <memory>
#include <string>

namespace engine {
class JsonNode;
}

class JsonControl {
public:
    JsonControl();
    ~JsonControl();
    JsonControl(const JsonControl&) = delete;
    JsonControl& operator=(const JsonControl&) = delete;

    // Loads the file under `key` (a key already loaded keeps its first tree); a null path does nothing.
    void loadJson(int key, const char* path);
    // The child at `index` (the first child for 0); null past the end.
    const engine::JsonNode* getJsonItem(const engine::JsonNode* node, int index) const;
    // Member `name` of element `index` of the tree under `key`; "you didn't set this!" when missing.
    std::string getJDataString(int key, int index, const char* name) const;
    // The same as a number; -1 when missing.
    int getJDataInt(int key, int index, const char* name) const;
    float getJDataFloat(int key, int index, const char* name) const;
    // Children of the tree's root; 0 for a key never loaded.
    int getJDataSize(int key) const;

private:
    const engine::JsonNode* member(int key, int index, const char* name) const;

    std::map<int, std::unique_ptr<engine::JsonNode>> _trees;
};
