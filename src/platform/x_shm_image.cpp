#include "platform/x_shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <bit>
#include <cstdlib>

namespace platform {
namespace {

constexpr uint8_t kDepth = 24;         // the only window depth the image serves
constexpr uint8_t kBitsPerPixel = 32;  // X8R8G8B8, as the display draws
constexpr int kBytesPerPixel = 4;

// The server stores 24-bit pixels in 32 bits, in this machine's byte order,
// so the display's pixels are its pixels as they stand.
bool ServerTakesOurPixels(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const auto our_order = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                    : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup->image_byte_order != our_order) {
    return false;
  }
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == kDepth) {
      return it.data->bits_per_pixel == kBitsPerPixel;
    }
  }
  return false;
}

uint8_t WindowDepth(xcb_connection_t* connection, uint32_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  const uint8_t depth = geometry != nullptr ? geometry->depth : 0;
  std::free(geometry);
  return depth;
}

}  // namespace

std::unique_ptr<XShmImage> XShmImage::Open(xcb_connection_t* connection, uint32_t window, int width,
                                           int height) {
  if (connection == nullptr || window == 0 || width <= 0 || height <= 0 ||
      xcb_connection_has_error(connection) != 0) {
    return nullptr;
  }
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
  if (shm == nullptr || shm->present == 0 || !ServerTakesOurPixels(connection) ||
      WindowDepth(connection, window) != kDepth) {
    return nullptr;
  }
  std::unique_ptr<XShmImage> image(new XShmImage(connection, window, width, height));
  if (!image->Attach()) {
    return nullptr;
  }
  return image;
}

XShmImage::XShmImage(xcb_connection_t* connection, uint32_t window, int width, int height)
    : connection_(connection), window_(window), width_(width), height_(height) {}

bool XShmImage::Attach() {
  const size_t bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_) * kBytesPerPixel;
  shm_id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm_id_ < 0) {
    return false;
  }
  void* memory = shmat(shm_id_, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shm_id_, IPC_RMID, nullptr);
    shm_id_ = -1;
    return false;
  }
  pixels_ = static_cast<uint32_t*>(memory);
  const uint32_t segment = xcb_generate_id(connection_);
  // A server on another machine cannot attach: one round trip tells.
  xcb_generic_error_t* error = xcb_request_check(
      connection_, xcb_shm_attach_checked(connection_, segment, static_cast<uint32_t>(shm_id_), 1));
  // The memory goes away by itself once both sides have let go of it.
  shmctl(shm_id_, IPC_RMID, nullptr);
  if (error != nullptr) {
    std::free(error);
    return false;
  }
  segment_ = segment;
  gc_ = xcb_generate_id(connection_);
  const uint32_t no_exposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  return true;
}

XShmImage::~XShmImage() {
  if (pending_) {
    xcb_discard_reply(connection_, pending_sequence_);
  }
  if (segment_ != 0) {
    xcb_free_gc(connection_, gc_);
    xcb_shm_detach(connection_, segment_);
    xcb_flush(connection_);
  }
  if (pixels_ != nullptr) {
    shmdt(pixels_);
  }
}

bool XShmImage::Busy() {
  if (!pending_) {
    return false;
  }
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  // A broken connection answers nothing any more: nothing to wait for.
  if (xcb_poll_for_reply(connection_, pending_sequence_, &reply, &error) == 0 &&
      xcb_connection_has_error(connection_) == 0) {
    return true;
  }
  std::free(reply);
  std::free(error);
  pending_ = false;
  return false;
}

void XShmImage::Put(std::span<const FrameRect> parts) {
  for (const FrameRect& r : parts) {
    xcb_shm_put_image(connection_, window_, gc_, static_cast<uint16_t>(width_),
                      static_cast<uint16_t>(height_), static_cast<uint16_t>(r.x),
                      static_cast<uint16_t>(r.y), static_cast<uint16_t>(r.width),
                      static_cast<uint16_t>(r.height), static_cast<int16_t>(r.x),
                      static_cast<int16_t>(r.y), kDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
  }
  if (pending_) {
    xcb_discard_reply(connection_, pending_sequence_);
  }
  // Requests are handled in order: the answer to this one comes once every put is done.
  pending_sequence_ = xcb_get_input_focus(connection_).sequence;
  pending_ = true;
  xcb_flush(connection_);
}

}  // namespace platform
