/*
 * Builds the value positionally; six strings in a row share a type, so swapped arguments would
 * still compile.
 */
#include "src/net/PhotoSign.h"

#include "proto/game.pb.h"

PhotoSign PhotoSign::fromReply(const protodata::PhotoSignResponse& reply) {
    return PhotoSign(reply.username(), reply.password(), reply.bucket(), reply.data(), reply.url(), reply.downloaduri(),
                     reply.photoindex());
}
