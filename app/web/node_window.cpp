// The desktop window in the headless program for Node: Node has no display, so open() says
// so and the program plays headless as it does natively without one. No window is ever made,
// so its other members are never reached.

#include <stdexcept>

#include "app/desktop/window.h"

namespace app {

struct Window::Sdl {};

Window::Window(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(const Options& /*options*/, std::string& noDisplay) {
  noDisplay = "Node has no display";
  return nullptr;
}

namespace {
[[noreturn]] void noWindow() { throw std::logic_error("Node has no window"); }
}  // namespace

int Window::run(Session&, const Options&) { noWindow(); }
bool Window::poll(engine::World&) { noWindow(); }
bool Window::paused() const { noWindow(); }
void Window::idle(engine::World&) { noWindow(); }
void Window::fillInput(engine::World&, bool) { noWindow(); }
bool Window::present(engine::World&, const std::string&) { noWindow(); }

}  // namespace app
