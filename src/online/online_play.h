// Online play: the peer transport, the lock-step session and the lobby client.
#pragma once
