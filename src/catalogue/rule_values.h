// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game's unpatched value of every rule dozor changes, and the ranges the
// window and its handlers take for it. This is the one home of these facts:
// "Restore default", the settings file's defaults, the load's modification
// tests, the patches and the window's boxes all read them here.

#include <cstdint>

#include "catalogue/ships.h"

namespace dozor {

// A number rule: its value in an unpatched game file, the range the window's
// arrows offer, and the range a handler accepts (a typed number outside it is
// brought to the nearest bound of this range).
struct TNumberRule {
  std::int32_t Game;
  std::int32_t OfferedMin;
  std::int32_t OfferedMax;
  std::int32_t AcceptedMin;
  std::int32_t AcceptedMax;
};

// Number of ship lines: the game's 114, up to 200 more.
inline constexpr TNumberRule kLineCountRule{kGameLineCount, kGameLineCount, kShipLineCount, kGameLineCount,
                                            kShipLineCount};
// Missile and laser types: the arrows keep to the game's range, a typed count
// may go down to 1.
inline constexpr TNumberRule kMissileCountRule{8, 8, 31, 1, 31};
inline constexpr TNumberRule kLaserCountRule{24, 24, 31, 1, 31};
// Shields: number and type for orbital lasers, satellites and stations.
inline constexpr TNumberRule kOrbitalShieldNumRule{1, 1, 10, 1, 10};
inline constexpr TNumberRule kOrbitalShieldTypeRule{2, 0, 3, 0, 3};
inline constexpr TNumberRule kSatelliteShieldNumRule{1, 1, 10, 1, 10};
inline constexpr TNumberRule kSatelliteShieldTypeRule{0, 0, 3, 0, 3};
inline constexpr TNumberRule kStationShieldNumRule{5, 1, 30, 1, 30};
inline constexpr TNumberRule kStationShieldTypeRule{3, 0, 3, 0, 3};

// A docking rule: the class id that the game's constant word names, and the
// one written when the rule is on.
struct TDockRule {
  std::int32_t GameClass;
  std::int32_t OnClass;
};
// M2: 2034 becomes 2133, which lets TS and TP dock as well.
inline constexpr TDockRule kM2DockRule{2034, 2133};
// M6: M5 alone (2025) becomes 2034, which stands for M5, M4 and M3.
inline constexpr TDockRule kM6DockRule{2025, 2034};

// On/off rules: every one is off in an unpatched game file.
inline constexpr bool kGameM2Dock = false;
inline constexpr bool kGameM6Dock = false;
inline constexpr bool kGameAsteroidRule = false;

}  // namespace dozor
