#pragma once
// One pop-up request of the game-state holder's pop-up queue.

// What a request opens: 0 to 4 the kinds of phone call the task code places; 5 the feed pop-up.
using InfoPopType = int;
constexpr InfoPopType InfoPopType_Feed = 5;

struct PopData {
    // What the request is about (a person, talk or task id, by kind).
    int id = 0;
    // A second parameter of the request.
    int value = 0;
    InfoPopType type = 0;
    // 1 or more.
    int priority = 4;
};
