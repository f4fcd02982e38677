// The main window's sound page: its bars show the configuration's music and
// effect volumes (in steps of 5) and the surround spread; each move changes the
// configuration and the sound service at once, and closing the page saves the
// configuration.
#pragma once

#include <array>

#include "app/shell_texts.h"
#include "platform/sound_dialog.h"

namespace qx {

class TGlobalVEK;
class TSoundService;

// The page's texts in the player's language.
platform::SoundPageTexts SoundPageTexts(TLang Lang, const std::string& Title);
// The bars' positions for a configuration.
std::array<int, platform::SoundDialog::kBars> SoundBarPositions(const TGlobalVEK& Glb);
// One bar moved: music and effects take position x 5 and the sound service hears it
// (effects with a test sound); the surround is only stored.
void ApplySoundBar(TGlobalVEK& Glb, TSoundService& Sound, int Bar, int Position);

}  // namespace qx
