#include "platform/pcm_allocator.h"

#include <sys/mman.h>

namespace platform {
namespace {

// The size of a huge page on x86-64; smaller blocks come from the heap as usual.
constexpr size_t kHugePage = size_t{2} << 20;

size_t HugeRounded(size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocatePcm(size_t bytes) {
  if (bytes < kHugePage) {
    return ::operator new(bytes);
  }
  // Aligned and rounded to whole huge pages, so every page of the block can be one. The
  // advice is only a hint: where the kernel has no huge pages to give, small ones serve.
  const size_t rounded = HugeRounded(bytes);
  void* const block = ::operator new (rounded, std::align_val_t{kHugePage});
  madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void FreePcm(void* block, size_t bytes) noexcept {
  if (bytes < kHugePage) {
    ::operator delete(block);
    return;
  }
  ::operator delete (block, std::align_val_t{kHugePage});
}

}  // namespace platform
