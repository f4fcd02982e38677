#include "app/net/direct_address.h"

#include <charconv>

namespace qx {

namespace {

constexpr int kIpParts = 4;
constexpr uint32_t kMaxPart = 255;
constexpr uint32_t kMaxPort = 65535;
constexpr size_t kMaxPartDigits = 3;
constexpr size_t kMaxPortDigits = 5;
constexpr char kLoopback[] = "127.0.0.1";
constexpr std::string_view kSpaces = " \t\r\n";

// A decimal number of 1..MaxDigits digits without a leading zero (a lone "0" is allowed),
// at most Max; nullopt otherwise.
std::optional<uint32_t> ParseNumber(std::string_view digits, size_t max_digits, uint32_t max) {
  if (digits.empty() || digits.size() > max_digits || (digits.size() > 1 && digits[0] == '0')) {
    return std::nullopt;
  }
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<TDirectAddress> ParseDirectAddress(std::string_view text) {
  TDirectAddress out;
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos) {
    const std::optional<uint32_t> port =
        ParseNumber(text.substr(colon + 1), kMaxPortDigits, kMaxPort);
    if (!port || *port == 0) {
      return std::nullopt;
    }
    out.Port = static_cast<uint16_t>(*port);
    text = text.substr(0, colon);
  }
  for (int i = 0; i < kIpParts; ++i) {
    const size_t dot = text.find('.');
    const bool last = i == kIpParts - 1;
    if (last != (dot == std::string_view::npos)) {
      return std::nullopt;
    }
    const std::optional<uint32_t> part =
        ParseNumber(text.substr(0, last ? text.size() : dot), kMaxPartDigits, kMaxPart);
    if (!part) {
      return std::nullopt;
    }
    out.Ip[static_cast<size_t>(i)] = static_cast<uint8_t>(*part);
    text = last ? std::string_view{} : text.substr(dot + 1);
  }
  return out;
}

std::string DirectAddressPrefill(std::string_view clipboard) {
  const size_t first = clipboard.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) {
    return kLoopback;
  }
  const std::string_view trimmed =
      clipboard.substr(first, clipboard.find_last_not_of(kSpaces) - first + 1);
  return ParseDirectAddress(trimmed) ? std::string(trimmed) : std::string(kLoopback);
}

}  // namespace qx
