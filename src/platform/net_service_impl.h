// The inside of a NetService, seen only by the sockets' own .cpp files.
#pragma once

#include <asio.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/net_service.h"

namespace platform {

struct NetService::Impl {
  asio::io_context io;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread thread;
  std::atomic<bool> stopped{false};
};

}  // namespace platform
