#pragma once
// A confirmation box: OK calls a member function of a target object on the next scheduler tick (with a null
// node), cancel only closes. The wardrobe confirms purchases with it.

#include <string>

#include "engine/core/Size.h"
#include "src/ui/BasePop.h"
#include "src/ui/PopFrame.h"

class WarnPopup : public BasePop {
public:
    using ConfirmSelector = void (engine::Ref::*)(engine::Node*);

    static WarnPopup* create();
    ~WarnPopup() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // One button: OK only (cancel made but hidden); else cancel and OK.
    void initView(const engine::Size& frameSize, bool oneButton);
    void setShowInfor(const char* title, const char* content);
    // The target is not owned; the confirm runs only while it is alive.
    void setCallbackFunc(engine::Ref* target, ConfirmSelector selector);
    void warnPopBtnCall(engine::Ref* sender);
    void warnCofirm(float dt);

    engine::Label* getTitleLabel() const { return frame.titleLabel; }
    engine::Label* getContentLabel() const { return frame.contentLabel; }

protected:
    WarnPopup() = default;

private:
    PopFrame frame;
    engine::Ref* confirmTarget = nullptr;
    ConfirmSelector confirmSelector = nullptr;
};
