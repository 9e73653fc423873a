#pragma once
// The reader of scenery files: "scenery_json/scenery_<id>.json" below the resource path, one JSON file per
// scenery describing its parallax layers and their components.
//
//   Cache     initSceneryJson (load when the id changes), clearJson (force the next load), getSceneryJsonById
//   Queries   getSceneryWidth, getLayerSize, getLayerValueByField, getComponentSize, getComponentValueByField,
//             getComponent with fieldOf (a component's fields without finding it again for each)
//
// File shape: a root object whose first member (whatever its name) is the array of layers, and whose member
// "width" (a number) is the scenery width W. A layer is an object with "width" and the array "component";
// a component is an object whose members are read as texts: a number gives the decimal text of its integer
// part, a text its characters, anything else (and a missing member) the empty text.
//
// Every query takes the scenery id first and makes that id's file the cached one. A file that is missing,
// is not JSON, or lacks that shape (no layer array first, no numeric root "width") reads as an empty scenery
// (no layers, width 0) and leaves one log line; layers or components of the wrong kind read as empty ones.
// The files come with downloaded packages: nothing in them is trusted. One file cached at a time.
// Engine thread only.

#include <memory>
#include <string>

namespace engine {
class JsonNode;
struct SingletonAccess;
} // namespace engine

class SceneryDB {
public:
    static SceneryDB* getInstance();
    ~SceneryDB();

    // ---- cache ----------------------------------------------------------------------------------
    // Forgets the cached id, so the next query reads its file again.
    void clearJson();
    // Loads and caches `id`'s file unless it is the cached one (a file that cannot be read is cached empty).
    void initSceneryJson(int id);
    // The parsed file of `id` (owned by the caller), or null (logged) when it is missing or not JSON.
    std::unique_ptr<engine::JsonNode> getSceneryJsonById(int id);

    // ---- queries --------------------------------------------------------------------------------
    // The root "width" as an integer.
    int getSceneryWidth(int id);
    // The number of layers.
    int getLayerSize(int id);
    // The text form of member `field` of layer `layer` (0 based); empty when there is none.
    std::string getLayerValueByField(int id, int layer, const std::string& field);
    // The number of components of layer `layer`.
    int getComponentSize(int id, int layer);
    // The text form of member `field` of component `component` of layer `layer`; empty when there is none.
    std::string getComponentValueByField(int id, int layer, int component, const std::string& field);
    // Component `component` of layer `layer`, or null when there is none (or it is no object); good until a query
    // of another id.
    const engine::JsonNode* getComponent(int id, int layer, int component);
    // The text form of member `field` of `object` (a component); empty when there is none or `object` is null.
    static std::string fieldOf(const engine::JsonNode* object, const std::string& field);

    // The text form of a value (see above); empty for null.
    static std::string textOf(const engine::JsonNode* value);

private:
    friend struct engine::SingletonAccess;
    SceneryDB() = default;

    // The layer objects' array, or null.
    const engine::JsonNode* layers() const;
    const engine::JsonNode* layer(int index) const;
    const engine::JsonNode* components(int layerIndex) const;

    std::unique_ptr<engine::JsonNode> document;
    int cachedId = 0;
};
