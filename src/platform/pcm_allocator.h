// Where decoded sound lives. The start-up decodes every bank at once, a hundred
// megabytes and more of music: the decoder writes each sample itself, so the
// samples are not zeroed first, and a block of megabytes asks the kernel for
// huge pages, so its first writes fault once per 2 MB instead of once per 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

// Memory for `bytes` of samples, huge pages asked for when it is that large;
// throws std::bad_alloc like operator new.
void* AllocatePcm(size_t bytes);
// Gives back a block AllocatePcm returned for the same `bytes`.
void FreePcm(void* block, size_t bytes) noexcept;

// A vector with this allocator leaves the elements a resize adds as they are:
// whoever sizes it writes every one of them.
template <typename T>
struct PcmAllocator {
  using value_type = T;
  PcmAllocator() = default;
  template <typename U>
  PcmAllocator(const PcmAllocator<U>& /*other*/) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    return static_cast<T*>(AllocatePcm(n * sizeof(T)));
  }
  void deallocate(T* block, size_t n) noexcept { FreePcm(block, n * sizeof(T)); }
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;  // default-initialised: left as it is
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const PcmAllocator& /*a*/, const PcmAllocator& /*b*/) { return true; }
};

}  // namespace platform
