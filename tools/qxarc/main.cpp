// qxarc: a command-line tool for the people who build and check game data.
// It is a thin shell over the game's own archive code, so what it accepts and
// refuses is exactly what the game does. Every refusal is one line on stderr
// and exit status 1.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/qd_arc.h"
#include "platform/file_io.h"

namespace {

// Thrown as a refusal whenever the arguments do not fit a command, so the whole usage line is what
// main prints after "qxarc: ".
constexpr char kUsage[] =
    "usage: qxarc list FILE | extract FILE MEMBER OUT | "
    "pack --tag TAG --version A.B.C [--compress] OUT FILE... | "
    "verify FILE [--tag TAG] [--version A.B.C] | "
    "record-write --tag TAG --version A.B [--packed] OUT IN | record-read [--packed] FILE OUT";

// A refusal: the one line to print.
struct Refusal {
  // main prints this after "qxarc: " through Printable, so a reason holding a control byte still
  // stays on one line.
  std::string reason;
};

// Options and positional arguments of one command.
struct Args {
  // Left empty unless --tag is given; each command decides itself whether an empty tag refuses.
  std::optional<std::string> tag;
  std::optional<std::string> version;
  bool compress = false;
  bool packed = false;
  // Every argument that is not a recognized option, in the order given.
  std::vector<std::string> positional;
};

// Each option is known only when its allow flag is set, so a disallowed option such as --packed
// for list falls to the unknown-option refusal. Options may sit anywhere among the positionals.
Args ParseArgs(const std::vector<std::string>& argv, bool allow_tag, bool allow_version,
               bool allow_compress, bool allow_packed) {
  Args args;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--tag" && allow_tag) {
      if (i + 1 >= argv.size()) {
        throw Refusal{"--tag needs a value"};
      }
      // The value is the next argument whatever it is, even one starting with "--"; ++i keeps it
      // out of the positionals.
      args.tag = argv[++i];
    } else if (arg == "--version" && allow_version) {
      if (i + 1 >= argv.size()) {
        throw Refusal{"--version needs a value"};
      }
      args.version = argv[++i];
    } else if (arg == "--compress" && allow_compress) {
      args.compress = true;
    } else if (arg == "--packed" && allow_packed) {
      args.packed = true;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      throw Refusal{"unknown option " + arg};
    } else {
      args.positional.push_back(arg);
    }
  }
  return args;
}

// "A.B.C" with `parts` numbers of 0..255.
std::vector<std::uint8_t> ParseVersion(const std::string& text, std::size_t parts) {
  // Example: "1.2.3" with parts 3 gives {1, 2, 3}. "1.2" refuses because the second number is
  // followed by the end of the text, not by a dot.
  std::vector<std::uint8_t> version;
  std::size_t pos = 0;
  while (version.size() < parts) {
    std::size_t end = pos;
    unsigned value = 0;
    // At most three digits per number, so "1000" stops after "100" and then refuses on its
    // separator; leading zeros pass, "007" reads as 7.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - pos < 3) {
      value = value * 10 + static_cast<unsigned>(text[end] - '0');
      ++end;
    }
    const bool last = version.size() + 1 == parts;
    // Only the last number may end the text; trailing text after it, or a missing dot between
    // numbers, refuses.
    const bool separator_ok = last ? end == text.size() : (end < text.size() && text[end] == '.');
    if (end == pos || value > 255 || !separator_ok) {
      throw Refusal{"bad version " + text + " (want " + (parts == 3 ? "A.B.C" : "A.B") +
                    " with numbers 0..255)"};
    }
    version.push_back(static_cast<std::uint8_t>(value));
    // Skips the dot that separator_ok has just seen.
    pos = end + 1;
  }
  return version;
}

std::vector<std::uint8_t> ReadOrRefuse(const std::string& file) {
  qx::QdaBytes read = qx::QdaReadFile(file);
  if (!read.ok()) {
    throw Refusal{read.reason};
  }
  // Moves the bytes out of the read result rather than copying them.
  return std::move(read.bytes);
}

void WriteOrRefuse(const std::string& file, std::span<const std::uint8_t> bytes) {
  const platform::FileResult written = platform::WriteFileAtomic(file, bytes);
  if (!written.ok()) {
    throw Refusal{"cannot write " + file + ": " + written.reason};
  }
}

// Exists is asked before the open's own result, so a missing file refuses as "file not found"
// instead of with the open's reason.
qx::TQDAStream OpenOrRefuse(const std::string& file) {
  qx::TQDAStream archive;
  const qx::QdaResult opened = archive.Open(file);
  if (!archive.Exists()) {
    throw Refusal{"file not found: " + file};
  }
  if (!opened.ok()) {
    throw Refusal{file + ": " + opened.reason};
  }
  return archive;
}

// A count outside [at_least, at_most] refuses with the usage text.
void NeedPositional(const Args& args, std::size_t at_least, std::size_t at_most) {
  if (args.positional.size() < at_least || args.positional.size() > at_most) {
    throw Refusal{kUsage};
  }
}

// Control bytes shown as '?': every output line stays one line, whatever a
// file holds.
std::string Printable(std::string text) {
  for (char& c : text) {
    // The cast keeps bytes 0x80 to 0xFF out of this test where char is signed, so UTF-8 text
    // passes unchanged; only bytes below 0x20 and 0x7F become '?'.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return text;
}

std::string StoredTagText(const char (&tag)[4]) {
  // The tag can fill all four bytes with no terminator, so strnlen stops at four.
  return Printable(std::string(tag, strnlen(tag, sizeof(tag))));
}

// Unlike verify, a bad digest is printed as "bad" instead of refused, so a damaged archive can
// still be listed.
int List(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv, false, false, false, false);
  NeedPositional(args, 1, 1);
  const qx::TQDAStream archive = OpenOrRefuse(args.positional[0]);
  const qx::TQDAHeader& header = archive.Header();
  std::cout << "tag " << StoredTagText(header.Tag) << "\n";
  // The int{} turns each byte into a number for printing instead of a character.
  std::cout << "version " << int{header.Version[0]} << "." << int{header.Version[1]} << "."
            << int{header.Version[2]} << "\n";
  std::cout << "compressed " << int{header.Compressed} << "\n";
  std::cout << "digest " << (archive.CheckDigest().ok() ? "ok" : "bad") << "\n";
  for (const qx::TQDADirEntry& entry : archive.Entries()) {
    // Names are bounded by kQdaNameBytes, since a name that fills its field has no terminator.
    std::cout << Printable(std::string(entry.Name, strnlen(entry.Name, qx::kQdaNameBytes))) << " "
              << entry.StoredSize << " " << entry.OriginalSize << "\n";
  }
  return 0;
}

int Extract(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv, false, false, false, false);
  NeedPositional(args, 3, 3);
  const qx::TQDAStream archive = OpenOrRefuse(args.positional[0]);
  const qx::QdaBytes member = archive.GetStream(args.positional[1]);
  if (!member.ok()) {
    throw Refusal{member.reason};
  }
  WriteOrRefuse(args.positional[2], member.bytes);
  return 0;
}

// OUT comes first and every other positional is an input. All inputs are read before the archive
// is built, and OUT is written only after QdaWriteArchive succeeds, so an unreadable input leaves
// OUT unwritten.
int Pack(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv, true, true, true, false);
  if (!args.tag || !args.version || args.positional.size() < 2) {
    throw Refusal{kUsage};
  }
  const std::vector<std::uint8_t> version = ParseVersion(*args.version, 3);
  std::vector<std::vector<std::uint8_t>> contents;
  std::vector<qx::QdaMember> members;
  contents.reserve(args.positional.size() - 1);
  for (std::size_t i = 1; i < args.positional.size(); ++i) {
    contents.push_back(ReadOrRefuse(args.positional[i]));
  }
  for (std::size_t i = 1; i < args.positional.size(); ++i) {
    // The member name is the input's file name without its directory, so "a/x" and "b/x" both give
    // "x"; what follows is up to QdaWriteArchive.
    members.push_back(
        {std::filesystem::path(args.positional[i]).filename().string(), contents[i - 1]});
  }
  const qx::QdaBytes archive =
      qx::QdaWriteArchive(*args.tag, version[0], version[1], version[2], args.compress, members);
  if (!archive.ok()) {
    throw Refusal{archive.reason};
  }
  WriteOrRefuse(args.positional[0], archive.bytes);
  return 0;
}

// Checks run in a fixed order and the first failure refuses: version text, digest, magic, tag,
// version, then each member read out. The version text is parsed before the file is opened, so a
// malformed --version refuses without reading the archive.
int Verify(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv, true, true, false, false);
  NeedPositional(args, 1, 1);
  const std::string& file = args.positional[0];
  std::optional<std::vector<std::uint8_t>> version;
  if (args.version) {
    version = ParseVersion(*args.version, 3);
  }
  const qx::TQDAStream archive = OpenOrRefuse(file);
  const std::span<const std::uint8_t> bytes = archive.Bytes();
  if (!archive.CheckDigest().ok()) {
    throw Refusal{file + ": digest mismatch"};
  }
  if (!qx::QdaCheckMagic(bytes).ok()) {
    throw Refusal{file + ": not an archive (bad magic)"};
  }
  const qx::TQDAHeader& header = archive.Header();
  // The tag is compared by QdaCheckTag on the raw bytes; the message shows the stored tag through
  // Printable.
  if (args.tag && !qx::QdaCheckTag(bytes, *args.tag).ok()) {
    throw Refusal{file + ": tag " + StoredTagText(header.Tag) + ", expected " + *args.tag};
  }
  if (version && ((*version)[0] != header.Version[0] || (*version)[1] != header.Version[1] ||
                  (*version)[2] != header.Version[2])) {
    throw Refusal{file + ": version " + std::to_string(header.Version[0]) + "." +
                  std::to_string(header.Version[1]) + "." + std::to_string(header.Version[2]) +
                  ", expected " + *args.version};
  }
  // Every member must also come out whole.
  for (const qx::TQDADirEntry& entry : archive.Entries()) {
    const std::string name(entry.Name, strnlen(entry.Name, qx::kQdaNameBytes));
    // An entry with DataOffset 0 is passed over without reading, so it cannot fail verify.
    if (entry.DataOffset == 0) {
      continue;
    }
    const qx::QdaBytes member = archive.GetStream(name);
    if (!member.ok()) {
      throw Refusal{file + ": " + member.reason};
    }
  }
  return 0;
}

int RecordWrite(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv, true, true, false, true);
  if (!args.tag || !args.version) {
    throw Refusal{kUsage};
  }
  NeedPositional(args, 2, 2);
  // Records carry a two-part version, A.B, unlike the three-part archive version.
  const std::vector<std::uint8_t> version = ParseVersion(*args.version, 2);
  const std::vector<std::uint8_t> record = ReadOrRefuse(args.positional[1]);
  const qx::QdaBytes file =
      qx::QdaBuildRecordFile(*args.tag, version[0], version[1], record, args.packed);
  if (!file.ok()) {
    throw Refusal{file.reason};
  }
  WriteOrRefuse(args.positional[0], file.bytes);
  return 0;
}

// The digest is checked over the whole file before either reader runs. --packed picks the
// compressed reader, which is given kQdaMaxMemberBytes as its limit.
int RecordRead(const std::vector<std::string>& argv) {
  const Args args = ParseArgs(argv, false, false, false, true);
  NeedPositional(args, 2, 2);
  const std::string& file = args.positional[0];
  const std::vector<std::uint8_t> bytes = ReadOrRefuse(file);
  if (!qx::QdaCheckFileDigest(bytes).ok()) {
    throw Refusal{file + ": digest mismatch"};
  }
  const qx::QdaBytes record = args.packed ? qx::QdaReadCompressedFile(bytes, qx::kQdaMaxMemberBytes)
                                          : qx::QdaReadRecordPayload(bytes);
  if (!record.ok()) {
    throw Refusal{file + ": " + record.reason};
  }
  WriteOrRefuse(args.positional[1], record.bytes);
  return 0;
}

int Run(int argc, char** argv) {
  if (argc < 2) {
    throw Refusal{kUsage};
  }
  const std::string_view command = argv[1];
  // Only the arguments after the command reach it, so each command's parser sees its own options
  // alone.
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (command == "list") {
    return List(rest);
  }
  if (command == "extract") {
    return Extract(rest);
  }
  if (command == "pack") {
    return Pack(rest);
  }
  if (command == "verify") {
    return Verify(rest);
  }
  if (command == "record-write") {
    return RecordWrite(rest);
  }
  if (command == "record-read") {
    return RecordRead(rest);
  }
  // Also reached for an empty or misspelled command, with the usage appended.
  throw Refusal{"unknown command " + std::string(command) + "; " + kUsage};
}

}  // namespace

// Commands return 0 on success; any Refusal or std::exception becomes one line on stderr and exit
// status 1. Anything else thrown is not caught here.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Refusal& refusal) {
    std::cerr << "qxarc: " << Printable(refusal.reason) << "\n";
  } catch (const std::exception& error) {
    std::cerr << "qxarc: " << Printable(error.what()) << "\n";
  }
  return 1;
}
