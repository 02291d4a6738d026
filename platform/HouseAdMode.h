#pragma once

namespace po {

// How the house advertisements behave, for players (ok) and for scripts and tests (`--ads`).
enum class HouseAdMode {
  kOk,        // loads in a second, shows, pays after the countdown
  kFailLoad,  // every load fails after a second: nothing is ever offered
  kFailShow,  // loads, but every showing fails at once with a message
  kSlow,      // as ok, but each load takes several seconds
};

}  // namespace po
