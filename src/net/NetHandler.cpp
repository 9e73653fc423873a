/*
 * Registrations go to the connection singleton; the destructor uses getExisting, since the
 * connection may already be gone.
 */
#include "src/net/NetHandler.h"

#include "src/net/Connection.h"

NetHandler::~NetHandler() {
    if (Connection* connection = Connection::getExisting()) {
        connection->unregHandlers(this);
    }
}

void NetHandler::registerHandler(uint16_t cmdId, Operation operation) {
    Connection::getInstance()->regHandler(cmdId, this, operation);
}
