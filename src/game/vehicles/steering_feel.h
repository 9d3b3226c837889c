// How the player's steering answers at speed. Full steering (a held key, a
// stick at its stop, or the tilt filter's full value) asks the kit for no
// more than a set sideways pull: the faster the bike, the less of the kit's
// lock it gets, so full lock at top speed holds a wide bend instead of
// throwing the bike at the wall. The yaw assist then brakes a turn that runs
// away beyond that pull (the rear stepping out), so the bike does not swap
// ends.
#pragma once

namespace kelvane {

// Share (0..1) of the kit's full lock `lockDegrees` that full steering gets at
// `speed` (world units per second) on a bike with `wheelBase` metres between
// its wheels, so that full lock asks for a bend of radius speed² / `pull`
// (pull in metres per second²).
float SpeedSteerShare(float speed, float lockDegrees, float wheelBase, float pull);

// Yaw acceleration (radians per second², + turning right) that takes the
// bike's `yawRate` (radians per second, + right) back towards the fastest turn
// a sideways pull of `pull` allows at `speed`; 0 within it. `rate` (1/s) is
// how much of the excess is taken off per second.
float YawAssist(float speed, float yawRate, float pull, float rate);

}  // namespace kelvane
