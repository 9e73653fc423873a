#pragma once
// The one entry point for sound effects: every screen plays an effect by its name; the settings switch
// effects (and the music channel) off and on. Effects are registered and preloaded once, at first use, and
// start off when the settings' effects-off key ("usekey5") says so. Engine thread only.

#include <memory>
#include <string>

#include "src/ui/SoundControl.h"

namespace engine {
struct SingletonAccess;
}

enum EffectSoundName {
    Effect_CallPhone = 0,
    Effect_ButtonClick = 1,
    Effect_Dianmao = 2,
    Effect_CollectStar = 3,
    Effect_Plane = 4,
    Effect_Happy = 5,
    Effect_Dog = 6,
    Effect_BuyClothes = 7,
    Effect_Haio = 8,
    Effect_SpendKValue = 9,
    Effect_Cat = 10,
    Effect_CarHorn = 11,
    Effect_LevelUp = 12,
    Effect_None = 13,
    Effect_TaskComplete = 14,
    Effect_Hydrant = 15,
    Effect_PointDone = 16,
    Effect_Photograph = 17,
};

class SoundCtrl {
public:
    static SoundCtrl* getInstance();
    ~SoundCtrl();

    void init();
    void initMusic();
    void initEffect();
    void pushEffect(EffectSoundName name, const std::string& path);
    void playEffect(EffectSoundName name, bool loop = false);
    void setMusic(bool on);
    void setEffect(bool on);

    SoundControl* getSoundControl() const { return soundControl.get(); }

private:
    friend struct engine::SingletonAccess;
    SoundCtrl();

    std::unique_ptr<SoundControl> soundControl;
};
