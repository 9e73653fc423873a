#pragma once
// The sprite sheet of the server choice and role creation (frames, buttons, the name frame). Loading it again
// changes nothing; without the file the screens show without their pictures (logged).

struct LoginSheet {
    static constexpr const char* kPlist = "ui/login_ui.plist";
    static void load();
};
