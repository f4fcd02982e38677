/*
 * Maps the sound page's three bars to the configuration and back. Bar positions are the stored
 * volumes divided by 5. A moved volume bar writes its position times 5 into the music or effects
 * volume. The surround bar's raw position is stored as the spread.
 */
#include "app/shell/sound_page.h"

#include "data/glb_record.h"
#include "sound_input/sound_service.h"

namespace qx {

namespace {

constexpr int kMusicBar = 0;
constexpr int kEffectsBar = 1;
constexpr int kVolumeStep = 5;
constexpr int kTestEffectEven = 4;  // the effect played when the music volume is a multiple of 10
constexpr int kTestEffectOdd = 3;
constexpr int kEvenStep = 10;

}  // namespace

platform::SoundPageTexts SoundPageTexts(TLang lang, const std::string& title) {
  if (lang == TLang::kEnglish) {
    return {title, "Sound", {"BGM", "SE", "Surround"}};
  }
  return {title, "サウンド設定", {"BGM", "SE", "サラウンド"}};
}

std::array<int, platform::SoundDialog::kBars> SoundBarPositions(const TGlobalVEK& glb) {
  return {glb.Config.CfgData.BgmVolume / kVolumeStep, glb.Config.CfgData.SeVolume / kVolumeStep,
          glb.Config.CfgData.SePanWidth};
}

void ApplySoundBar(TGlobalVEK& glb, TSoundService& sound, int bar, int position) {
  TQXCfgRec& cfg = glb.Config.CfgData;
  // Position 12 on either volume bar stores 60, and SoundBarPositions reads it back as 60 / 5 =
  // 12.
  if (bar == kMusicBar || bar == kEffectsBar) {
    (bar == kMusicBar ? cfg.BgmVolume : cfg.SeVolume) =
        static_cast<uint16_t>(position * kVolumeStep);
    sound.SetVolume(cfg.BgmVolume, cfg.SeVolume);
    if (bar == kEffectsBar) {
      // The test effect follows the music volume, not the effects one: music 60 plays effect 4,
      // and music 55 plays effect 3.
      sound.RequestSSE(cfg.BgmVolume % kEvenStep == 0 ? kTestEffectEven : kTestEffectOdd);
    }
    return;
  }
  cfg.SePanWidth = static_cast<uint16_t>(position);  // the spread is taken at the next start
}

}  // namespace qx
