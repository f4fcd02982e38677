/*
 * Keeps items in a vector in insertion order, with a map beside it from bucket number to ascending
 * item positions. Every change to an item goes through Unindex and Index, so the map follows the
 * folded indexed part of each item. A lookup folds the key, hashes it to a bucket and compares
 * only that bucket's items.
 */
#include "data/nk_hashed_string_list.h"

#include <algorithm>

namespace qx {

std::string SjisFoldCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(out[i]);
    if (IsSjisLeadByte(b)) {
      // A lead byte in the last position steps i past the end, which ends the loop.
      ++i;  // the trail byte is part of the character, never a letter
      continue;
    }
    if (b >= 'a' && b <= 'z') {
      out[i] = static_cast<char>(b - 'a' + 'A');
    }
  }
  return out;
}

std::size_t TNkHashedStringList::Bucket(std::string_view folded_key) {
  std::size_t h = 0;
  for (const char c : folded_key) {
    // For the key "A" (65): (0+65)*9973 = 648245, and 648245 mod 1024 is 53.
    h = ((h + static_cast<std::uint8_t>(c)) * 9973) % kBuckets;
  }
  return h;
}

std::string_view TNkHashedStringList::Name(int i) const {
  const std::string& t = Text(i);
  const std::size_t eq = t.find('=');
  // Only the first "=" splits, so for "a=b=c" Name is "a" and Value is "b=c".
  return eq == std::string::npos ? std::string_view(t) : std::string_view(t).substr(0, eq);
}

std::string_view TNkHashedStringList::Value(int i) const {
  const std::string& t = Text(i);
  const std::size_t eq = t.find('=');
  return eq == std::string::npos ? std::string_view() : std::string_view(t).substr(eq + 1);
}

std::string_view TNkHashedStringList::IndexedPart(const std::string& text) const {
  // The returned view points into text, so it must not outlive that string.
  if (!name_index_) {
    return text;
  }
  const std::size_t eq = text.find('=');
  return eq == std::string::npos ? std::string_view(text) : std::string_view(text).substr(0, eq);
}

int TNkHashedStringList::IndexOf(std::string_view key) const {
  const std::string folded = SjisFoldCase(key);
  const auto bucket = buckets_.find(Bucket(folded));
  if (bucket == buckets_.end()) {
    return -1;
  }
  // Positions are ascending, so among items with the same name the lowest one wins.
  for (const int i : bucket->second) {
    if (SjisFoldCase(IndexedPart(items_[static_cast<std::size_t>(i)])) == folded) {
      return i;
    }
  }
  return -1;
}

void TNkHashedStringList::Index(int i) {
  std::vector<int>& bucket =
      buckets_[Bucket(SjisFoldCase(IndexedPart(items_[static_cast<std::size_t>(i)])))];
  // upper_bound keeps the bucket ascending. An Add always appends the highest position, so it
  // lands at the end.
  bucket.insert(std::upper_bound(bucket.begin(), bucket.end(), i), i);
}

void TNkHashedStringList::Unindex(int i) {
  const auto bucket =
      buckets_.find(Bucket(SjisFoldCase(IndexedPart(items_[static_cast<std::size_t>(i)]))));
  if (bucket == buckets_.end()) {
    return;
  }
  const auto at = std::find(bucket->second.begin(), bucket->second.end(), i);
  if (at != bucket->second.end()) {
    bucket->second.erase(at);
  }
}

int TNkHashedStringList::Add(std::string text) {
  items_.push_back(std::move(text));
  // No check for an existing name is made: a duplicate is indexed too and stays hidden behind the
  // earlier one.
  const int i = Count() - 1;
  Index(i);
  return i;
}

void TNkHashedStringList::Put(int i, std::string text) {
  // The bucket comes from the old text, so Unindex has to run before it is overwritten.
  Unindex(i);
  items_[static_cast<std::size_t>(i)] = std::move(text);
  Index(i);
}

void TNkHashedStringList::Clear() {
  items_.clear();
  // Both are cleared together; there is no single-item removal, which would shift the positions
  // held in the buckets.
  buckets_.clear();
}

}  // namespace qx
