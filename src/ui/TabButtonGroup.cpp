/*
 * Builds tab buttons and keeps one of them selected. Both initView overloads make their tabs
 * through addTab, which hooks each button to btnClickHandle and appends it to _tabs. A touch and
 * changeToTab meet in select, which updates the buttons and _tabIndex before it runs the callback.
 * Lookup goes by the place in _tabs, while getTabIndex reports the item index given to the button,
 * so the two agree when one initView fills an empty group.
 */
#include "src/ui/TabButtonGroup.h"

#include "engine/base/Log.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kTag = "TabButtonGroup";
constexpr float kInitialSpacing = 200.0f;
} // namespace

TabButtonGroup* TabButtonGroup::create() {
    return engine::createWithInit(new TabButtonGroup);
}

TabButtonGroup* TabButtonGroup::createGroup(int count, const char* normalImg, const char* selectedImg,
                                            TabCallback callback) {
    TabButtonGroup* group = create();
    if (!group)
        return nullptr;
    group->initView(count, normalImg, selectedImg);
    // Building the tabs selects none, so the callback first runs at a touch or a changeToTab.
    group->setCallback(std::move(callback));
    return group;
}

TabButtonGroup::~TabButtonGroup() = default;

void TabButtonGroup::addTab(int index, const std::string& normalImg, const std::string& selectedImg) {
    BaseButton* tab = BaseButton::createButton(ButtonType_Actimg, normalImg, selectedImg, nullptr);
    if (!tab) {
        ENGINE_LOGE(kTag, "tab %d could not be made from %s", index, normalImg.c_str());
        return;
    }
    // The button hands itself over as sender, so one handler serves every tab.
    tab->setCallback([this](engine::Ref* sender) { btnClickHandle(sender); });
    addChild(tab);
    tab->setItemIndex(index);
    tab->setTag(index);
    tab->openCheckProcess();
    _tabs.push_back(tab);
    tab->setPosition(kInitialSpacing * static_cast<float>(index), 0);
}

void TabButtonGroup::initView(int count, const char* normalImg, const char* selectedImg) {
    for (int i = 0; i < count; ++i)
        addTab(i, normalImg ? normalImg : "", selectedImg ? selectedImg : "");
}

void TabButtonGroup::initView(const std::vector<std::string>& texts, const std::vector<std::string>& selectedTexts) {
    (void)selectedTexts;
    static const char* const kFrames[][2] = {{"model_tab_act_01.png", "model_tab_def_11.png"},
                                             {"model_tab_act_02.png", "model_tab_def_12.png"},
                                             {"model_tab_act_03.png", "model_tab_def_13.png"},
                                             {"model_tab_act_04.png", "model_tab_def_14.png"}};
    for (size_t i = 0; i < texts.size(); ++i) {
        // From the fourth text on, tabs share the last pair of frames: i = 5 takes kFrames[3].
        const auto& frames = kFrames[i < 3 ? i : 3];
        addTab(static_cast<int>(i), frames[0], frames[1]);
    }
}

void TabButtonGroup::setTabOffset(bool horizontal, int offset) {
    for (size_t i = 0; i < _tabs.size(); ++i) {
        // With offset 150, tab 2 lands at (300, 0) in a row or at (0, 300) in a column.
        const float step = static_cast<float>(i) * static_cast<float>(offset);
        _tabs[i]->setPosition(horizontal ? step : 0.0f, horizontal ? 0.0f : step);
    }
}

void TabButtonGroup::select(BaseButton* tab) {
    // Clearing every tab first leaves exactly one selected, whichever was selected before.
    // Choosing the current tab again takes the same path and calls the callback again.
    for (BaseButton* other : _tabs)
        other->setSelected(false);
    tab->setSelected(true);
    // Stored before the callback runs, so getTabIndex already gives the new tab inside it.
    _tabIndex = tab->getItemIndex();
    // The owner may rebuild its content (even this group) in the callback: call a copy.
    const TabCallback callback = _callback;
    if (callback)
        callback(this);
}

void TabButtonGroup::btnClickHandle(engine::Ref* sender) {
    auto* tab = dynamic_cast<BaseButton*>(sender);
    if (!tab)
        return;
    ENGINE_LOGI(kTag, "click %d", tab->getItemIndex());
    select(tab);
}

void TabButtonGroup::changeToTab(int index) {
    if (BaseButton* tab = getTabByIndex(index))
        select(tab);
}

BaseButton* TabButtonGroup::getTabByIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _tabs.size())
        return nullptr;
    return _tabs[static_cast<size_t>(index)];
}

void TabButtonGroup::setNodeByIndex(int index, engine::Node* node) {
    if (BaseButton* tab = getTabByIndex(index))
        tab->setNode(node);
}

void TabButtonGroup::setTabTextureByIndex(int index, const char* normalImg, const char* selectedImg) {
    (void)index;
    (void)normalImg;
    (void)selectedImg;
}
