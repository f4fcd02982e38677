// The window side of a drawn frame: the texture manager's flush, the
// display's present and the main window's caption. Headless runs use a view
// that shows nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

class TFrameView {
 public:
  virtual ~TFrameView() = default;

  // The main window is minimised (nothing is drawn then).
  virtual bool IsMinimised() const = 0;
  // Sorts and blits the frame's draw queue onto the back buffer.
  virtual void Flush() = 0;
  // Shows the back buffer in the window.
  virtual void Present() = 0;
  // The display runs in a window (always, here).
  virtual bool IsWindowed() const = 0;
  // The texture manager's message text; empty when it has none.
  virtual std::string RendererMessage() const = 0;
  // The window title for the current edition and language (Shift-JIS).
  virtual std::string WindowTitle() const = 0;
  // Sets the main window's caption (Shift-JIS).
  virtual void SetCaption(std::string_view text) = 0;
  // Lines (Shift-JIS) written over the picture: the developer edition's watches, line i in
  // place i, empty lines leaving their place free; no lines: none. Views without a window
  // show nothing.
  virtual void SetWatchText(const std::vector<std::string>& lines) { (void)lines; }
};

}  // namespace qx
