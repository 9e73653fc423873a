/*
 * Turns the JSON text of an armature file into sheet names and armature records. parse checks the
 * root and walks the armature list, readArmature fills one record at a time, and the small readers
 * at the top replace absent values with defaults. Nameless or repeated entries reject the whole
 * file, while a bad parent link is only logged and repaired. The lookups by name serve callers and
 * also the duplicate and parent checks during reading.
 */
#include "engine/armature/ArmatureData.h"

#include <algorithm>
#include <set>

#include "engine/base/Log.h"
#include "engine/data/JsonNode.h"

namespace engine {
namespace {

constexpr const char* kTag = "armature";

// A value of the wrong type counts as absent: a width given as a string yields the fallback,
// without a log line.
float number(const JsonNode* object, const char* key, float fallback) {
    const JsonNode* n = object->member(key);
    return n && n->isNumber() ? static_cast<float>(n->floatValue()) : fallback;
}

int integer(const JsonNode* object, const char* key, int fallback) {
    const JsonNode* n = object->member(key);
    return n && n->isNumber() ? n->intValue() : fallback;
}

// Returns its own copy, since the JSON tree is freed when parse returns. An absent member reads as
// empty, which is how missing names are detected.
std::string text(const JsonNode* object, const char* key) {
    const JsonNode* n = object->member(key);
    return n ? std::string(n->text()) : std::string();
}

bool flag(const JsonNode* object, const char* key) {
    const JsonNode* n = object->member(key);
    return n && n->boolValue();
}

// Reads one armature; false (logged) when it cannot be used.
bool readArmature(const JsonNode* node, const std::string& source, ArmatureData& out) {
    // On failure the record may be left partly filled; parse drops it.
    if (!node->isObject()) {
        ENGINE_LOGE(kTag, "armature file %s: an armature entry is not an object", source.c_str());
        return false;
    }
    out.name = text(node, "name");
    if (out.name.empty()) {
        ENGINE_LOGE(kTag, "armature file %s: an armature has no name", source.c_str());
        return false;
    }
    if (const JsonNode* box = node->member("box"); box && box->isObject())
        out.box = Size(number(box, "width", 0), number(box, "height", 0));

    std::set<std::string> boneNames;
    // Bones are optional: a missing or non-array member gives an armature without any.
    if (const JsonNode* bones = node->member("bones"); bones && bones->isArray()) {
        for (const JsonNode* b = bones->firstChild(); b; b = b->nextSibling()) {
            BoneData bone;
            bone.name = b->isObject() ? text(b, "name") : std::string();
            // An entry that is not an object was given an empty name above, so this one test
            // rejects it along with nameless and repeated bones.
            if (bone.name.empty() || !boneNames.insert(bone.name).second) {
                ENGINE_LOGE(kTag, "armature file %s: armature %s has a nameless or repeated bone \"%s\"",
                            source.c_str(), out.name.c_str(), bone.name.c_str());
                return false;
            }
            bone.parent = text(b, "parent");
            // The lookup sees only bones already stored, so a parent listed later counts as
            // unknown. This guarantees parents before children, which Armature::init needs when it
            // adds up positions, and rules out cycles.
            if (!bone.parent.empty() && (bone.parent == bone.name || !out.getBone(bone.parent))) {
                ENGINE_LOGW(kTag, "armature file %s: bone %s names parent %s that is not an earlier bone; made a root",
                            source.c_str(), bone.name.c_str(), bone.parent.c_str());
                // As a root, the bone has its position taken from the armature's origin instead of
                // from a parent.
                bone.parent.clear();
            }
            bone.position = Vec2(number(b, "x", 0), number(b, "y", 0));
            bone.z = integer(b, "z", 0);
            bone.frame = text(b, "frame");
            out.bones.push_back(std::move(bone));
        }
    }

    if (const JsonNode* movements = node->member("movements"); movements && movements->isArray()) {
        for (const JsonNode* m = movements->firstChild(); m; m = m->nextSibling()) {
            MovementData movement;
            movement.name = m->isObject() ? text(m, "name") : std::string();
            // The lookup covers the movements read so far, so the second of two equal names is the
            // one that fails.
            if (movement.name.empty() || out.animation.getMovement(movement.name)) {
                ENGINE_LOGE(kTag, "armature file %s: armature %s has a nameless or repeated movement \"%s\"",
                            source.c_str(), out.name.c_str(), movement.name.c_str());
                return false;
            }
            // At least one frame, so 0 or -5 becomes 1. The player subtracts the duration per
            // loop, and a looping movement of length zero would never leave that loop.
            movement.duration = std::max(1, integer(m, "duration", 1));
            movement.loop = flag(m, "loop");
            movement.durationTo = integer(m, "durationTo", 0);
            out.animation.movements.push_back(std::move(movement));
        }
    }
    return true;
}

} // namespace

// The result points into the vector, so it is good only while the list is neither changed nor
// destroyed. Names are matched exactly, and null means no match.
const MovementData* AnimationData::getMovement(const std::string& name) const {
    for (const MovementData& m : movements)
        if (m.name == name)
            return &m;
    return nullptr;
}

std::vector<std::string> AnimationData::getMovementNames() const {
    std::vector<std::string> names;
    names.reserve(movements.size());
    for (const MovementData& m : movements)
        names.push_back(m.name);
    return names;
}

const BoneData* ArmatureData::getBone(const std::string& name) const {
    for (const BoneData& b : bones)
        if (b.name == name)
            return &b;
    return nullptr;
}

// All or nothing: one unusable armature makes the result null, even if those before it were read
// without trouble.
std::unique_ptr<ArmatureFileData> ArmatureFileData::parse(std::string_view textIn, const std::string& source) {
    std::unique_ptr<JsonNode> root = JsonNode::parse(textIn);
    if (!root || !root->isObject()) {
        ENGINE_LOGE(kTag, "armature file %s is not a JSON object", source.c_str());
        return nullptr;
    }
    auto file = std::make_unique<ArmatureFileData>();
    if (const JsonNode* sheets = root->member("sheets"); sheets && sheets->isArray()) {
        // Entries that are empty or not strings are skipped silently, and the sheets member may be
        // absent altogether.
        for (const JsonNode* s = sheets->firstChild(); s; s = s->nextSibling())
            if (s->isString() && !s->text().empty())
                file->sheets.emplace_back(s->text());
    }
    const JsonNode* armatures = root->member("armatures");
    // Unlike sheets, this list is required, and an empty array fails too.
    if (!armatures || !armatures->isArray() || armatures->childCount() == 0) {
        ENGINE_LOGE(kTag, "armature file %s lists no armature", source.c_str());
        return nullptr;
    }
    std::set<std::string> names;
    for (const JsonNode* a = armatures->firstChild(); a; a = a->nextSibling()) {
        auto data = std::make_shared<ArmatureData>();
        if (!readArmature(a, source, *data))
            return nullptr;
        // Catches repeats within this file only; names from other files are not known here.
        if (!names.insert(data->name).second) {
            ENGINE_LOGE(kTag, "armature file %s names armature %s twice", source.c_str(), data->name.c_str());
            return nullptr;
        }
        file->armatures.push_back(std::move(data));
    }
    return file;
}

} // namespace engine
