// The game executable: everything it does is started from the app layer, with
// online play over direct connections plugged in.
#include "app/shell/game_run.h"
#include "online/online_play.h"

int main(int argc, char** argv) {
  qx::TDirectOnlinePlay online;
  return qx::RunGame(argc, argv, &online);
}
