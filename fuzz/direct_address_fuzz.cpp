// Any text as a typed or pasted room address: the parser either refuses it or gives an
// address whose printed form parses back to the same address; the page's prefill is always
// an address; the name page keeps any bytes within the name field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/net/dialog_pages.h"
#include "app/net/direct_address.h"
#include "data/glb_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<qx::TDirectAddress> a = qx::ParseDirectAddress(text)) {
    std::string printed;
    for (size_t i = 0; i < a->Ip.size(); ++i) {
      printed += (i == 0 ? "" : ".") + std::to_string(a->Ip[i]);
    }
    printed += ":" + std::to_string(a->Port);
    const std::optional<qx::TDirectAddress> back = qx::ParseDirectAddress(printed);
    if (!back || back->Ip != a->Ip || back->Port != a->Port) {
      std::abort();
    }
  }
  if (!qx::ParseDirectAddress(qx::DirectAddressPrefill(text))) {
    std::abort();
  }
  static qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  qx::ApplyLoginName(glb, text);
  const char* name = glb.Records.OwnRecord.Name;
  if (strnlen(name, sizeof(glb.Records.OwnRecord.Name)) >= sizeof(glb.Records.OwnRecord.Name)) {
    std::abort();  // the name always keeps its terminating zero
  }
  if (qx::ApplyDirectAddress(glb, text) != qx::ParseDirectAddress(text).has_value()) {
    std::abort();
  }
  return 0;
}
