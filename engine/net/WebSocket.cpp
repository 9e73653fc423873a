#include "engine/net/WebSocket.h"

#include <atomic>
#include <cctype>

#include "engine/net/BeastWebSocket.h"
#include "engine/net/FakeWebSocket.h"

namespace engine {
namespace {

// Both settings are atomic, so one thread may change them while another reads.
std::atomic<WebSocket::Backend> gBackend{WebSocket::Backend::Real};
std::atomic<double> gConnectTimeout{15.0};

bool validHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

} // namespace

void WebSocket::setBackend(Backend backend) {
    gBackend = backend;
}
WebSocket::Backend WebSocket::getBackend() {
    return gBackend;
}

std::unique_ptr<WebSocket> WebSocket::create() {
    if (gBackend == Backend::Fake)
        return FakeWebSocketHub::make();
    return makeBeastWebSocket();
}

void WebSocket::setConnectTimeout(double seconds) {
    gConnectTimeout = seconds;
}
double WebSocket::getConnectTimeout() {
    return gConnectTimeout;
}

bool parseWebSocketUrl(const std::string& url, WebSocketUrl& out) {
    static const std::string scheme = "ws://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return false;
    size_t pos = scheme.size();
    size_t end = url.find_first_of("/?#", pos);
    if (end == std::string::npos)
        end = url.size();
    std::string authority = url.substr(pos, end - pos);
    if (authority.find('@') != std::string::npos)
        return false;

    std::string host, port;
    // The last colon splits off the port. In "a:b:80" the host becomes "a:b", which the character
    // check below refuses.
    size_t colon = authority.rfind(':');
    if (colon == std::string::npos) {
        host = authority;
        port = "80";
    } else {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // The length cap comes before `std::stol`, so the number is at most 99999 and the
        // conversion cannot overflow.
        if (port.empty() || port.size() > 5)
            return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        long n = std::stol(port);
        if (n < 1 || n > 65535)
            return false;
    }
    if (host.empty())
        return false;
    for (char c : host)
        if (!validHostChar(c))
            return false;

    std::string target = url.substr(end);
    size_t hash = target.find('#');
    if (hash != std::string::npos)
        target.erase(hash);
    if (target.empty() || target[0] != '/')
        target.insert(0, "/");
    // A space or line break here would break up the HTTP request line that carries the target.
    for (char c : target)
        if (static_cast<unsigned char>(c) <= ' ')
            return false;

    out.host = host;
    out.port = port;
    out.target = target;
    return true;
}

} // namespace engine
