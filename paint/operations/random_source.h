#pragma once
// The paint program's one random generator, shared by every user in the
// process. It is never seeded: its draws follow the same sequence in every
// run, counted from the program's start.

namespace zuvov {

// The next uniform number in [0, 1).
float Rnd();

// Back to the start state (tests that stand for a fresh program).
void resetRandom();

} // namespace zuvov
