/*
 * Answers, for each side of a square mover, whether the tile map is solid just beyond it; the four
 * probes share no state and can be called in any order.
 */
#include "motion.h"

#include "world_state.h"

bool box_up(float x, float y, int size)
{
    int px = (int)x, py = (int)y;
    return map.solid(px, py - 1) || map.solid(px + size - 1, py - 1);
}

bool box_down(float x, float y, int size)
{
    int px = (int)x, py = (int)y;
    // For size 4 at (10.7, 5.2): px 10, py 5, so the probes are (10, 9) and (13, 9).
    return map.solid(px, py + size) || map.solid(px + size - 1, py + size);
}

bool box_right(float x, float y, int size)
{
    int px = (int)x, py = (int)y;
    return map.solid(px + size, py) || map.solid(px + size, py + size - 1);
}

// The cast truncates toward zero, so x = -0.5 probes column -1, as x = 0 would.
bool box_left(float x, float y, int size)
{
    int px = (int)x, py = (int)y;
    return map.solid(px - 1, py) || map.solid(px - 1, py + size - 1);
}
