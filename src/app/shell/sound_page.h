// The main window's sound page: its bars show the configuration's music and
// effect volumes (in steps of 5) and the surround spread; each move changes the
// configuration and the sound service at once, and closing the page saves the
// configuration.
#pragma once

#include <array>

#include "app/shell/shell_texts.h"
#include "platform/sound_dialog.h"

namespace qx {

class TGlobalVEK;
class TSoundService;

// The page's texts in the player's language.
platform::SoundPageTexts SoundPageTexts(TLang lang, const std::string& title);
// The bars' positions for a configuration.
std::array<int, platform::SoundDialog::kBars> SoundBarPositions(const TGlobalVEK& glb);
// One bar moved: music and effects take position x 5 and the sound service hears it
// (effects with a test sound); the surround is only stored.
void ApplySoundBar(TGlobalVEK& glb, TSoundService& sound, int bar, int position);

}  // namespace qx
