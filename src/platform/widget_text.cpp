/*
 * Converts text between CP932 bytes and Qt strings by passing through UTF-8 with the codec
 * helpers, and reads a plain-text log back as one string per block.
 */
#include "platform/widget_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>

#include "platform/text_codec.h"

namespace platform {

QString FromCp932(const std::string& cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp932(const QString& text) {
  return Utf8ToCp932(text.toStdString());
}

std::vector<std::string> TextLines(const QPlainTextEdit& log) {
  std::vector<std::string> lines;
  if (log.document()->isEmpty()) {
    return lines;  // an empty log has no line, not one empty line
  }
  // Each text block is one line, so a log ending in a newline yields a trailing empty line.
  for (QTextBlock block = log.document()->begin(); block.isValid(); block = block.next()) {
    lines.push_back(block.text().toStdString());
  }
  return lines;
}

}  // namespace platform
