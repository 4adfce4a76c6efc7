#ifndef VOSKAR_SWEEP_H
#define VOSKAR_SWEEP_H

// The stepped movement shared by everything that moves through the tile map except pellets.
// One axis is swept toward p + v at most one pixel per step; before every step the probe of the
// leading side is asked at the position reached so far. upper is the bound below which a
// forward step may start, lower the bound above which a back step may start.
//
// Returns true when the sweep reached its target, false when it stopped short. A velocity of
// exactly zero must not be swept at all: the caller skips the axis and its reactions.
//
// A step that would not change the stored float (a position so large that one pixel is lost in
// its rounding) ends the sweep short, so no position can keep the sweep busy for ever.
template <class Forward, class Back>
bool sweep(float& p, float v, double upper, double lower, Forward forward, Back back)
{
    const float target = (float)((double)p + (double)v);
    if (v > 0) {
        while (target > p && p < upper && !forward()) {
            double s = (double)target - (double)p;
            if (s > 1.0) s = 1.0;
            float next = (float)((double)p + s);
            if (next == p) break;
            p = next;
        }
    } else {
        while (p > target && p > lower && !back()) {
            double s = (double)target - (double)p;
            if (s < -1.0) s = -1.0;
            float next = (float)((double)p + s);
            if (next == p) break;
            p = next;
        }
    }
    return p == target;
}

#endif
