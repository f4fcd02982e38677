// Texts between the game's Shift-JIS and the widgets of the online windows.
// Window-thread only; used inside this folder.
#pragma once

#include <string>
#include <vector>

#include <QString>

class QPlainTextEdit;

namespace platform {

// CP932 bytes as a QString for a widget.
QString FromCp932(const std::string& cp932);
// A widget's text as CP932 bytes.
std::string ToCp932(const QString& text);
// The lines of a log, UTF-8.
std::vector<std::string> TextLines(const QPlainTextEdit& log);

}  // namespace platform
