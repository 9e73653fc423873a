/*
 * Passes the text to the box and returns its answer.
 */
#include "engine/testing/EditBoxDriver.h"

namespace engine::testing {

std::string EditBoxDriver::type(const std::string& text) {
    return box_->insertText(text);
}

} // namespace engine::testing
