// What the game asks of the desktop: start another program of its own folder,
// open a document with the user's viewer, and show a message box.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts the program detached (it outlives the game); false when it could not start.
// on_end, when given, runs on the window thread once the program has ended (while the
// application still runs).
bool StartProgram(const std::filesystem::path& program, std::function<void()> on_end = {});

// Closes the modal dialogs and boxes that are open, as if each were cancelled.
void CancelModalDialogs();

// Opens the file with the desktop's viewer for its type; false when nothing could open it.
bool OpenDocument(const std::filesystem::path& file);

// A modal information box (UTF-8 texts) on the window thread. Without a screen that
// someone could answer (offscreen and minimal platforms) nothing is shown.
void ShowInfoBox(std::string_view title_utf8, std::string_view text_utf8);

// A modal question with one button per answer (UTF-8); the index of the answer chosen, or
// fallback when no one could answer (no screen, or the box was closed).
int AskChoice(std::string_view title_utf8, std::string_view text_utf8,
              const std::vector<std::string>& answers, int fallback);

}  // namespace platform
