// The one kind of failure the data tool reports: a source file, the row that
// is wrong (0 when the fault is not one row's) and why.
#pragma once

#include <stdexcept>
#include <string>

namespace qxdata {

class DataError : public std::runtime_error {
 public:
  DataError(std::string file, int line, const std::string& reason)
      : std::runtime_error(Format(file, line, reason)), file_(std::move(file)), line_(line) {}

  const std::string& File() const { return file_; }
  int Line() const { return line_; }

 private:
  static std::string Format(const std::string& file, int line, const std::string& reason) {
    if (line > 0) {
      return file + ":" + std::to_string(line) + ": " + reason;
    }
    return file + ": " + reason;
  }

  std::string file_;
  int line_;
};

}  // namespace qxdata
