// The host's check that every guest still plays the same match: each guest's
// key record carries its hash of the frame the record was made on, and the
// host holds its own hashes of the last frames (the match scene makes one every
// step). Called by the lock-step glue once per stepped frame of a networked
// match, before the frame's logic; a mismatch raises the resynchronisation.
#pragma once

namespace qx {

class TGlobalVEK;
class TMatchNet;

// Compares the hash in the newest key record of each other member in the running exchange (not
// one that came into the room during the match) with the own hash of that record's frame, and
// leaves the verdict in the global state's HashMismatch (a record too old to compare counts as a
// mismatch; a record ahead of this frame, or with no hash yet, does not).
void CompareFrameHashes(TGlobalVEK& glb, TMatchNet& net);

}  // namespace qx
