#pragma once

#include <cstdint>

namespace engine {

// Ids are never reused within a world, so a stale id finds nothing instead of a stranger.
using ObjectId = std::uint64_t;
inline constexpr ObjectId kNoObject = 0;

}  // namespace engine
