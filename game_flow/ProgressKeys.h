#pragma once

#include "input_hud/ScreenKeys.h"
#include "platform/store/StoreKey.h"

// Every value the game keeps in the settings store: its name in the file and what a read yields
// while the file has none. All reads and writes of progress name one of these.
namespace lh::progress {

inline constexpr StoreKey Coin{"Coin", 0};       // coin balance
inline constexpr StoreKey levels{"levels", 0};   // highest unlocked level (0, 1: level 1)
inline constexpr StoreKey control{"control", 0}; // 0 touch buttons, 1 steering wheel
inline constexpr StoreKey Truck1{"Truck1", 0};   // 1: truck number 2 is bought
inline constexpr StoreKey Truck2{"Truck2", 0};   // 1: truck number 3 is bought
using screen_keys::screenresolutionHi;           // first run's screen (the kit's resolution scaler)
using screen_keys::screenresolutionWid;

// The whole table, for checks that a store holds nothing else.
inline constexpr const StoreKey* kAll[] = {
    &Coin, &levels, &control, &Truck1, &Truck2, &screenresolutionWid, &screenresolutionHi};

} // namespace lh::progress
