/*
 * Fills the default configuration record from field/value rows. Fields lists every setting with
 * the address and byte width of its slot inside the record being filled, and its inclusive range.
 * BuildCfgRec looks up each row's name in that list, lets Once refuse a second row for the same
 * field, range-checks the value and copies its low bytes into the slot. A final pass refuses any
 * field that no row named.
 */
#include "cfg_source.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qxdata {

namespace {

// One writable slot. `at` points into the record given to Fields, so the list is only usable while
// that record lives.
struct CfgField {
  std::string name;
  uint8_t* at;
  size_t size;  // 1, 2 or 4 bytes
  int64_t lo;
  int64_t hi;
};

std::vector<CfgField> Fields(qx::TQXCfgRec& r) {
  std::vector<CfgField> f;
  for (int p = 0; p < 2; ++p) {
    f.push_back(
        {"pad_device_" + std::to_string(p), reinterpret_cast<uint8_t*>(&r.PadDevice[p]), 4, 0, 4});
  }
  const char* const keys[] = {"key_up",      "key_down",    "key_left",    "key_right",
                              "key_button1", "key_button2", "key_button3", "key_button4",
                              "key_button5", "key_button6", "key_button7", "key_button8"};
  for (int k = 0; k < 12; ++k) {
    // Codes of the 256-entry key table; 0 is no key.
    f.push_back({keys[k], reinterpret_cast<uint8_t*>(&r.KeyCodes[k]), 2, 1, 255});
  }
  for (int j = 0; j < 4; ++j) {
    for (int b = 0; b < 3; ++b) {
      f.push_back({"joy" + std::to_string(j + 1) + "_button" + std::to_string(b + 1),
                   reinterpret_cast<uint8_t*>(&r.Joy[j].Buttons[b]), 2, 0, 31});
    }
  }
  f.push_back({"bgm_volume", reinterpret_cast<uint8_t*>(&r.BgmVolume), 2, 0, 100});
  f.push_back({"se_volume", reinterpret_cast<uint8_t*>(&r.SeVolume), 2, 0, 100});
  f.push_back({"se_pan_width", reinterpret_cast<uint8_t*>(&r.SePanWidth), 2, 0, 4});
  f.push_back({"window_size", reinterpret_cast<uint8_t*>(&r.WindowSize), 2, 0, 1});
  f.push_back({"language", reinterpret_cast<uint8_t*>(&r.Language), 4, qx::kLanguageNotChosen,
               qx::kLanguageEnglish});
  f.push_back({"joy_auto_assign", &r.JoyAutoAssign, 1, 0, 1});
  f.push_back({"input_in_background", &r.InputInBackground, 1, 0, 1});
  return f;
}

}  // namespace

qx::TQXCfgRec BuildCfgRec(const TextTable& table) {
  qx::TQXCfgRec rec{};
  // Fields must be built from rec itself because the pointers address rec's members; rec{} starts
  // every byte at zero.
  std::vector<CfgField> fields = Fields(rec);
  std::vector<int> seen(fields.size(), 0);
  const int c_field = table.Column("field");
  const int c_value = table.Column("value");
  for (const TableRow& row : table.Rows()) {
    const std::string& name = row.cells[static_cast<size_t>(c_field)];
    size_t i = 0;
    // This is a linear search by exact name; i == fields.size() means no field matched.
    while (i < fields.size() && fields[i].name != name) {
      ++i;
    }
    if (i == fields.size()) {
      table.Fail(row, "unknown field \"" + name + "\"");
    }
    table.Once(row, seen[i], name);
    // These bounds only accept what a 4-byte slot could hold; the field's own lo..hi check below
    // narrows that, so bgm_volume 150 is read and then refused as outside 0..100.
    const int64_t v = table.Int(row, c_value, INT32_MIN, UINT32_MAX);
    if (v < fields[i].lo || v > fields[i].hi) {
      table.Fail(row, name + " " + std::to_string(v) + " is outside " +
                          std::to_string(fields[i].lo) + ".." + std::to_string(fields[i].hi));
    }
    // The cast to uint32_t keeps the two's-complement bits and memcpy takes only `size` of them,
    // so 300 in a 2-byte slot is stored as 2C 01.
    const uint32_t u = static_cast<uint32_t>(v);
    std::memcpy(fields[i].at, &u, fields[i].size);  // little-endian: the low bytes first
  }
  // Every field is required: a source that leaves one out is refused rather than keeping the zero
  // from rec{}.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (seen[i] == 0) {
      table.Fail(fields[i].name + " is missing");
    }
  }
  return rec;
}

}  // namespace qxdata
