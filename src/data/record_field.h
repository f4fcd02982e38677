// Reading and writing one field of a packed record by its byte offset, for
// the tables that walk a record's fields by name (constant keys, option
// ranges). A field is a byte or a little-endian 32-bit integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qx {

// The field at `offset` of `rec`: a byte (size 1) or a signed 32-bit word.
template <typename Record>
std::int32_t ReadRecordField(const Record& rec, std::size_t offset, std::size_t size) {
  static_assert(std::is_trivially_copyable_v<Record>);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&rec);
  if (size == 1) {
    return bytes[offset];
  }
  std::int32_t v = 0;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

// Stores v into the field: its low byte for a byte field, else the whole word.
template <typename Record>
void WriteRecordField(Record& rec, std::size_t offset, std::size_t size, std::int32_t v) {
  static_assert(std::is_trivially_copyable_v<Record>);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&rec);
  if (size == 1) {
    bytes[offset] = static_cast<std::uint8_t>(v);
    return;
  }
  std::memcpy(bytes + offset, &v, sizeof v);
}

}  // namespace qx
