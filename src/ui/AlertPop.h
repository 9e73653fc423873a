#pragma once
// The message box of the whole system: a title, a content text and one, two or three buttons. A tapped
// button is reported as the pop event equal to its tag (0 cancel, 1 OK, 2 wait) and then, unless auto-hide
// is off, the alert closes. Usually opened through GameScene::showAlert, or `showOn` for a layer of a scene.

#include <string>

#include "engine/core/Size.h"
#include "src/ui/BasePop.h"
#include "src/ui/PopFrame.h"

class AlertPop : public BasePop {
public:
    static AlertPop* create();
    // The common alert (601 x 376, `buttonLayout` as in `initView`) with its texts, callback and auto-hide,
    // shown on `parent` with the scale entrance; null when it could not be made.
    static AlertPop* showOn(engine::Node* parent, const std::string& title, const std::string& content,
                            PopCallback callback, int buttonLayout, bool autoHide);
    ~AlertPop() override;
    bool init() override;

    // Layout 1: OK only (cancel made but hidden); 2: cancel and OK; any other: cancel, wait and OK.
    void initView(const engine::Size& frameSize, int buttonLayout);
    void setShowInfo(const std::string& title, const std::string& content);
    void setIsAutoHide(bool autoHide) { isAutoHide = autoHide; }
    void btnClickHandle(engine::Ref* sender);

    engine::Label* getTitleLabel() const { return frame.titleLabel; }
    engine::Label* getContentLabel() const { return frame.contentLabel; }

protected:
    AlertPop() = default;

private:
    PopFrame frame;
    bool isAutoHide = true;
};
