#pragma once
// The rule patches: docking, missile slots, laser slots, the asteroid rule and
// shields. Each reads and writes the file image at the loaded file's patch
// points. A writer checks every offset and value before it writes any byte:
// a refused value or an offset outside the image raises RangeError with the
// image unchanged.

#include <cstdint>

#include "container/state.h"

namespace dozor {

// Docking rules.
bool GetM2Dock(const TState& st);
bool GetM6Dock(const TState& st);
void SetM2Dock(TState& st, bool on);
void SetM6Dock(TState& st, bool on);

// Missile slots.
std::int32_t GetMissileCount(const TState& st);
void SetMissileCount(TState& st, std::int32_t n);

// Laser slots and the asteroid rule.
std::uint32_t LowBitsMask(std::int32_t m);
std::int32_t GetLaserCount(const TState& st);
void SetLaserCount(TState& st, std::int32_t n);
bool GetAsteroidRule(const TState& st);
void SetAsteroidRule(TState& st, bool on);

// Shields.
enum class ShieldKind { OrbitalLaser, Satellite, Station };
std::int32_t GetShieldNum(const TState& st, ShieldKind kind);
std::int32_t GetShieldType(const TState& st, ShieldKind kind);
void SetShieldNum(TState& st, ShieldKind kind, std::int32_t v);
void SetShieldType(TState& st, ShieldKind kind, std::int32_t v);

}  // namespace dozor
