// An X server of the test's own (Xvfb) for the tests that drive the real
// window system: started by RunTestsOnServer before the tests, with DISPLAY
// pointed at it and Qt on xcb. Tests skip themselves where it is missing.
#pragma once

#include <functional>
#include <string>

namespace platform::test {

// The server runs (Xvfb and xdotool were found and it started).
bool HasServer();

// Runs xdotool with these arguments against the server; false when it fails.
bool XDo(const std::string& args);

// Lets the window thread take its events until `done` holds (or the wait runs out).
bool WaitFor(const std::function<bool()>& done);

// The test program's main: starts the server (unless the tests are only
// listed), runs every test inside one QApplication and stops the server.
int RunTestsOnServer(int argc, char** argv);

}  // namespace platform::test
