// The window of the headless program for Node: there is none, so the program plays headless
// as it does natively without a display.

#include <stdexcept>

#include "app/window.h"

namespace app {

struct Window::Platform {};

Window::Window(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(const Options& /*options*/, std::string& noDisplay) {
  noDisplay = "Node has no display";
  return nullptr;
}

int Window::run(Session& /*session*/, const Options& /*options*/, Autoplay* /*bot*/) {
  throw std::logic_error("Node has no window to run");
}

}  // namespace app
