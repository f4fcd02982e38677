// A list of text lines with a hash index for fast lookup, names compared
// without regard to case. Used by the in-memory ini file for its sections
// (indexed by whole text) and keys (indexed by the name before "=").
// Texts are Shift-JIS: case folding touches ASCII letters only and skips the
// second byte of a double-byte character, so two kanji never compare equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qx {

// Upper-cases ASCII letters that are not the trail byte of a Shift-JIS pair.
std::string SjisFoldCase(std::string_view text);

// True when the byte is the first of a Shift-JIS double-byte character.
constexpr bool IsSjisLeadByte(std::uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

class TNkHashedStringList {
 public:
  static constexpr std::size_t kBuckets = 1024;

  // name_index: the index holds the part before the first "=" (key lines);
  // otherwise the whole text (section names).
  explicit TNkHashedStringList(bool name_index) : name_index_(name_index) {}

  // Bucket of a key: h := ((h + b) * 9973) mod 1024 over the folded bytes.
  static std::size_t Bucket(std::string_view folded_key);

  // Position of the first item whose indexed part equals key (case-blind), or -1.
  int IndexOf(std::string_view key) const;
  // Appends an item; returns its position.
  int Add(std::string text);
  // Replaces the text of item i where it stands.
  void Put(int i, std::string text);
  void Clear();

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Text(int i) const { return items_[static_cast<std::size_t>(i)]; }
  // The part of item i before the first "=" (the whole text without one).
  std::string_view Name(int i) const;
  // The part after the first "=" (empty without one).
  std::string_view Value(int i) const;

 private:
  std::string_view IndexedPart(const std::string& text) const;
  void Unindex(int i);
  void Index(int i);

  bool name_index_;
  std::vector<std::string> items_;
  // Positions by bucket, ascending; only buckets in use take room, so that a file of many
  // small sections (each with its own list) costs memory by what it holds.
  std::unordered_map<std::size_t, std::vector<int>> buckets_;
};

}  // namespace qx
