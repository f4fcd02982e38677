// How a failure travels, one way per layer:
//  - Readers of outside bytes (files, archives, record files, peers' data)
//    return an Outcome: the error value from the reader's own enum and a
//    one-line reason for logs and tools. They never throw, never hand back a
//    failure as success, and nothing reads a kind back out of the reason.
//  - Game loaders turn a failed read into the game's error text through
//    TGlobal::ReportError with a named TErrorKind; the texts stay the game's.
//  - The frame loop logs what it caught before it stops the game (ErrFlag).
//  - Tools print the reason and exit with a non-zero status.
#pragma once

#include <string>

namespace platform {

// A failure kind and its reason; the enum's zero value means success.
template <typename ErrorKind>
struct Outcome {
  ErrorKind error{};
  std::string reason;  // one line, empty on success
  bool ok() const { return error == ErrorKind{}; }
};

}  // namespace platform
