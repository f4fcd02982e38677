// Any bytes as an archive and as a single-record file: every read is either
// refused or stays within the file and the size limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "data/qd_arc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  qx::TQDAStream archive;
  if (archive.OpenBytes(std::vector<std::uint8_t>(data, data + size)).ok()) {
    (void)archive.CheckDigest();
    (void)archive.CheckHeader("PAL", 0, 1, 0);
    for (const qx::TQDADirEntry& entry : archive.Entries()) {
      const std::string name(entry.Name, strnlen(entry.Name, qx::kQdaNameBytes));
      const qx::QdaBytes member = archive.GetStream(name);
      if (member.ok() && member.bytes.size() > qx::kQdaMaxMemberBytes) {
        std::abort();
      }
    }
  }
  (void)qx::QdaExtractFromStream(bytes, "qxini.vek");
  (void)qx::QdaReadRaw(bytes);
  (void)qx::QdaCheckFileDigest(bytes);
  (void)qx::QdaReadRecordPayload(bytes);
  for (const auto rule : {platform::SizeRule::kRefuse, platform::SizeRule::kPrefix}) {
    const qx::QdaBytes record = qx::QdaReadCompressedFile(bytes, 256, rule);
    if (record.ok() && record.bytes.size() > 256) {
      std::abort();
    }
  }
  return 0;
}
