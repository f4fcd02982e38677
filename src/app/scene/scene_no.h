// Scene numbers. Every screen of the game is a scene with a fixed number; the
// scene controller keeps one instance per number in a 21-slot table.
#pragma once

#include <cstdint>

namespace qx {

using TSceneNo = uint8_t;

inline constexpr TSceneNo scMatch = 2;        // the match, also the attract demo
inline constexpr TSceneNo scTitle = 11;       // title screen; the start scene
inline constexpr TSceneNo scModeSelect = 12;  // game-mode select and room menu
inline constexpr TSceneNo scVersus = 13;      // versus card and loading
inline constexpr TSceneNo scTeamSelect = 14;  // team select
inline constexpr TSceneNo scPosSelect = 15;   // formation and order select
inline constexpr TSceneNo scOption = 16;      // game options
inline constexpr TSceneNo scLogin = 17;       // connection menu
inline constexpr TSceneNo scLogout = 18;      // disconnect screen

// Slots of the controller's table: numbers 0 .. 20.
inline constexpr int kSceneSlots = 21;

// The nine numbers that hold a scene, in the order the controller creates them.
inline constexpr TSceneNo kFilledScenes[9] = {scMatch,  scTitle,      scModeSelect,
                                              scVersus, scTeamSelect, scPosSelect,
                                              scOption, scLogin,      scLogout};

}  // namespace qx
