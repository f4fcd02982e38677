// The game executable: everything it does is started from the app layer.
#include "app/shell/game_run.h"

int main(int argc, char** argv) {
  return qx::RunGame(argc, argv);
}
