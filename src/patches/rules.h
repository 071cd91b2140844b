// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rule patches: docking, missile slots, laser slots, the asteroid rule and
// shields. Each reads and writes the file image at the loaded file's patch
// points. A writer checks every offset and value before it writes any byte:
// a refused value or an offset outside the image raises RangeError with the
// image unchanged.

#include <cstdint>

namespace dozor {

struct TDocument;

// Docking rules.
bool GetM2Dock(const TDocument& doc);
bool GetM6Dock(const TDocument& doc);
void SetM2Dock(TDocument& doc, bool on);
void SetM6Dock(TDocument& doc, bool on);

// Missile slots.
std::int32_t GetMissileCount(const TDocument& doc);
void SetMissileCount(TDocument& doc, std::int32_t n);

// Laser slots and the asteroid rule.
std::uint32_t LowBitsMask(std::int32_t m);
std::int32_t GetLaserCount(const TDocument& doc);
void SetLaserCount(TDocument& doc, std::int32_t n);
bool GetAsteroidRule(const TDocument& doc);
void SetAsteroidRule(TDocument& doc, bool on);

// Shields.
enum class ShieldKind { OrbitalLaser, Satellite, Station };
std::int32_t GetShieldNum(const TDocument& doc, ShieldKind kind);
std::int32_t GetShieldType(const TDocument& doc, ShieldKind kind);
void SetShieldNum(TDocument& doc, ShieldKind kind, std::int32_t v);
void SetShieldType(TDocument& doc, ShieldKind kind, std::int32_t v);

}  // namespace dozor
