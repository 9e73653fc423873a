#pragma once
// One progress entry of the game-state holder's progress queue: what the progress strip shows.

#include <string>

// What an entry stands for: an achievement id below 20; 20 medal gained, 21 main task, 22 branch task,
// 23 trigger task, 24 job menu, 25 date menu.
using ProType = int;
// How the strip shows it: 0 a progress bar, 1 a text, 2 a medal card.
using ShowType = int;

struct ProData {
    std::string title;
    std::string content;
    // Percent of the bar, 100 for a finished item.
    int progress = 0;
    ProType proType = 0;
    ShowType showType = 0;
    // The task or menu item the entry is about.
    int taskId = 0;
    // The medal of a medal card.
    int medalId = 0;
};
