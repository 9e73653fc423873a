/*
 * Publishes the latest constructed application through one pointer, which outside code reads
 * without owning the object.
 */
#include "engine/host/Application.h"

namespace engine {
namespace {

Application* g_current = nullptr;

} // namespace

Application::Application() {
    g_current = this;
}

Application::~Application() {
    // A newer object may have taken the pointer over, and destroying an older one must not clear
    // it.
    if (g_current == this)
        g_current = nullptr;
}

Application* Application::getInstance() {
    return g_current;
}

} // namespace engine
