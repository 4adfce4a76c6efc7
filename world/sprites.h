#ifndef VOSKAR_SPRITES_H
#define VOSKAR_SPRITES_H

// Turned sprites. The library's pivot_sprite and rotate_sprite take the screen position as an int
// and shift it left by 16 bits into fixed point. C++ leaves that shift undefined for a negative
// number, which is every sprite partly beyond the left or top edge of the screen, and it
// overflows beyond 32767, where the sprite would wrap round onto the screen. These hand the
// library's drawing routine the same fixed-point values, worked out by multiplication, and leave
// out a sprite so far off the screen that it could never show.

#include <allegro.h>

// Screen positions farther than this from the window are never visible; within it the fixed-point
// values cannot overflow.
const int SPRITE_REACH = 16384;
const int FIXED_ONE = 0x10000;

// Radians to the library's 256-step fixed-point angle.
const double FIXED_PER_RADIAN = 40.74;

inline fixed sprite_angle(double radians) { return ftofix(radians * FIXED_PER_RADIAN); }

inline bool sprite_in_reach(int x, int y)
{
    return x > -SPRITE_REACH && x < SPRITE_REACH && y > -SPRITE_REACH && y < SPRITE_REACH;
}

// As pivot_sprite, or pivot_sprite_v_flip when flipped: the sprite's pixel (cx, cy) lands on the
// screen position (x, y), turned by angle.
inline void draw_pivoted(BITMAP* bmp, BITMAP* sprite, int x, int y, int cx, int cy, fixed angle,
                         bool flipped)
{
    if (!sprite_in_reach(x, y)) return;
    bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, x * FIXED_ONE, y * FIXED_ONE, cx * FIXED_ONE,
                                          cy * FIXED_ONE, angle, FIXED_ONE, flipped ? TRUE : FALSE);
}

// As rotate_sprite: the sprite, its top-left corner at (x, y), turned about its centre.
inline void draw_rotated(BITMAP* bmp, BITMAP* sprite, int x, int y, fixed angle)
{
    if (!sprite_in_reach(x, y)) return;
    bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, x * FIXED_ONE + sprite->w * FIXED_ONE / 2,
                                          y * FIXED_ONE + sprite->h * FIXED_ONE / 2, sprite->w * FIXED_ONE / 2,
                                          sprite->h * FIXED_ONE / 2, angle, FIXED_ONE, FALSE);
}

#endif
