#pragma once
// The web page pop of the settings: a framed panel (80 % of the window) with a close button, and one of the
// publisher's pages (about, help, feedback) in the app's settings web view, placed over the panel less its
// bottom 80 points. The page is the Java part's; the pop only places the view and removes it again.
//
//   Set-up    create, initView (lays out and opens the view; then show with BasePop::show(scene, 0))
//   Page      handleWebView, pageAddress
//   Close     warnPopBtnCall (removes the view, then hides the pop); onExit removes it too
//   Confirm   setCallbackFunc, warnCofirm (kept with the pop; nothing calls them)
//
// The view goes when the close button is tapped, before the exit animation, and at the latest when the pop
// leaves the scene by any way (the settings scene replaced while it is open); it is removed once. Engine thread.

#include <string>

#include "engine/core/Size.h"
#include "src/ui/BasePop.h"

namespace engine {
class Node;
class Ref;
class Scale9Sprite;
} // namespace engine

class BaseButton;

// The page kind of the pop.
enum URLTYPE {
    URLTYPE_About = 100,
    URLTYPE_Help = 101,
    URLTYPE_Feedback = 102,
};

class SettingPop : public BasePop {
public:
    using ConfirmCallback = void (engine::Ref::*)(engine::Node*);

    static constexpr float kPanelShare = 0.8f;   // of the window's width and height
    static constexpr int kViewBottomMargin = 80; // of the panel, left below the web view
    static constexpr int kCloseButtonTag = 1;

    static SettingPop* create();
    ~SettingPop() override;
    void onExit() override;

    // Lays the pop out for the page kind and opens the web view on it.
    void initView(URLTYPE type);
    // Builds the page's address and shows it in the settings web view over the panel.
    void handleWebView(URLTYPE type);
    // The close button: the web view goes, then the pop hides (exit animation, then removal).
    void warnPopBtnCall(engine::Ref* sender);

    void setCallbackFunc(engine::Ref* target, ConfirmCallback callback);
    // Calls the stored callback on the stored target with a null node, when both are set.
    void warnCofirm(float dt);

    // The full address of a page kind on the publisher's web site; a kind other than 100, 101 and 102 gives the
    // about page. The feedback page carries the login id, the player's name (both percent-encoded) and the
    // client version.
    static std::string pageAddress(int type);

    // ---- state, for tests -----------------------------------------------------------------------------------
    engine::Scale9Sprite* getPanel() const { return panel; }
    BaseButton* getCloseButton() const { return closeButton; }
    const engine::Size& getPreferredSize() const { return preferredSize; }
    bool isWebViewShown() const { return webViewShown; }

protected:
    SettingPop() = default;

private:
    void removeWebView();

    engine::Node* contentNode = nullptr; // the pop's content (a child)
    engine::Scale9Sprite* panel = nullptr;
    engine::Size panelSize;
    engine::Size preferredSize;
    engine::Ref* confirmTarget = nullptr; // not owned
    ConfirmCallback confirmCallback = nullptr;
    engine::Size windowSize;
    BaseButton* closeButton = nullptr;
    bool webViewShown = false;
};
