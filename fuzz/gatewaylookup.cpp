// The gateway lookup's answer as the start-up scene reads it (`LoginScene::parseGatewayIps`): entries at ";",
// each cut at its first ",", kept only as IP literals and host names. The input is the whole answer body.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "src/login/LoginScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    const std::string body(fuzz::text(data, size));
    for (const std::string& address : LoginScene::parseGatewayIps(body)) {
        const bool bracketed = address.size() > 2 && address.front() == '[' && address.back() == ']';
        const std::string bare = bracketed ? address.substr(1, address.size() - 2) : address;
        fuzz::check(LoginScene::isGatewayAddress(bare), "every kept entry is an address");
        fuzz::check(bare.find_first_of(";,/ \t\r\n@?#") == std::string::npos,
                    "an address carries nothing that changes the URL it goes into");
        fuzz::check(bracketed == (bare.find(':') != std::string::npos), "only an IPv6 literal holds ':', in brackets");
    }
    return 0;
}
