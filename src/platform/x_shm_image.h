// A picture the X server reads straight from memory both sides share (the
// MIT-SHM extension): parts of the frame copied into it are shown in one
// window by one request each, with no copy through a socket or a toolkit's
// backing store. The server reads the memory while it handles the requests,
// so the memory is written again only once it has (Busy).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/presenter.h"

struct xcb_connection_t;

namespace platform {

class XShmImage {
 public:
  // An image of width x height for `window` on `connection`; null when the
  // server lacks the extension, the window is not a 24-bit one with 32-bit
  // pixels in the byte order of this machine, or the memory cannot be shared
  // (a server on another machine).
  static std::unique_ptr<XShmImage> Open(xcb_connection_t* connection, uint32_t window, int width,
                                         int height);
  ~XShmImage();
  XShmImage(const XShmImage&) = delete;
  XShmImage& operator=(const XShmImage&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // X8R8G8B8 pixels, Width() from row to row; write them only while not Busy.
  uint32_t* Pixels() { return pixels_; }
  // The server has not yet handled the last Put (it may still read the memory).
  bool Busy();
  // Shows these parts of the image in the window, at the same place.
  void Put(std::span<const FrameRect> parts);

 private:
  XShmImage(xcb_connection_t* connection, uint32_t window, int width, int height);
  bool Attach();

  xcb_connection_t* connection_;
  uint32_t window_;
  int width_;
  int height_;
  int shm_id_ = -1;
  uint32_t* pixels_ = nullptr;
  uint32_t segment_ = 0;  // the server's name of the shared memory, 0 before it is attached
  uint32_t gc_ = 0;
  // The round trip sent after the last Put: its answer means the server is done.
  uint32_t pending_sequence_ = 0;
  bool pending_ = false;
};

}  // namespace platform
