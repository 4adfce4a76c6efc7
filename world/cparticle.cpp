/*
 * Moves a debris speck under gravity one axis at a time, probing the single pixel beside it
 * against pellet-stopping tiles. A wall stops its horizontal speed, a floor or ceiling stops both,
 * and leaving the map or running out of life ends it.
 */
#include "cparticle.h"

#include <cstdlib>

#include "world_state.h"
#include "motion.h"
#include "sweep.h"

namespace {

const int PARTICLE_LIFE = 50;
const int SPEED_REACH = 5;  // eleven speeds from -0.5 to 0.5
const double LOWER_BOUND = -1.0;

// Particles stop at everything that stops pellets.
bool blocks(int x, int y) { return map.blocking(x, y); }

}  // namespace

void cparticle::init(float x, float y)
{
    this->x = x;
    this->y = y;
    vx = random_speed(SPEED_REACH);
    vy = random_speed(SPEED_REACH);
    active = true;
    variant = (rand() & 1) != 0;
    life = PARTICLE_LIFE;
}

void cparticle::update()
{
    if (!active) return;
    // Life is checked before the decrement, so the 51st update after init is the one that retires
    // it.
    if (life == 0) active = false;
    --life;

    if (!blocks((int)x, (int)y + 1)) vy = (float)(vy + GRAVITY);

    if (vx != 0) {
        bool reached = sweep(
            x, vx, map.get_width(), LOWER_BOUND, [this] { return blocks((int)x + 1, (int)y); },
            [this] { return blocks((int)x - 1, (int)y); });
        if (x >= map.get_width() || x <= LOWER_BOUND) active = false;
        if (!reached) vx = 0;
    }
    if (vy != 0) {
        bool reached = sweep(
            y, vy, map.get_height(), LOWER_BOUND, [this] { return blocks((int)x, (int)y + 1); },
            [this] { return blocks((int)x, (int)y - 1); });
        if (y >= map.get_height() || y <= LOWER_BOUND) active = false;
        if (!reached) {
            vy = 0;
            vx = 0;
        }
    }
}

void cparticle::draw()
{
    if (!active) return;
    draw_sprite(bbuffer, bparticle[variant ? 1 : 0], (int)x - map.get_xs(), (int)y - map.get_ys());
}
