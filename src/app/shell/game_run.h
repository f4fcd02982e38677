// The windowed game from start to exit: the application and its main window,
// the game's start-up, the loop thread, and the close. The executable's main
// only calls RunGame.
#pragma once

namespace qx {

class TOnlinePlay;

// Options on the command line:
//   --frames=N   end by itself after N frames (smoke tests)
//   --unpaced    run the logic as fast as it goes instead of at 60 Hz
//   --report-frames  a line on stderr for every frame, with its scene (scripts wait on it)
//   --lobby=URL  the lobby server (http://host:port or https://...), over the build's QX_LOBBY_URL
// Online, when given, is the online play the game is built with (it must outlive the
// call); without it the game is never in a room.
// Returns the process exit code: 0 after a normal close, non-zero when the
// game could not start or a frame's window job failed.
int RunGame(int argc, char** argv, TOnlinePlay* online = nullptr);

}  // namespace qx
