/*
 * Gives the game named sound effects on top of a SoundControl that it owns. Construction files and
 * preloads the whole effect table and then applies the stored effects switch; after that the
 * methods pass their calls straight on.
 */
#include "src/ui/SoundCtrl.h"

#include "engine/base/ResetRegistry.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"

SoundCtrl* SoundCtrl::getInstance() {
    return engine::processSingleton<SoundCtrl>();
}

// The SoundControl must exist before init runs, because init registers the effects through it.
SoundCtrl::SoundCtrl() : soundControl(std::make_unique<SoundControl>()) {
    init();
}

SoundCtrl::~SoundCtrl() = default;

// Only the effects switch is read from the store here; the music switch keeps its default of on.
void SoundCtrl::init() {
    initMusic();
    initEffect();
    // Effects switched off in the settings stay off across runs ("usekey5" true: effects off).
    if (engine::KeyValueStore::getInstance()->getBool(GameManager::useKey(5), false))
        soundControl->setEffect(false);
}

void SoundCtrl::initMusic() {}

void SoundCtrl::initEffect() {
    // Registration order as shipped: 3 appears twice; the first entry stays. Nothing is filed under 13.
    static const struct {
        EffectSoundName name;
        const char* file;
    } kEffects[] = {
        {Effect_CallPhone, "effect_music/dianhua.mp3"},
        {Effect_ButtonClick, "effect_music/dianji.mp3"},
        {Effect_Dianmao, "effect_music/dianmao.mp3"},
        {Effect_CollectStar, "effect_music/diaoluoxinxing.mp3"},
        {Effect_Plane, "effect_music/feijisheng.mp3"},
        {Effect_Happy, "effect_music/gaoxing.mp3"},
        {Effect_Dog, "effect_music/gou.mp3"},
        {Effect_BuyClothes, "effect_music/goumaiyifu.mp3"},
        {Effect_Haio, "effect_music/haio.mp3"},
        {Effect_SpendKValue, "effect_music/huafei_kv.mp3"},
        {Effect_Cat, "effect_music/maojiao.mp3"},
        {Effect_CarHorn, "effect_music/qichelaba.mp3"},
        {Effect_LevelUp, "effect_music/shengji01.mp3"},
        {Effect_TaskComplete, "effect_music/wanchengrenwu.mp3"},
        {Effect_Hydrant, "effect_music/xiaofangshuan.mp3"},
        {Effect_CollectStar, "effect_music/diaoluoxinxing.mp3"},
        {Effect_PointDone, "effect_music/zhizhenwancheng.mp3"},
        {Effect_Photograph, "effect_music/Photograph.mp3"},
    };
    // The prefix and file name are joined without a separator, so the resource path has to end in
    // a slash: "res/" gives "res/effect_music/gou.mp3". Each entry is preloaded as it is filed,
    // which puts that cost on the creation of this object.
    const std::string prefix = GameManager::getInstance()->getresPath();
    for (const auto& effect : kEffects)
        pushEffect(effect.name, prefix + effect.file);
}

// The enum value itself is the number in the table, so two names of equal value would share one
// sound, the first one filed.
void SoundCtrl::pushEffect(EffectSoundName name, const std::string& path) {
    soundControl->pushEffect(name, path);
}

void SoundCtrl::playEffect(EffectSoundName name, bool loop) {
    soundControl->playEffect(name, loop);
}

// Changes the switch in memory only and writes nothing to the key-value store.
void SoundCtrl::setMusic(bool on) {
    soundControl->setMusic(on);
}

// Lasts for this run only. To keep the choice, the caller must also store "usekey5", where true
// means off, since init reads it on the next start.
void SoundCtrl::setEffect(bool on) {
    soundControl->setEffect(on);
}
