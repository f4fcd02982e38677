// Debian's compiled cpp-httplib listens with a backlog of 5 connections, fixed
// when the library was built. A burst of players connecting at once (every
// poll may open a connection) then loses connection attempts, and each lost
// one costs its client a one-second retry. Linux lets a listening socket be
// given a longer backlog by calling listen() again.
#pragma once

namespace qxlobby {

// Gives the process's listening TCP socket on `port` the system's largest
// backlog; false when no such socket was found or listen() refused.
bool WidenListenBacklog(int port);

}  // namespace qxlobby
