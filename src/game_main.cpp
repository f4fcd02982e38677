// The game executable: everything it does is started from the app layer.
#include "app/shell/game_run.h"

int main(int argc, char** argv) {
  // Online play plugs in here: once src/online offers its factory (a qx::TOnlinePlay), make
  // one and hand it in as RunGame's third argument. Until then the game is never in a room.
  return qx::RunGame(argc, argv);
}
