#pragma once
// Input state for one frame, filled by the platform (window, input timeline, autoplay bot or
// a test) before the world's frame runs.

namespace engine {

struct Input {
  /// Floating joystick deflection, each in [-1, 1]; 0 when released.
  float horizontal = 0.0f;
  float vertical = 0.0f;
  /// Primary pointer (first touch or left mouse button), in pixels of the reference screen
  /// from its top-left (the window converts with Canvas::fit).
  bool pointerDown = false;  // went down this frame
  bool pointerHeld = false;  // is down (also on the frame it went down)
  bool pointerUp = false;    // went up this frame
  float pointerX = 0.0f;
  float pointerY = 0.0f;

  /// Sets the pointer for the next frame: pressed or not, at x, y. Derives down / up edges.
  void setPointer(bool pressed, float x, float y) {
    pointerDown = pressed && !pointerHeld;
    pointerUp = !pressed && pointerHeld;
    pointerHeld = pressed;
    pointerX = x;
    pointerY = y;
  }
};

}  // namespace engine
