/*
 * Connects the sound page's three bars to the configuration record. A bar's position is the stored
 * volume divided by 5. A moved volume bar stores its position times 5 and updates the sound
 * service. The surround bar's position is stored unchanged.
 */
#include "app/sound_page.h"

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

platform::SoundPageTexts SoundPageTexts(TLang Lang, const std::string& Title) {
  if (Lang == TLang::English) {
    return {Title, "Sound", {"BGM", "SE", "Surround"}};
  }
  return {Title, "サウンド設定", {"BGM", "SE", "サラウンド"}};
}

std::array<int, platform::SoundDialog::kBars> SoundBarPositions(const TGlobalVEK& Glb) {
  return {Glb.CfgData.BgmVolume / kVolumeStep, Glb.CfgData.SeVolume / kVolumeStep,
          Glb.CfgData.SePanWidth};
}

void ApplySoundBar(TGlobalVEK& Glb, TSoundService& Sound, int Bar, int Position) {
  TQXCfgRec& cfg = Glb.CfgData;
  // Either volume bar at position 9 stores 45, which SoundBarPositions shows again as 45 / 5 = 9.
  if (Bar == kMusicBar || Bar == kEffectsBar) {
    (Bar == kMusicBar ? cfg.BgmVolume : cfg.SeVolume) =
        static_cast<uint16_t>(Position * kVolumeStep);
    Sound.SetVolume(cfg.BgmVolume, cfg.SeVolume);
    if (Bar == kEffectsBar) {
      // The test effect depends on the music volume: music 70 plays effect 4, and music 35 plays
      // effect 3.
      Sound.RequestSSE(cfg.BgmVolume % kEvenStep == 0 ? kTestEffectEven : kTestEffectOdd);
    }
    return;
  }
  cfg.SePanWidth = static_cast<uint16_t>(Position);  // the spread is taken at the next start
}

}  // namespace qx
