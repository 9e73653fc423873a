#pragma once
// The task progress strip: the toast that shows one progress record (`ProData`) of the game-state holder's
// queue. It slides in from the right edge near the bottom, shows the record, and slides out again; then it
// sets its tag (1: the player tapped it, 0: it closed by itself) and calls its owner's end callback, which acts
// on the record and removes the strip (the strip never removes itself).
//
//     TaskProgressBar* strip = TaskProgressBar::create();
//     strip->setM_proData(record);  strip->setHomeScene(home);  strip->setM_func(endCallback);
//     strip->initData();            home->addChild(strip, 6);
//
// Kinds: an auto strip (a bar below 100 or above it, a two-line info record) leaves 1.5 s after arriving; a tap
// strip (a bar at exactly 100, or a medal) waits for one accepted tap, with the exclamation mark playing on its
// icon, and registers itself with the guide as the finished task.
//
// Index: set-up (create, setM_*, setHomeScene, initData) · steps (initDataPro, initDataInfo, getNewProData,
//        initView, initViewPro, barSptTouchListener, getMedalImg, moveLeftEnd, getCurrentRect, moveEndAction,
//        moveRigthEnd, getMedalAction) · readers
//
// Ownership: the strip shares ownership of its record with the queue (the owner may pop it while the strip
// shows) and keeps copies of its texts; the home scene is a weak handle. All timing is node actions on the
// container and the icon. Engine thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/app/ProData.h"
#include "src/util/WeakHandle.h"

namespace engine {
class Armature;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
} // namespace engine

class HomeScene;
class TalkDB;

class TaskProgressBar : public engine::Layer {
public:
    using EndFunc = std::function<void(engine::Ref*)>;
    static constexpr const char* kMarkArmatureFile = "animation/gantanhao.ExportJson";
    static constexpr int kCaptionText = 138;
    static constexpr int kMedalCaptionText = 139;

    static TaskProgressBar* create();
    bool init() override;
    ~TaskProgressBar() override;

    virtual int getTaskNum() const { return taskNum; }
    virtual void setTaskNum(int num) { taskNum = num; }
    virtual TalkDB* getM_TalkDB() const { return m_TalkDB; }
    virtual void setM_TalkDB(TalkDB* talk) { m_TalkDB = talk; }
    virtual const EndFunc& getM_func() const { return m_func; }
    virtual void setM_func(EndFunc func) { m_func = std::move(func); }
    virtual std::shared_ptr<ProData> getM_proData() const { return m_proData; }
    virtual void setM_proData(std::shared_ptr<ProData> pro) { m_proData = std::move(pro); }
    virtual int getCurProType() const { return curProType; }
    virtual void setCurProType(int type) { curProType = type; }
    void setHomeScene(HomeScene* scene);

    // Builds and starts the strip from its record; nothing without one.
    void initData();

    // ---- steps ----------------------------------------------------------------------------------
    void initDataPro(const std::string& text, float percent);
    void initDataInfo(const std::string& first, const std::string& second);
    // A medal record found in the medal table takes the medal's name and value 100.
    std::shared_ptr<ProData> getNewProData(std::shared_ptr<ProData> pro);
    void initView();
    void initViewPro(engine::Node* container);
    void barSptTouchListener();
    // "medal_<id>.png" for a medal of the table, else the empty text.
    static std::string getMedalImg(int medalId);
    void moveLeftEnd();
    // Where a tap is taken, relative to the bar background's anchor.
    engine::Rect getCurrentRect() const;
    void moveEndAction(float delay);
    void moveRigthEnd();
    void getMedalAction(const std::shared_ptr<ProData>& pro);

    // ---- readers --------------------------------------------------------------------------------
    // True for a strip that leaves by itself.
    bool getAutoClose() const { return autoClose; }
    int getShowType() const { return showType; }
    engine::Node* getContainer() const { return container; }
    engine::Scale9Sprite* getBarBg() const { return barBg; }
    engine::Sprite* getIcon() const { return icon; }
    engine::Armature* getMark() const { return mark; }
    engine::ProgressTimer* getFill() const { return fill; }
    const std::string& getIconName() const { return iconName; }
    const std::string& getFirstText() const { return firstText; }
    const std::string& getSecondText() const { return secondText; }

protected:
    TaskProgressBar() = default;

private:
    void offerGuide(int step);
    std::string chooseIcon() const;

    bool autoClose = true;
    int taskNum = 0;
    TalkDB* m_TalkDB = nullptr; // not owned; nothing sets it
    EndFunc m_func;
    std::shared_ptr<ProData> m_proData;
    int showType = 0;
    engine::Node* container = nullptr;     // a child
    engine::Scale9Sprite* barBg = nullptr; // in the container
    engine::Armature* mark = nullptr;      // on the disc
    engine::Size barSize, barNaturalSize, proBtnSize;
    engine::Sprite* icon = nullptr; // on the disc
    engine::ProgressTimer* fill = nullptr;
    std::string iconName;
    float percent = 0;
    int touchNum = 0;
    std::string firstText, secondText;
    WeakHandle<HomeScene> homeScene;
    int curProType = 20;
    bool markFileAdded = false;
};
