// The tuning constants of the match: one 984-byte block read raw from the data
// archive, every key at a fixed offset. The match and the scenes read keys by
// name (Block.QXJP.GRV); nothing writes the block between loads.
// The block is not part of the match snapshot and never enters the match hash:
// every peer loads the same archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "data/error_kind.h"

namespace qx {

class TNkMemIniFile;

#pragma pack(push, 1)

// QXJP (jumping), block bytes 0..
struct TConstJP {
  std::int32_t GRVWW;        // 0: jump gravity, very weak gravity (default 16)
  std::int32_t GRVW;         // 4: jump gravity, weak gravity (default 16)
  std::int32_t GRV;          // 8: jump gravity, normal gravity (default 16)
  std::int32_t GRVS;         // 12: jump gravity, strong gravity (default 16)
  std::int32_t GRVSS;        // 16: jump gravity, very strong gravity (default 16)
  std::int32_t GRVWWDX;      // 20: jump distance (percent), very weak gravity (default 100)
  std::int32_t GRVWDX;       // 24: jump distance (percent), weak gravity (default 100)
  std::int32_t GRVDX;        // 28: jump distance (percent), normal gravity (default 100)
  std::int32_t GRVSDX;       // 32: jump distance (percent), strong gravity (default 100)
  std::int32_t GRVSSDX;      // 36: jump distance (percent), very strong gravity (default 100)
  std::int32_t BY;           // 40: initial vertical speed of a standing jump (default 420)
  std::int32_t DBY;          // 44: initial vertical speed of a jump from a dash (default 460)
  std::int32_t JUMPCSLTIME;  // 48: frames in which a jump can still be cancelled (default 9)
  std::int32_t NOTKEYH;  // 52: height (pixels) below which a falling jumper takes no control input
                         // (default 8)
};

// QXB (the ball), block bytes 56..
struct TConstB {
  std::int32_t BWGRV;        // 56: gravity of a bouncing ball (default 24)
  std::int32_t ATARIW;       // 60: hit box of a flying ball: width (default 8)
  std::int32_t ATARIH;       // 64: hit box of a flying ball: height (default 16)
  std::int32_t ATARID;       // 68: hit box of a flying ball: depth (default 16)
  std::int32_t ZATARIW;      // 72: hit box of a ball shot along the depth axis: width (default 8)
  std::int32_t ZATARIH;      // 76: hit box of a ball shot along the depth axis: height (default 16)
  std::int32_t ZATARID;      // 80: hit box of a ball shot along the depth axis: depth (default 8)
  std::int32_t FREEATARIW;   // 84: hit box of a loose ball: width (default 16)
  std::int32_t FREEATARIH;   // 88: hit box of a loose ball: height (default 16)
  std::int32_t FREEATARID;   // 92: hit box of a loose ball: depth (default 16)
  std::int32_t XWALLABSDX;   // 96: ball x speed kept at a side wall (percent) (default 50)
  std::int32_t XWALLABSDZ;   // 100: ball z speed kept at a side wall (percent) (default 40)
  std::int32_t ZWALLABSDX;   // 104: ball x speed kept at a end wall (percent) (default 50)
  std::int32_t ZWALLABSDZ;   // 108: ball z speed kept at a end wall (percent) (default 40)
  std::int32_t LOWALLHIGHT;  // 112: height of the low wall (default 32)
  std::int32_t XWALLABSDXLO;  // 116: low wall: x speed kept at a side wall (percent) (default 10)
  std::int32_t XWALLABSDZLO;  // 120: low wall: z speed kept at a side wall (percent) (default 10)
  std::int32_t ZWALLABSDXLO;  // 124: low wall: x speed kept at a end wall (percent) (default 10)
  std::int32_t ZWALLABSDZLO;  // 128: low wall: z speed kept at a end wall (percent) (default 10)
  std::int32_t HIWALLHIGHT;   // 132: height of the high wall (default 96)
  std::int32_t XWALLABSDXHI;  // 136: high wall: x speed kept at a side wall (percent) (default 10)
  std::int32_t XWALLABSDZHI;  // 140: high wall: z speed kept at a side wall (percent) (default 10)
  std::int32_t ZWALLABSDXHI;  // 144: high wall: x speed kept at a end wall (percent) (default 10)
  std::int32_t ZWALLABSDZHI;  // 148: high wall: z speed kept at a end wall (percent) (default 10)
  std::int32_t BWABSDX;       // 152: ball x speed kept at a bounce (percent) (default 30)
  std::int32_t BWABSDY;       // 156: vertical speed lost at a bounce (default 60)
  std::int32_t BWABSDZ;       // 160: ball z speed kept at a bounce (percent) (default 20)
  std::int32_t BWENDDY;       // 164: a ball falling slower than this stops bouncing (default 100)
  std::int32_t BWMAXDY;       // 168: greatest vertical speed after a bounce (default 400)
  std::int32_t
      BWMINDYPERDX;  // 172: least vertical to horizontal speed at a bounce (percent) (default 100)
  std::int32_t CEILING;  // 176: ceiling height for balls (default 400)
};

// QXDAM (damage and knock-back), block bytes 180..
struct TConstDAM {
  std::int32_t FLYGRV;     // 180: gravity of a knocked-back player (default 10)
  std::int32_t DEFKURAIX;  // 184: default hurt box: x offset (default -8)
  std::int32_t DEFKURAIY;  // 188: default hurt box: y offset (default 0)
  std::int32_t DEFKURAIW;  // 192: default hurt box: width (default 16)
  std::int32_t DEFKURAIH;  // 196: default hurt box: height (default 24)
  std::int32_t DEFKURAID;  // 200: default hurt box: depth (default 16)
  std::int32_t
      XWALLABSDX;  // 204: knocked-back player x speed kept at a side wall (percent) (default 50)
  std::int32_t
      XWALLABSDZ;  // 208: knocked-back player z speed kept at a side wall (percent) (default 40)
  std::int32_t
      ZWALLABSDX;  // 212: knocked-back player x speed kept at a end wall (percent) (default 50)
  std::int32_t
      ZWALLABSDZ;  // 216: knocked-back player z speed kept at a end wall (percent) (default 40)
  std::int32_t ROLLSPD;  // 220: rolling speed after a hit (default 32)
  std::int32_t
      WALLBOUNDDY;  // 224: upward speed of a knocked-back player hitting a wall (default 200)
  std::int32_t FLYSPDPER;  // 228: knock-back speed adjustment to gravity (percent) (default 100)
};

// QXNAIYA (automatic actions of infield players), block bytes 232..
struct TConstNAIYA {
  std::int32_t POSITV;       // 232: frames between infield position updates in defence (default 60)
  std::int32_t POSITV2;      // 236: frames between infield position updates in attack (default 240)
  std::int32_t YOKEW;        // 240: dodge zone width (x) (default 40)
  std::int32_t YOKED;        // 244: dodge zone depth (z) (default 32)
  std::int32_t JPYOKEW;      // 248: jump dodge zone width (x) (default 40)
  std::int32_t JPYOKED;      // 252: jump dodge zone depth (z) (default 32)
  std::int32_t JPYOKELANDX;  // 256: landing distance x that rules out a jump dodge (default 32)
  std::int32_t JPYOKELANDZ;  // 260: landing distance z that rules out a jump dodge (default 32)
  std::int32_t SHCOVERJPW;   // 264: x width of the jump to cover a shot (default 40)
  std::int32_t SHCOVERJPD;   // 268: z width of the jump to cover a shot (default 32)
  std::int32_t NONEDGY;      // 272: height at which a ball is not dodged (default 48)
  std::int32_t JUMPDGY;      // 276: height that decides a jump dodge (default 16)
  std::int32_t ECYOKERMT;    // 280: time limit for dodging on the opponents court (default 30)
  std::int32_t MOVCTRLTIME;  // 284: frames before control passes to another player (default 60)
  std::int32_t DSACCITV;     // 288: frames between dash speed increases (default 1)
};

// QXFORMATION (formations), block bytes 292..
struct TConstFORMATION {
  std::int32_t OFIWINGLXF;   // 292: infield attack: front x limit of the wings (default 212)
  std::int32_t OFIWINGLXE;   // 296: infield attack: back x limit of the wings (default 80)
  std::int32_t OFIBEHDIST;   // 300: infield attack: distance of the man behind (default 48)
  std::int32_t OFIBEHLXE;    // 304: infield attack: back x limit of the man behind (default 80)
  std::int32_t OFIPOSITV;    // 308: infield attack: frames between position updates (default 60)
  std::int32_t OFOPSTX;      // 312: outfield attack: x of the post men (default 212)
  std::int32_t OFOPST2ZB;    // 316: two post men: z base (default 12)
  std::int32_t OFOPST2ZD;    // 320: two post men: z spacing (default 40)
  std::int32_t OFOPST3ZB;    // 324: three post men: z base (default 8)
  std::int32_t OFOPST3ZD;    // 328: three post men: z spacing (default 24)
  std::int32_t OFOPST4ZB;    // 332: four post men: z base (default 4)
  std::int32_t OFOPST4ZD;    // 336: four post men: z spacing (default 20)
  std::int32_t OFOCVRDISTX;  // 340: outfield attack: x distance of the cover man (default 48)
  std::int32_t OFODEFX;      // 344: outfield attack: x of the back man (default 128)
  std::int32_t DFRYOKOZ;     // 348: row defence: z of the rear mark (default 16)
  std::int32_t DFRTATEX;     // 352: column defence: x of the rear mark (default 16)
  std::int32_t DFSYOKOZ;     // 356: row defence: z of the side mark (default 16)
  std::int32_t DFSTATEX;     // 360: column defence: x of the side mark (default 16)
  std::int32_t
      DFSYOKOCLZ;  // 364: row defence: z at which the catcher becomes the side mark (default 32)
  std::int32_t
      DFSTATECLX;  // 368: column defence: x at which the catcher becomes the side mark (default 32)
};

// QXGAIYA (outfield players), block bytes 372..
struct TConstGAIYA {
  std::int32_t OPOSITV;  // 372: frames between outfield position updates (default 60)
};

// QXSHOOT (shots), block bytes 376..
struct TConstSHOOT {
  std::int32_t DHSSTP0;   // 376: dash special shot (steps): window start, very early (default 3)
  std::int32_t DHSSTP1;   // 380: dash special shot (steps): window start, early (default 5)
  std::int32_t DHSSTP2;   // 384: dash special shot (steps): window start, normal (default 7)
  std::int32_t DHSSTP3;   // 388: dash special shot (steps): window start, late (default 9)
  std::int32_t DHSSTP4;   // 392: dash special shot (steps): window start, very late (default 11)
  std::int32_t DHSSTP0W;  // 396: dash special shot (steps): window length, very narrow (default 1)
  std::int32_t DHSSTP1W;  // 400: dash special shot (steps): window length, narrow (default 1)
  std::int32_t DHSSTP2W;  // 404: dash special shot (steps): window length, normal (default 2)
  std::int32_t DHSSTP3W;  // 408: dash special shot (steps): window length, wide (default 4)
  std::int32_t DHSSTP4W;  // 412: dash special shot (steps): window length, very wide (default 8)
  std::int32_t DJHSFRM0;  // 416: jump special shot (frames): window start, very early (default 16)
  std::int32_t DJHSFRM1;  // 420: jump special shot (frames): window start, early (default 24)
  std::int32_t DJHSFRM2;  // 424: jump special shot (frames): window start, normal (default 32)
  std::int32_t DJHSFRM3;  // 428: jump special shot (frames): window start, late (default 40)
  std::int32_t DJHSFRM4;  // 432: jump special shot (frames): window start, very late (default 48)
  std::int32_t
      DJHSFRM0W;  // 436: jump special shot (frames): window length, very narrow (default 1)
  std::int32_t DJHSFRM1W;  // 440: jump special shot (frames): window length, narrow (default 2)
  std::int32_t DJHSFRM2W;  // 444: jump special shot (frames): window length, normal (default 4)
  std::int32_t DJHSFRM3W;  // 448: jump special shot (frames): window length, wide (default 8)
  std::int32_t DJHSFRM4W;  // 452: jump special shot (frames): window length, very wide (default 16)
  std::int32_t JNSFRM0;    // 456: jump nice shot (frames): window start, very early (default 7)
  std::int32_t JNSFRM1;    // 460: jump nice shot (frames): window start, early (default 7)
  std::int32_t JNSFRM2;    // 464: jump nice shot (frames): window start, normal (default 7)
  std::int32_t JNSFRM3;    // 468: jump nice shot (frames): window start, late (default 7)
  std::int32_t JNSFRM4;    // 472: jump nice shot (frames): window start, very late (default 7)
  std::int32_t JNSFRM0W;   // 476: jump nice shot (frames): window length, very narrow (default 3)
  std::int32_t JNSFRM1W;   // 480: jump nice shot (frames): window length, narrow (default 3)
  std::int32_t JNSFRM2W;   // 484: jump nice shot (frames): window length, normal (default 3)
  std::int32_t JNSFRM3W;   // 488: jump nice shot (frames): window length, wide (default 3)
  std::int32_t JNSFRM4W;   // 492: jump nice shot (frames): window length, very wide (default 3)
  std::int32_t DNSSTP0;    // 496: dash nice shot (steps): window start, very early (default 11)
  std::int32_t DNSSTP1;    // 500: dash nice shot (steps): window start, early (default 11)
  std::int32_t DNSSTP2;    // 504: dash nice shot (steps): window start, normal (default 11)
  std::int32_t DNSSTP3;    // 508: dash nice shot (steps): window start, late (default 11)
  std::int32_t DNSSTP4;    // 512: dash nice shot (steps): window start, very late (default 11)
  std::int32_t DNSSTP0W;   // 516: dash nice shot (steps): window length, very narrow (default 1)
  std::int32_t DNSSTP1W;   // 520: dash nice shot (steps): window length, narrow (default 1)
  std::int32_t DNSSTP2W;   // 524: dash nice shot (steps): window length, normal (default 1)
  std::int32_t DNSSTP3W;   // 528: dash nice shot (steps): window length, wide (default 1)
  std::int32_t DNSSTP4W;   // 532: dash nice shot (steps): window length, very wide (default 1)
  std::int32_t DJNSFRM0;  // 536: dash-jump nice shot (frames): window start, very early (default 0)
  std::int32_t DJNSFRM1;  // 540: dash-jump nice shot (frames): window start, early (default 0)
  std::int32_t DJNSFRM2;  // 544: dash-jump nice shot (frames): window start, normal (default 0)
  std::int32_t DJNSFRM3;  // 548: dash-jump nice shot (frames): window start, late (default 0)
  std::int32_t DJNSFRM4;  // 552: dash-jump nice shot (frames): window start, very late (default 0)
  std::int32_t
      DJNSFRM0W;  // 556: dash-jump nice shot (frames): window length, very narrow (default 3)
  std::int32_t DJNSFRM1W;  // 560: dash-jump nice shot (frames): window length, narrow (default 3)
  std::int32_t DJNSFRM2W;  // 564: dash-jump nice shot (frames): window length, normal (default 3)
  std::int32_t DJNSFRM3W;  // 568: dash-jump nice shot (frames): window length, wide (default 3)
  std::int32_t
      DJNSFRM4W;          // 572: dash-jump nice shot (frames): window length, very wide (default 3)
  std::int32_t JNNSFRM0;  // 576: jump nice-nice shot (frames): window start, very early (default 0)
  std::int32_t JNNSFRM1;  // 580: jump nice-nice shot (frames): window start, early (default 0)
  std::int32_t JNNSFRM2;  // 584: jump nice-nice shot (frames): window start, normal (default 0)
  std::int32_t JNNSFRM3;  // 588: jump nice-nice shot (frames): window start, late (default 0)
  std::int32_t JNNSFRM4;  // 592: jump nice-nice shot (frames): window start, very late (default 0)
  std::int32_t
      JNNSFRM0W;  // 596: jump nice-nice shot (frames): window length, very narrow (default 3)
  std::int32_t JNNSFRM1W;  // 600: jump nice-nice shot (frames): window length, narrow (default 3)
  std::int32_t JNNSFRM2W;  // 604: jump nice-nice shot (frames): window length, normal (default 3)
  std::int32_t JNNSFRM3W;  // 608: jump nice-nice shot (frames): window length, wide (default 3)
  std::int32_t
      JNNSFRM4W;          // 612: jump nice-nice shot (frames): window length, very wide (default 3)
  std::int32_t SRATE;     // 616: ball power to attack: standing throw (default 25)
  std::int32_t JSRATE;    // 620: ball power to attack: jump throw (default 50)
  std::int32_t DSRATE;    // 624: ball power to attack: dash throw (default 75)
  std::int32_t DJSRATE;   // 628: ball power to attack: dash-jump throw (default 100)
  std::int32_t NSRATE;    // 632: attack multiplier of a nice shot, percent (default 200)
  std::int32_t NNSRATE;   // 636: attack multiplier of a nice-nice shot, percent (default 300)
  std::int32_t CRVLAG;    // 640: frames from the curve key to curving (default 10)
  std::int32_t NOTAGAGL;  // 644: angle of a diagonal throw without target (default 60)
  std::int32_t NOTAGJSAGLY;  // 648: downward angle of a jump shot without target (default 30)
  std::int32_t LIMITAGLX;    // 652: steepest jump-shot angle in x (percent) (default 60)
  std::int32_t LIMITAGLZ;    // 656: steepest jump-shot angle in z (percent) (default 100)
  std::int32_t THROUGHTIME;  // 660: frames after a shot in which the ball hits nobody (default 8)
  std::int32_t SHOOTMAG;     // 664: shot speed multiplier (percent) (default 100)
  std::int32_t
      FLYTAGY;  // 668: height deciding whether a knocked-back player is a target (default 64)
};

// QXPASS (passes), block bytes 672..
struct TConstPASS {
  std::int32_t PAGRV;    // 672: standing pass gravity, any pass (default 40)
  std::int32_t PAGRV23;  // 676: standing pass gravity, between outfielders 2 and 3 (default 40)
  std::int32_t PAGRV14;  // 680: standing pass gravity, infield player and outfielder 4 (default 40)
  std::int32_t PAGRV11;  // 684: standing pass gravity, between infield players (default 40)
  std::int32_t PASPD;    // 688: standing pass speed, any pass (default 64)
  std::int32_t PASPD23;  // 692: standing pass speed, between outfielders 2 and 3 (default 48)
  std::int32_t PASPD14;  // 696: standing pass speed, infield player and outfielder 4 (default 48)
  std::int32_t PASPD11;  // 700: standing pass speed, between infield players (default 48)
  std::int32_t JPAGRV;   // 704: jump pass gravity, any pass (default 40)
  std::int32_t JPAGRV23;    // 708: jump pass gravity, between outfielders 2 and 3 (default 40)
  std::int32_t JPAGRV14;    // 712: jump pass gravity, infield player and outfielder 4 (default 40)
  std::int32_t JPAGRV11;    // 716: jump pass gravity, between infield players (default 40)
  std::int32_t JPASPD;      // 720: jump pass speed, any pass (default 64)
  std::int32_t JPASPD23;    // 724: jump pass speed, between outfielders 2 and 3 (default 48)
  std::int32_t JPASPD14;    // 728: jump pass speed, infield player and outfielder 4 (default 48)
  std::int32_t JPASPD11;    // 732: jump pass speed, between infield players (default 48)
  std::int32_t PACAJPTIME;  // 736: jump pass catch timing, normal gravity (default 15)
  std::int32_t PACAJPTIMEWW;  // 740: jump pass catch timing, very weak gravity (default 15)
  std::int32_t PACAJPTIMEW;   // 744: jump pass catch timing, weak gravity (default 15)
  std::int32_t PACAJPTIMES;   // 748: jump pass catch timing, strong gravity (default 15)
  std::int32_t PACAJPTIMESS;  // 752: jump pass catch timing, very strong gravity (default 15)
  std::int32_t PACANOJPY;    // 756: height below which a jump pass is caught without a jump, normal
                             // gravity (default 40)
  std::int32_t PACANOJPYWW;  // 760: height below which a jump pass is caught without a jump, very
                             // weak gravity (default 40)
  std::int32_t PACANOJPYW;   // 764: height below which a jump pass is caught without a jump, weak
                             // gravity (default 40)
  std::int32_t PACANOJPYS;   // 768: height below which a jump pass is caught without a jump, strong
                             // gravity (default 40)
  std::int32_t PACANOJPYSS;  // 772: height below which a jump pass is caught without a jump, very
                             // strong gravity (default 40)
  std::int32_t PATGSTJPYWW;  // 776: height below which a jump pass aims at standing height, very
                             // weak gravity (default 40)
  std::int32_t PATGSTJPYW;   // 780: height below which a jump pass aims at standing height, weak
                             // gravity (default 40)
  std::int32_t PATGST14;  // 784: x to y ratio of a pass between infield and outfielder 4 (percent)
                          // (default 100)
  std::int32_t PATAGYI;   // 788: aim height of a standing pass to an infield player (default 0)
  std::int32_t JPATAGYI;  // 792: aim height of a jump pass to an infield player (default 16)
  std::int32_t PATAGYO;   // 796: aim height of a standing pass to an outfield player (default 0)
  std::int32_t JPATAGYO;  // 800: aim height of a jump pass to an outfield player (default 16)
  std::int32_t THROUGHTIME;  // 804: frames after a pass in which the ball hits nobody (default 8)
  std::int32_t NAGEAGEDX;    // 808: toss-up speed x (default 50)
  std::int32_t NAGEAGEDY;    // 812: toss-up speed y (default 500)
  std::int32_t NAGEAGEDZ;    // 816: toss-up speed z (default 100)
  std::int32_t NAGEAGEJPDX;  // 820: toss-up speed x in the air (default 50)
  std::int32_t NAGEAGEJPDY;  // 824: toss-up speed y in the air (default 300)
  std::int32_t NAGEAGEJPDZ;  // 828: toss-up speed z in the air (default 100)
  std::int32_t PASSMAG;      // 832: pass speed multiplier (percent) (default 100)
};

// QXFRIC (friction), block bytes 836..
struct TConstFRIC {
  std::int32_t SHFRIC;  // 836: friction of a shot (default 3)
  std::int32_t PAFRIC;  // 840: friction of a pass (default 3)
};

// QXETC (other), block bytes 844..
struct TConstETC {
  std::int32_t FCTOVEKMAG;  // 844: table speed to court speed factor (percent) (default 320)
  std::int32_t DEBUGNUM;    // 848: not read (default 1)
  std::int32_t DEFDELAY;    // 852: input delay of the local pads (frames) (default 0)
};

// QXLAYOUT_1 (in-match display layout), block bytes 856..
struct TConstLAYOUT1 {
  std::int32_t BASEX;     // 856: display origin x (default 96)
  std::int32_t BASEY;     // 860: display origin y (default 4)
  std::int32_t DISTX;     // 864: spacing of player entries x (default 80)
  std::int32_t DISTY;     // 868: spacing of player entries y (default 20)
  std::int32_t DISTX2;    // 872: spacing between the two teams (default 160)
  std::int32_t NAME_BX;   // 876: name offset x (default 16)
  std::int32_t NAME_BY;   // 880: name offset y (default 0)
  std::int32_t FACE_BX;   // 884: face offset x (default 0)
  std::int32_t FACE_BY;   // 888: face offset y (default 0)
  std::int32_t HPBAR_BX;  // 892: life bar offset x (default 16)
  std::int32_t HPBAR_BY;  // 896: life bar offset y (default 8)
  std::int32_t TAIDIFX;   // 900: not read (default 100)
  std::int32_t TAIDIFX2;  // 904: not read (default 200)
  std::int32_t TAIDIFY;   // 908: not read (default 200)
  std::int32_t TAICAP1X;  // 912: not read (default 100)
  std::int32_t TAICAP2X;  // 916: not read (default 100)
};

// QXDBG (rule switches (0 off, 1 on)), block bytes 920..
struct TConstDBG {
  std::uint8_t ALLHS_F;        // 920: every shot is a special shot (default 0)
  std::uint8_t CPUNOCATCH_F;   // 921: CPU players never catch (default 0)
  std::uint8_t CPUALLCATCH_F;  // 922: CPU players catch with high probability (default 0)
  std::uint8_t NODAMAGE_F;     // 923: hits do no damage (default 0)
  std::uint8_t KESO_F;         // 924: revival rule (default 0)
  std::uint8_t Pad[3];         // 925: padding, zero
  std::int32_t KESOTIME;       // 928: frames until a knocked-out player revives (default 180)
  std::int32_t KESOREST;       // 932: revivals allowed (default 3)
  std::int32_t T1DEAD;         // 936: team 1 infield players kept knocked out (default 0)
  std::int32_t T2DEAD;         // 940: team 2 infield players kept knocked out (default 0)
};

// QXCPU (CPU players), block bytes 944..
struct TConstCPU {
  std::int32_t PASSRATIO;     // 944: CPU pass rate (default 10)
  std::int32_t JPRATIO;       // 948: CPU jump rate (default 30)
  std::int32_t JSH_HSTIMING;  // 952: CPU jump shot rate: special shot (default 30)
  std::int32_t JSH_QCTIMING;  // 956: CPU jump shot rate: quick throw (default 30)
  std::int32_t JSH_SLTIMING;  // 960: CPU jump shot rate: late throw (default 30)
  std::int32_t EASY_CATCH;    // 964: CPU catch range: easy (default 22)
  std::int32_t NML_CATCH;     // 968: CPU catch range: normal (default 18)
  std::int32_t HARD_CATCH;    // 972: CPU catch range: hard (default 15)
  std::int32_t ACTWAIT;       // 976: CPU wait before the next action, infield (default 10)
  std::int32_t ACTWAITG;      // 980: CPU wait before the next action, outfield (default 10)
};
// The whole block, sections back to back without gaps. The archive members
// "qxini.vek" and "qxini2.vek" are exactly these bytes (little-endian).
struct TQXConstBlock {
  TConstJP QXJP;                // 0: jumping
  TConstB QXB;                  // 56: the ball
  TConstDAM QXDAM;              // 180: damage and knock-back
  TConstNAIYA QXNAIYA;          // 232: automatic actions of infield players
  TConstFORMATION QXFORMATION;  // 292: formations
  TConstGAIYA QXGAIYA;          // 372: outfield players
  TConstSHOOT QXSHOOT;          // 376: shots
  TConstPASS QXPASS;            // 672: passes
  TConstFRIC QXFRIC;            // 836: friction
  TConstETC QXETC;              // 844: other
  TConstLAYOUT1 QXLAYOUT_1;     // 856: in-match display layout
  TConstDBG QXDBG;              // 920: rule switches
  TConstCPU QXCPU;              // 944: CPU players
};

#pragma pack(pop)

static_assert(sizeof(TQXConstBlock) == 984);
static_assert(offsetof(TQXConstBlock, QXB) == 56);
static_assert(offsetof(TQXConstBlock, QXDAM) == 180);
static_assert(offsetof(TQXConstBlock, QXNAIYA) == 232);
static_assert(offsetof(TQXConstBlock, QXFORMATION) == 292);
static_assert(offsetof(TQXConstBlock, QXGAIYA) == 372);
static_assert(offsetof(TQXConstBlock, QXSHOOT) == 376);
static_assert(offsetof(TQXConstBlock, QXPASS) == 672);
static_assert(offsetof(TQXConstBlock, QXFRIC) == 836);
static_assert(offsetof(TQXConstBlock, QXETC) == 844);
static_assert(offsetof(TQXConstBlock, QXLAYOUT_1) == 856);
static_assert(offsetof(TQXConstBlock, QXDBG) == 920);
static_assert(offsetof(TQXConstBlock, QXCPU) == 944);
static_assert(offsetof(TConstDBG, KESOTIME) == 8);

// The block filled with every key's default value.
TQXConstBlock DefaultConstBlock();

// Graded families. A grade is an option value 0..4 (Gravity, SuprTrig, ...);
// the members are not in grade order in the block, so each family maps its
// grade by name. Gravity-graded families: 0 very weak, 1 weak, 2 normal,
// 3 strong, any other value very strong. Timing families: 0..3 as given, any
// other value grade 4.
std::int32_t JumpGravity(const TQXConstBlock& k, std::int32_t grade);          // GRVWW..GRVSS
std::int32_t JumpDistancePercent(const TQXConstBlock& k, std::int32_t grade);  // GRVWWDX..GRVSSDX
std::int32_t PassCatchJumpTime(const TQXConstBlock& k, std::int32_t grade);    // PACAJPTIME..
std::int32_t PassCatchNoJumpY(const TQXConstBlock& k, std::int32_t grade);     // PACANOJPY..
// PATGSTJPYWW for grade 0, PATGSTJPYW for 1, and 0 for every other grade
// (the family has no normal or strong members).
std::int32_t PassStandAimJumpY(const TQXConstBlock& k, std::int32_t grade);
std::int32_t DashSpecialStart(const TQXConstBlock& k, std::int32_t grade);   // DHSSTPn
std::int32_t DashSpecialWidth(const TQXConstBlock& k, std::int32_t grade);   // DHSSTPnW
std::int32_t JumpSpecialStart(const TQXConstBlock& k, std::int32_t grade);   // DJHSFRMn
std::int32_t JumpSpecialWidth(const TQXConstBlock& k, std::int32_t grade);   // DJHSFRMnW
std::int32_t JumpNiceStart(const TQXConstBlock& k, std::int32_t grade);      // JNSFRMn
std::int32_t JumpNiceWidth(const TQXConstBlock& k, std::int32_t grade);      // JNSFRMnW
std::int32_t DashNiceStart(const TQXConstBlock& k, std::int32_t grade);      // DNSSTPn
std::int32_t DashNiceWidth(const TQXConstBlock& k, std::int32_t grade);      // DNSSTPnW
std::int32_t DashJumpNiceStart(const TQXConstBlock& k, std::int32_t grade);  // DJNSFRMn
std::int32_t DashJumpNiceWidth(const TQXConstBlock& k, std::int32_t grade);  // DJNSFRMnW
std::int32_t JumpNiceNiceStart(const TQXConstBlock& k, std::int32_t grade);  // JNNSFRMn
std::int32_t JumpNiceNiceWidth(const TQXConstBlock& k, std::int32_t grade);  // JNNSFRMnW

// True when every key the match divides by is positive: the five jump
// gravities, BWGRV, FCTOVEKMAG and the frame intervals POSITV, POSITV2,
// OPOSITV, OFIPOSITV, DSACCITV. A block that fails this is refused.
bool DivisorsPositive(const TQXConstBlock& k);

// The member of "data\QXData.nk2" that holds a variant's block.
const char* ConstMemberName(std::uint8_t variant);  // "qxini.vek" or "qxini2.vek"

// The developer edition's ini file of a variant's block, in the game's own spelling.
const char* ConstIniName(std::uint8_t variant);  // "data\dbg\qx.ini" or "data\dbg\qx2.ini"

// Puts every key of the block into the ini, in block order; with describe, each section and
// key also gets its description as its comment.
void WriteConstIniKeys(TNkMemIniFile& ini, const TQXConstBlock& block, bool describe);

// The whole ini file of a block, as a first save writes it.
std::string ConstIniText(const TQXConstBlock& block);

// The table of tuning constants. The game's instance lives from the main
// window's start-up to its shutdown and is saved when destroyed.
class TGlbConst {
 public:
  // SavedFlag 0, Variant 0, then loads variant 0. A failed load leaves the
  // block zero and its outcome in LastLoad(); creating the table never fails.
  TGlbConst();
  // A table that is not loaded: the block all zero, and nothing is saved when
  // it is destroyed (tests, tools).
  struct NoLoad {};
  explicit TGlbConst(NoLoad);
  // Saves (developer edition: the ini exchange and the ini file), then frees.
  ~TGlbConst();
  TGlbConst(const TGlbConst&) = delete;
  TGlbConst& operator=(const TGlbConst&) = delete;

  // Read: loads the variant's block (the archive, or the developer edition's
  // ini file); fails with "File Not Found : " or "File Ver Err : " + the name
  // as reason when nothing usable was loaded, the block then keeps what it held.
  // Without Read: marks the table saved (the developer edition also writes the
  // ini keys and the raw block file). Called at creation and by the game-data load.
  GameDataResult LoadSaveConst(bool read, std::uint8_t variant);

  // The outcome of the last load.
  const GameDataResult& LastLoad() const { return last_load_; }

  TQXConstBlock Block{};             // the constants; readers take keys by name
  std::uint8_t SavedFlag = 0;        // 1 after the first save
  std::uint8_t Variant = 0;          // the variant last loaded (0 or 1)
  std::filesystem::path GameFolder;  // below which the files lie; empty: the program's folder

 private:
  GameDataResult LoadFromArchive(std::uint8_t variant);
  GameDataResult ExchangeIni(bool read, std::uint8_t variant);

  std::unique_ptr<TNkMemIniFile> ini_;  // developer edition only
  GameDataResult last_load_;
  bool save_on_destroy_;
};

}  // namespace qx
