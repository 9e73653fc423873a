#pragma once
// The storage credentials and target of one photo upload or delete, as the server's PhotoSign reply gives them.
// A value copied into every request. `password` is a secret: it only enters the request signature and is never
// logged or stored.

#include <string>
#include <utility>

namespace protodata {
class PhotoSignResponse;
}

struct PhotoSign {
    std::string username;    // operator name in the Authorization header
    std::string password;    // last component of the signed text
    std::string bucket;      // storage space: first segment of the request path
    std::string data;        // the Date header and third component of the signed text
    std::string url;         // base of the request URL; the request path is appended unchanged
    std::string downloadUri; // base of the public URL of stored photos
    int photoIndex = 0;      // slot number of the photo being uploaded

    PhotoSign() = default;
    // The fields in the reply's order.
    PhotoSign(std::string username_, std::string password_, std::string bucket_, std::string data_, std::string url_,
              std::string downloadUri_, int photoIndex_)
        : username(std::move(username_)), password(std::move(password_)), bucket(std::move(bucket_)),
          data(std::move(data_)), url(std::move(url_)), downloadUri(std::move(downloadUri_)), photoIndex(photoIndex_) {}

    // The credentials of the server's PhotoSign reply, field by field.
    static PhotoSign fromReply(const protodata::PhotoSignResponse& reply);
};
