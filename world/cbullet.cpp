#include <cmath>

#include "globals.h"

namespace {

const double TEST_REACH = 40.0;    // the tested point lies this far ahead of the pellet
const double DEBRIS_REACH = 39.0;  // debris starts one pixel short of the tested point
const double FIXED_PER_RADIAN = 40.74;  // radians to the library's 256-step sprite angle
const double PIXEL_LIMIT = 1e9;         // beyond every map, inside the range of int

}  // namespace

int truncate_pixel(double v)
{
    // Written so that NaN fails the test and lands outside the map too.
    if (!(v > -PIXEL_LIMIT && v < PIXEL_LIMIT)) return -(int)PIXEL_LIMIT;
    return (int)v;
}

void cbullet::init(float nx, float ny, float nangle, cplayer* from)
{
    x = nx;
    y = ny;
    angle = nangle;
    shooter = from;
    active = true;
    fresh = true;
}

bool cbullet::screen()
{
    double px = x;
    double py = y;
    return px >= 0 && px < map.get_width() && py >= 0 && py < map.get_height();
}

double cbullet::tested_x() { return (double)x + TEST_REACH * std::cos((double)angle); }

double cbullet::tested_y() { return (double)y + TEST_REACH * std::sin((double)angle); }

int cbullet::tested_tile() { return map.get_map(truncate_pixel(tested_x()), truncate_pixel(tested_y())); }

cplayer* cbullet::player()
{
    double tx = tested_x();
    double ty = tested_y();
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        cplayer* p = &players[i];
        if (p->get_id() == -1 || p == shooter || p->get_health() <= 0) continue;
        double left = p->get_x();
        double top = p->get_y();
        if (left <= tx && tx < left + FIGURE_WIDTH && top <= ty && ty < top + FIGURE_HEIGHT) return p;
    }
    return nullptr;
}

bool cbullet::path_clear()
{
    return screen() && player() == nullptr && tested_tile() <= BLOCKING_ABOVE;
}

void cbullet::advance()
{
    x = (float)((double)x + std::cos((double)angle));
    y = (float)((double)y + std::sin((double)angle));
}

void cbullet::stop()
{
    if (tested_tile() > SOLID_ABOVE) {
        // A wall takes the pellet: debris flies, and no figure is harmed even if one stands there.
        double a = angle;
        map.damage(truncate_pixel((double)x + DEBRIS_REACH * std::cos(a)),
                   truncate_pixel((double)y + DEBRIS_REACH * std::sin(a)));
    } else if (player() != nullptr && is_host()) {
        // Only the host applies hits; the others hear of them through its damage packets.
        cplayer* struck = player();
        if (struck != nullptr) struck->damage(PELLET_DAMAGE);
    }
    active = false;
}

void cbullet::update()
{
    if (!active) return;
    int steps = fresh ? PELLET_FIRST_STEPS : PELLET_STEPS;
    fresh = false;
    while (steps > 0 && path_clear()) {
        advance();
        --steps;
    }
    // A pellet that used up its steps flies on next tick; one stopped with steps left is done.
    if (steps > 0) stop();
}

void cbullet::draw()
{
    if (!active || fresh) return;
    int sx = truncate_pixel(x) - map.get_xs();
    int sy = truncate_pixel(y) - map.get_ys();
    pivot_sprite(bbuffer, bbullet, sx, sy, 0, 0, ftofix((double)angle * FIXED_PER_RADIAN));
}
