#ifndef VOSKAR_MOTION_H
#define VOSKAR_MOTION_H

// What the movers of the world share: the figures, the droplets, the chunks and the particles.

#include <cstdlib>

// Added to the vertical speed of a mover with nothing below it, once per tick, in double.
const double GRAVITY = 0.15;

// A random speed in tenths of a pixel per tick, from -reach / 10 to reach / 10: one draw of rand.
inline float random_speed(int reach) { return (float)((rand() % (2 * reach + 1) - reach) / 10.0); }

// The probes of a square footprint, size x size pixels from its position truncated toward zero:
// each side asks the two end pixels of the row or column just beyond it, and either one being
// solid blocks the mover. Droplets and chunks move with these.
bool box_up(float x, float y, int size);
bool box_down(float x, float y, int size);
bool box_right(float x, float y, int size);
bool box_left(float x, float y, int size);

#endif
