#pragma once
// The dressed character figure: a node holding one armature of the man's or the lady's skeleton, its bones
// dressed with clothing skins from the clothes catalogue. Base of every person figure.
//
//   Creation   create, copyModel, (subclasses) constructor + initWithData
//   Dressing   initWithData, initClothingByData, setSkeletonModelByData, setSkeletonModelByCId,
//              setRandomOwnByPartId, setRandomClothingByTable, getRandomCIdByVector,
//              cleanSkeletonByPartId, cleanAllSkeletonModel, cleanSkeletonByName, setSkeletonModel,
//              setDefalutClothes, removeImgFileByPartId
//   Reading    getDecorationStr, getCurClotingIdByPartId, getCurClothesData, getClotingDataById, getGender
//   Idle       runRandomAction, randomLoadAction, resetPantBoneOrder, triggerHappy, triggerAngry
//   Pants      setPantBoneZorder, movePantSkins
//   Accessors  getMouthPoint/setMouthPoint, getisSit/setisSit, setModelScale
//   Armatures  isArmatureName, loadNamedArmature (ready-made figures, for the person figures)
//
// Dressing rules: part 15 is the suit and takes off parts 5 and 6; a part-5 or part-6 item put on over a
// suit takes the suit off and dresses the other part with a random owned or free item. A skin frame that
// is missing leaves the bone as it was and puts the gender's default underwear on. Every put-on adds one
// sheet reference (ClothesDataFileManager); taking a part off releases one; emptying all bones and the
// destructor release none (the references go at the next location change). A clothing whose sheet is still
// preloading shows its skins when the sheet arrives.
//
// Outfits are clothes-id strings: written as each worn id followed by "," in body-part order.
// Broken content (missing bones, bone and skin lists of different lengths) goes through the non-fatal
// assertion and the figure carries on. Engine thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/figure/SkeletonDataPro.h"

namespace engine {
class Armature;
class Bone;
class Skin;
} // namespace engine

class UserSkeletonModel : public engine::Node {
public:
    // The player record's gender value; chooses the armature, the catalogue tables and the sheet folder.
    enum Gender { Man = 0, Lady = 1 };

    static constexpr int kSuitPart = 15;
    static constexpr int kTopPart = 5;    // covered by the suit
    static constexpr int kBottomPart = 6; // covered by the suit

    // ---- creation ---------------------------------------------------------------------------------
    // A figure of `gender` dressed in `clothes`, autoreleased; null when the node cannot be made.
    static UserSkeletonModel* create(Gender gender, const std::string& clothes);
    // The sheet of the underwear every figure shows where it wears nothing, loaded by the first figure made
    // unless it is loaded already.
    static std::string defaultSheet();
    // A new figure of the same gender wearing the same ids.
    static UserSkeletonModel* copyModel(UserSkeletonModel* model);
    ~UserSkeletonModel() override;

    // ---- dressing ---------------------------------------------------------------------------------
    // Loads the gender's armature (replacing the one there), empties every bone, dresses `clothes` and
    // starts the idle loop. False (logged) when the armature cannot be made; the figure stays empty then.
    bool initWithData(Gender gender, const std::string& clothes);
    // Empties every bone and puts on each clothing of the string, in order. A sheet not decoded yet loads off
    // the engine thread; its skins go on when it arrives.
    void initClothingByData(const std::string& clothes);
    // Puts one clothing on (the suit rules apply). The empty record is logged and ignored.
    void setSkeletonModelByData(SkeletonDataPro::Clothing clothing);
    // Puts on the clothing of that id from the gender's clothing (non-player clothing not included).
    void setSkeletonModelByCId(int clothingId, int gender);
    // Puts on a random item of that part that the player owns or that is free; nothing when there is none.
    void setRandomOwnByPartId(int partId);
    // Dresses a random outfit from `table`: one item per part, the suit about half of the time; sheets not
    // decoded yet load off the engine thread, as for `initClothingByData`.
    void setRandomClothingByTable(const SkeletonDataPro::ClothingMap& table);
    // One entry picked at random, each equally likely; -1 for an empty list.
    int getRandomCIdByVector(const std::vector<int>& ids);
    // Takes off what the part wears: releases its sheet reference, marks the part -1, empties its bones.
    void cleanSkeletonByPartId(int partId);
    // Forgets what every part wears (no reference released) and empties every bone of the gender's table.
    void cleanAllSkeletonModel();
    // Empties one bone (it shows "tm.png").
    void cleanSkeletonByName(const std::string& boneName);
    // Shows frame `imageName` on the bone as display 0; an empty name empties it. A missing bone goes
    // through the non-fatal assertion; a missing frame marks the image missing and keeps the display.
    void setSkeletonModel(const std::string& boneName, const std::string& imageName);
    // Puts the gender's default underwear on when a skin of the last clothing was missing.
    void setDefalutClothes();
    // Releases one sheet reference of the clothing the part wears.
    void removeImgFileByPartId(int partId);

    // ---- reading ----------------------------------------------------------------------------------
    // The worn ids in ascending part order, each followed by ","; "" when nothing is worn.
    std::string getDecorationStr() const;
    // The id the part wears; -1 when it has none (or was taken off).
    int getCurClotingIdByPartId(int partId) const;
    // Body part id -> clothing id (-1 for a part taken off).
    std::map<int, int> getCurClothesData() const { return _wornClothes; }
    SkeletonDataPro::Clothing getClotingDataById(int clothingId) const;
    Gender getGender() const { return _gender; }
    // The armature node (a child of the figure), or null.
    engine::Armature* getArmature() const { return _armature; }
    // A skin frame of the clothing dressed last was not among the sprite frames.
    bool isImageMissing() const { return _imageMissing; }

    // ---- idle and reactions -----------------------------------------------------------------------
    // (Re)starts the idle loop: stops every action on the figure, reseeds the random generator with the
    // wall clock's whole seconds, then plays an idle animation every 5.0 to 5.9 s.
    void runRandomAction();
    // Plays one random "roading" animation once, now.
    void randomLoadAction();
    // Puts the kept z-order back on the bone "pants_b1_t".
    void resetPantBoneOrder();
    void triggerHappy() {}
    // Shows the angry face for about 3.6 s.
    void triggerAngry();
    // Kept for the person figures, which call it; has no effect.
    void setModelScale(float scale) { (void)scale; }

    virtual engine::Vec2 getMouthPoint() const { return _mouthPoint; }
    virtual void setMouthPoint(const engine::Vec2& point) { _mouthPoint = point; }
    virtual bool getisSit() const { return _isSit; }
    virtual void setisSit(bool sit) { _isSit = sit; }

    // ---- pants ------------------------------------------------------------------------------------
    // Puts "pants_b1_t" just above (true) or below (false) "clothes_b2" and keeps that z-order.
    void setPantBoneZorder(bool above);
    // Moves every pants skin of the last dressing by (dx, dy) within its bone.
    void movePantSkins(float dx, float dy);

    // ---- ready-made armatures ------------------------------------------------------------------
    // Whether an outfit text may name a ready-made armature: letters, digits and "_" only, at least one (the
    // name becomes a file path).
    static bool isArmatureName(const std::string& name);

protected:
    // An undressed figure without an armature; loads the default clothes sheet. Subclasses call
    // initWithData (or make their own armature) afterwards.
    UserSkeletonModel();

    // Replaces the figure's armature by the ready-made armature `name` ("bones/" + name + "0.png",
    // "0.plist" and ".ExportJson" under the resource path), added as a child; null (logged, no armature
    // left) when the name is no armature name or the armature cannot be made.
    engine::Armature* loadNamedArmature(const std::string& name);

    // Shows the clothing's skins on its bones, then the default underwear for any skin missing.
    void dressSkins(const SkeletonDataPro::Clothing& clothing);

    Gender _gender = Man;
    bool _imageMissing = false;
    std::map<int, int> _wornClothes; // body part -> clothing id; -1 for a part taken off
    engine::Vec2 _mouthPoint{-30, 380};
    bool _isSit = false;
    engine::Armature* _armature = nullptr; // a child of the figure; not owned here
    std::vector<engine::RefPtr<engine::Skin>> _pantsSkins;
    std::vector<engine::RefPtr<engine::Bone>> _pantsBones;
    int _pantsZOrder = 0; // 0: none
    // Held by the figure alone: a sheet's late arrival dresses the figure only while it lives.
    bool _dressingWhole = false; // a whole outfit goes on: sheets not decoded yet load off the engine thread
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
