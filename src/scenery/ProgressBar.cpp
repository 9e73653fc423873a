#include "src/scenery/ProgressBar.h"

ProgressBar* ProgressBar::createProgressBar(_ProgressType kind, Callback callback) {
    ProgressBar* bar = engine::createWithInit(new ProgressBar);
    if (!bar)
        return nullptr;
    bar->kind = kind;
    bar->callback = std::move(callback);
    return bar;
}

void ProgressBar::setData(int starTotal, int starCount) {
    total = starTotal;
    stars = starCount;
}

void ProgressBar::addStar(int n) {
    stars += n;
    if (done || total <= 0 || stars < total)
        return;
    done = true;
    // The callback may remove the bar.
    const engine::RefPtr<ProgressBar> self(this);
    if (callback)
        callback(this);
}
