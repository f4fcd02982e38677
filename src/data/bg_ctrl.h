// Base of the court background controller: the state every background keeps
// (a level, two picture indexes and a colour) and the links it draws with.
#pragma once

#include <cstdint>

namespace qx {

class TAlpha32VEK;
class TAnti_DelX;
class TGlobal;

class TBGCtrl {
 public:
  // Keeps both links, takes the global state's text renderer, then Reset.
  TBGCtrl(TAlpha32VEK* owner, TGlobal& source);
  virtual ~TBGCtrl() = default;
  TBGCtrl(const TBGCtrl&) = delete;
  TBGCtrl& operator=(const TBGCtrl&) = delete;

  // Level 255, both indexes -1, colour 0.
  virtual void Reset();
  void SetColor(uint32_t color) { Color = color; }

 protected:
  TAlpha32VEK* Owner;        // the texture manager that draws the background (not owned)
  TGlobal& Source;           // the global state
  TAnti_DelX* TextRenderer;  // taken from the global state (not owned)
  uint8_t Level = 255;       // current background level; 255 = none
  int32_t Index1 = -1;       // first picture index; -1 = none
  int32_t Index2 = -1;       // second picture index; -1 = none
  uint32_t Color = 0;        // 24-bit colour, red in bits 16-23
};

}  // namespace qx
