#include "cblood.h"

#include <cstdlib>
#include <functional>

#include "world_state.h"
#include "motion.h"
#include "sweep.h"

namespace {

const int BLOOD_LIFE = 200;
const int SPEED_REACH = 5;        // eleven speeds from -0.5 to 0.5
const double LOWER_BOUND = -2.0;  // the footprint is 2 pixels wide and high
const int SIZE = 2;

}  // namespace

int cblood::free_hint = 0;

int cblood::first_free()
{
    for (int i = free_hint; i < MAX_BLOOD; ++i) {
        if (blood[i].active) continue;
        // Still free until the caller starts it; the next search starts here and passes it by.
        free_hint = i;
        return i;
    }
    free_hint = MAX_BLOOD;
    return -1;
}

void cblood::retire()
{
    active = false;
    // Only elements of the pool take part in its search.
    std::less<const cblood*> before;
    if (before(this, blood) || !before(this, blood + MAX_BLOOD)) return;
    int index = (int)(this - blood);
    if (index < free_hint) free_hint = index;
}

void cblood::init(float x, float y)
{
    this->x = x;
    this->y = y;
    vx = random_speed(SPEED_REACH);
    vy = random_speed(SPEED_REACH);
    life = BLOOD_LIFE;
    active = true;
    variant = (rand() & 1) != 0;
}

bool cblood::up() { return box_up(x, y, SIZE); }

bool cblood::down() { return box_down(x, y, SIZE); }

bool cblood::right() { return box_right(x, y, SIZE); }

bool cblood::left() { return box_left(x, y, SIZE); }

void cblood::update()
{
    if (!active) return;
    if (life == 0) retire();
    --life;

    if (!down()) vy = (float)(vy + GRAVITY);

    if (vx != 0) {
        bool reached = sweep(x, vx, map.get_width(), LOWER_BOUND, [this] { return right(); },
                             [this] { return left(); });
        if (x >= map.get_width() || x <= LOWER_BOUND) retire();
        if (!reached) vx = 0;
    }
    if (vy != 0) {
        bool reached = sweep(y, vy, map.get_height(), LOWER_BOUND, [this] { return down(); },
                             [this] { return up(); });
        if (y >= map.get_height() || y <= LOWER_BOUND) retire();
        // A droplet sticks where it lands or where it hits a ceiling.
        if (!reached) {
            vy = 0;
            vx = 0;
        }
    }
}

void cblood::draw()
{
    if (!active) return;
    draw_sprite(bbuffer, bblood[variant ? 1 : 0], (int)x - map.get_xs(), (int)y - map.get_ys());
}
