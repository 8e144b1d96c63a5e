#pragma once
// The paint program's one random generator, shared by every user in the
// process. It is never seeded: its draws follow the same sequence in every
// run, counted from the program's start.

namespace zuvov {

// The next uniform number in [0, 1).
float Rnd();

// Back to the start state (tests that stand for a fresh program).
void resetRandom();

// The generator's state, for a routine that draws a known number of values
// in parts: each part starts from the state jumped ahead by the draws
// before it, and the generator then moves on by all of them.
using RandomState = unsigned;
RandomState randomState();
void setRandomState(RandomState state);
RandomState randomJump(RandomState state, unsigned long long draws);
// One draw from a state of one's own: the value's 24 bits (the number in
// [0, 1) is this / 2^24, as Rnd() gives it).
unsigned nextRandomBits(RandomState& state);

} // namespace zuvov
