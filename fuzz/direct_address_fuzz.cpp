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
  if (const qx::TDirectAddressParse a = qx::ParseDirectAddress(text); a.ok()) {
    std::string printed;
    for (size_t i = 0; i < a.Address.Ip.size(); ++i) {
      printed += (i == 0 ? "" : ".") + std::to_string(a.Address.Ip[i]);
    }
    printed += ":" + std::to_string(a.Address.Port);
    const qx::TDirectAddressParse back = qx::ParseDirectAddress(printed);
    if (!back.ok() || back.Address.Ip != a.Address.Ip || back.Address.Port != a.Address.Port) {
      std::abort();
    }
  }
  if (!qx::ParseDirectAddress(qx::DirectAddressPrefill(text)).ok()) {
    std::abort();
  }
  static qx::TGlobalVEK glb(qx::TGlobalVEK::NoFile{});
  qx::ApplyLoginName(glb, text);
  const char* name = glb.Records.OwnRecord.Name;
  if (strnlen(name, sizeof(glb.Records.OwnRecord.Name)) >= sizeof(glb.Records.OwnRecord.Name)) {
    std::abort();  // the name always keeps its terminating zero
  }
  if (qx::ApplyDirectAddress(glb, text) != qx::ParseDirectAddress(text).ok()) {
    std::abort();
  }
  return 0;
}
