/*
 * Wraps SDL2's joystick subsystem. Joysticks opens the attached devices and keeps their handles as
 * untyped pointers, so the header needs no SDL include. Each frame, Update refreshes SDL's state,
 * and Read then copies one device into a JoystickReading, clipped to the reading's array sizes.
 * VirtualJoystick attaches a software device that Joysticks::Open then finds like any other. Each
 * object starts the subsystem itself and quits it only if its own start succeeded.
 */
#include "platform/joysticks.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// Turns the untyped pointer kept by the header back into SDL's handle type.
SDL_Joystick* Handle(void* p) {
  return static_cast<SDL_Joystick*>(p);
}

// An SDL hat as a point-of-view angle in hundredths of a degree.
uint32_t PovFromHat(Uint8 hat) {
  // Example: SDL_HAT_RIGHTUP gives 4500, that is 45.00 degrees clockwise from up.
  // SDL_HAT_CENTERED, and any value that is not one of the eight directions, reads as kPovCentred.
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kPovCentred;
  }
}

// Starts SDL's joysticks (and with them its events), leaving SIGINT and SIGTERM to the game.
bool InitJoystickSubsystem() {
  // The hint is set before the subsystem starts, so it is in place when SDL starts.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
}

// The virtual device's layout: six axes, sixteen buttons and one hat.
constexpr int kVirtualAxes = 6;
constexpr int kVirtualButtons = 16;
constexpr int kVirtualHats = 1;

}  // namespace

Joysticks::~Joysticks() {
  Close();
}

int Joysticks::Open(bool background) {
  // Reopening starts over: the old handles are closed and the subsystem is quit, so Count reflects
  // this call only.
  Close();
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, background ? "1" : "0");
  if (!InitJoystickSubsystem()) {
    // subsystem_ stays false, so Close and Update do nothing after a failed start.
    return 0;
  }
  subsystem_ = true;
  std::vector<SDL_JoystickID> taken;
  const int n = SDL_NumJoysticks();
  // The cap counts opened devices, not indices examined, so skipped or failed devices do not use
  // up a place.
  for (int i = 0; i < n && static_cast<int>(devices_.size()) < kMaxJoysticks; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (std::find(taken.begin(), taken.end(), id) != taken.end()) {
      continue;  // one device, one joystick
    }
    SDL_Joystick* joy = SDL_JoystickOpen(i);
    if (joy == nullptr) {
      continue;  // a joystick that cannot be opened is skipped
    }
    taken.push_back(id);
    devices_.push_back(joy);
  }
  return Count();
}

void Joysticks::Close() {
  for (void* joy : devices_) {
    SDL_JoystickClose(Handle(joy));
  }
  devices_.clear();
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    subsystem_ = false;
  }
}

void Joysticks::Update() {
  if (subsystem_) {
    SDL_JoystickUpdate();
  }
}

bool Joysticks::Read(int j, JoystickReading& out) const {
  // Reset first, so every false return leaves zero axes, centred hats and all buttons up.
  out = JoystickReading{};
  if (j < 0 || j >= Count()) {
    return false;
  }
  SDL_Joystick* joy = Handle(devices_[static_cast<size_t>(j)]);
  // An unplugged device keeps its slot, so the numbering of the others does not shift.
  if (SDL_JoystickGetAttached(joy) != SDL_TRUE) {
    return false;
  }
  // Controls past the reading's arrays are ignored; a negative (error) count reads nothing.
  const int axes = std::min(SDL_JoystickNumAxes(joy), kJoyAxes);
  for (int a = 0; a < axes; ++a) {
    out.axes[static_cast<size_t>(a)] = SDL_JoystickGetAxis(joy, a);
  }
  const int hats = std::min(SDL_JoystickNumHats(joy), kJoyPovs);
  for (int h = 0; h < hats; ++h) {
    out.povs[static_cast<size_t>(h)] = PovFromHat(SDL_JoystickGetHat(joy, h));
  }
  const int buttons = std::min(SDL_JoystickNumButtons(joy), kJoyButtons);
  for (int b = 0; b < buttons; ++b) {
    // Example: a held button reads 128 and a released one reads 0.
    out.buttons[static_cast<size_t>(b)] = SDL_JoystickGetButton(joy, b) != 0 ? 128 : 0;
  }
  return true;
}

VirtualJoystick::VirtualJoystick() {
  if (!InitJoystickSubsystem()) {
    return;
  }
  subsystem_ = true;
  // A negative index means the attach failed; then Attached is false and no handle is opened.
  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, kVirtualAxes,
                                     kVirtualButtons, kVirtualHats);
  if (index_ >= 0) {
    handle_ = SDL_JoystickOpen(index_);
  }
}

VirtualJoystick::~VirtualJoystick() {
  // Teardown runs in reverse order of construction: close, detach, quit.
  if (handle_ != nullptr) {
    SDL_JoystickClose(Handle(handle_));
  }
  if (index_ >= 0) {
    SDL_JoystickDetachVirtual(index_);
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
}

void VirtualJoystick::SetAxis(int axis, int16_t value) {
  if (handle_ != nullptr) {
    // The axis and button numbers are passed to SDL unchecked.
    SDL_JoystickSetVirtualAxis(Handle(handle_), axis, value);
  }
}

void VirtualJoystick::SetButton(int button, bool down) {
  if (handle_ != nullptr) {
    SDL_JoystickSetVirtualButton(Handle(handle_), button, down ? 1 : 0);
  }
}

}  // namespace platform
