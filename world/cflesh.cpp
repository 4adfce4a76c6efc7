/*
 * Moves a flesh chunk under gravity one axis at a time, horizontal first, then vertical, using the
 * 5 x 5 box probes for contact. A contact bounces it, and leaving the map or resting on ground
 * ends it. While moving, it turns its angle and may start a blood droplet from the shared pool.
 */
#include "cflesh.h"

#include <cmath>
#include <cstdlib>

#include "world_state.h"
#include "motion.h"
#include "sprites.h"
#include "sweep.h"

namespace {

const int SPEED_REACH = 50;       // 101 speeds from -5.0 to 5.0
const double LOWER_BOUND = -5.0;  // the footprint is 5 pixels wide and high
const int SIZE = 5;
const double REST_SPEED = 0.2;
const double BOUNCE = 0.7;        // the share of each speed kept at a contact
const double SPIN = 0.025;
const float TRAIL_OFFSET = 1;

// The trail: the first free droplet, if any, starts at the point.
void start_droplet(float x, float y)
{
    int i = cblood::first_free();
    if (i >= 0) blood[i].init(x, y);
}

}  // namespace

void cflesh::init(float x, float y)
{
    this->x = x;
    this->y = y;
    vx = random_speed(SPEED_REACH);
    vy = random_speed(SPEED_REACH);
    angle = 0;
    active = true;
}

bool cflesh::up() { return box_up(x, y, SIZE); }

bool cflesh::down() { return box_down(x, y, SIZE); }

bool cflesh::right() { return box_right(x, y, SIZE); }

bool cflesh::left() { return box_left(x, y, SIZE); }

void cflesh::update()
{
    if (!active) return;
    // A nearly still chunk on ground is retired, though the rest of this update still runs.
    if (std::fabs(vx) < REST_SPEED && std::fabs(vy) < REST_SPEED && down()) active = false;

    if (!down()) vy = (float)(vy + GRAVITY);

    if (vx != 0) {
        bool reached = sweep(x, vx, map.get_width(), LOWER_BOUND, [this] { return right(); },
                             [this] { return left(); });
        if (x >= map.get_width() || x <= LOWER_BOUND) active = false;
        // A blocked sweep reverses this speed and damps the other: vx 2.0, vy 1.0 becomes vx -1.4,
        // vy 0.7.
        if (!reached) {
            vx = (float)(vx * -BOUNCE);
            vy = (float)(vy * BOUNCE);
        }
    }
    if (vy != 0) {
        bool reached = sweep(y, vy, map.get_height(), LOWER_BOUND, [this] { return down(); },
                             [this] { return up(); });
        if (y >= map.get_height() || y <= LOWER_BOUND) active = false;
        if (!reached) {
            vy = (float)(vy * -BOUNCE);
            vx = (float)(vx * BOUNCE);
        }
    }

    angle = (float)(angle + SPIN);

    // About half the updates leave a droplet, placed one pixel into the box.
    if (rand() % 2 == 0) start_droplet(x + TRAIL_OFFSET, y + TRAIL_OFFSET);
}

void cflesh::draw()
{
    if (!active) return;
    draw_rotated(bbuffer, bflesh, (int)x - map.get_xs(), (int)y - map.get_ys(), sprite_angle(angle));
}
