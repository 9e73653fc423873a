#pragma once
// An empty factory class kept with the alert and warning pops; nothing creates it yet.

class UIFactory {
public:
    UIFactory();
    ~UIFactory();
};
