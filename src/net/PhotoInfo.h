#pragma once
// One stored photo. In the photo lists of the profile replies and in the ChangePhoto request it is written as
// `name` + "$" + `url`.

#include <string>
#include <utility>

struct PhotoInfo {
    std::string name; // the user id, "_" and the slot number, such as "1001_2"
    std::string url;  // public URL of the stored image

    PhotoInfo() = default;
    PhotoInfo(std::string name_, std::string url_) : name(std::move(name_)), url(std::move(url_)) {}
};
