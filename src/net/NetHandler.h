#pragma once
// Base of the command handlers: a handler registers one member operation per command id with the connection.
// A handler unregisters itself when destroyed, so the connection never calls into a dead object.

#include <cstdint>

namespace protodata {
class CommandResponse;
}

class NetHandler {
public:
    // A reply operation: gets the reply envelope, which lives only during the call.
    using Operation = void (NetHandler::*)(const protodata::CommandResponse& response);

    NetHandler() = default;
    NetHandler(const NetHandler&) = delete;
    NetHandler& operator=(const NetHandler&) = delete;
    virtual ~NetHandler();

    // Runs `operation` on this object for a reply the connection dispatches; a handler that does something around
    // every reply overrides it.
    virtual void dispatchReply(Operation operation, const protodata::CommandResponse& response) {
        (this->*operation)(response);
    }

protected:
    // Registers `operation` on this object as the handler of `cmdId` (replacing any earlier one).
    void registerHandler(uint16_t cmdId, Operation operation);

    // The same for an operation of a derived class.
    template <class T> void registerHandler(uint16_t cmdId, void (T::*operation)(const protodata::CommandResponse&)) {
        registerHandler(cmdId, static_cast<Operation>(operation));
    }
};
