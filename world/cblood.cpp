#include "cblood.h"

#include <cstdlib>
#include <functional>

#include "globals.h"
#include "sweep.h"

namespace {

const int BLOOD_LIFE = 200;
const int SPREAD = 11;           // eleven speeds from -0.5 to 0.5 in tenths
const int SPREAD_CENTRE = 5;
const double SPREAD_STEP = 10.0;
const double GRAVITY = 0.15;
const double LOWER_BOUND = -2.0;  // the footprint is 2 pixels wide and high
const int SIZE = 2;

bool solid(int x, int y) { return map.get_map(x, y) > SOLID_ABOVE; }

float random_speed() { return (float)((rand() % SPREAD - SPREAD_CENTRE) / SPREAD_STEP); }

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
    vx = random_speed();
    vy = random_speed();
    life = BLOOD_LIFE;
    active = true;
    variant = (rand() & 1) != 0;
}

bool cblood::up()
{
    int px = (int)x, py = (int)y;
    return solid(px, py - 1) || solid(px + 1, py - 1);
}

bool cblood::down()
{
    int px = (int)x, py = (int)y;
    return solid(px, py + SIZE) || solid(px + 1, py + SIZE);
}

bool cblood::right()
{
    int px = (int)x, py = (int)y;
    return solid(px + SIZE, py) || solid(px + SIZE, py + 1);
}

bool cblood::left()
{
    int px = (int)x, py = (int)y;
    return solid(px - 1, py) || solid(px - 1, py + 1);
}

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
