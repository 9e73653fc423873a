#pragma once
// Internal: the real WebSocket client on Boost.Beast (one process-wide I/O thread).

#include <cstddef>
#include <memory>

#include "engine/net/WebSocket.h"

namespace engine {

std::unique_ptr<WebSocket> makeBeastWebSocket();

// Real sockets whose I/O session has not finished yet (for leak checks in tests).
size_t beastSessionCount();

} // namespace engine
