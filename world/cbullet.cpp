#include <cmath>

#include "world_state.h"
#include "packet_text.h"
#include "sprites.h"

namespace {

const double TEST_REACH = 40.0;    // the tested point lies this far ahead of the pellet
const double DEBRIS_REACH = 39.0;  // debris starts one pixel short of the tested point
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

cbullet::heading cbullet::direction()
{
    double a = angle;
    return heading{std::cos(a), std::sin(a)};
}

double cbullet::tested_x(const heading& h) { return (double)x + TEST_REACH * h.c; }

double cbullet::tested_y(const heading& h) { return (double)y + TEST_REACH * h.s; }

bool cbullet::tested_solid(const heading& h)
{
    return map.solid(truncate_pixel(tested_x(h)), truncate_pixel(tested_y(h)));
}

bool cbullet::tested_blocking(const heading& h)
{
    return map.blocking(truncate_pixel(tested_x(h)), truncate_pixel(tested_y(h)));
}

cplayer* cbullet::player() { return struck(direction()); }

cplayer* cbullet::player_at(double tx, double ty)
{
    for (int i = 0; i < MAX_PLAYERS; ++i) {
        cplayer* p = &players[i];
        if (p->get_id() == FREE_ID || p == shooter || p->get_health() <= 0) continue;
        double left = p->get_x();
        double top = p->get_y();
        if (left <= tx && tx < left + FIGURE_WIDTH && top <= ty && ty < top + FIGURE_HEIGHT) return p;
    }
    return nullptr;
}

bool cbullet::path_clear(const heading& h)
{
    return screen() && struck(h) == nullptr && !tested_blocking(h);
}

void cbullet::advance(const heading& h)
{
    x = (float)((double)x + h.c);
    y = (float)((double)y + h.s);
}

void cbullet::stop(const heading& h)
{
    if (tested_solid(h)) {
        // A wall takes the pellet: debris flies, and no figure is harmed even if one stands there.
        map.damage(truncate_pixel((double)x + DEBRIS_REACH * h.c), truncate_pixel((double)y + DEBRIS_REACH * h.s));
    } else if (is_host()) {
        // Only the host applies hits; the others hear of them through its damage packets.
        cplayer* victim = struck(h);
        if (victim != nullptr) victim->damage(PELLET_DAMAGE);
    }
    active = false;
}

void cbullet::update()
{
    if (!active) return;
    int steps = fresh ? PELLET_FIRST_STEPS : PELLET_STEPS;
    fresh = false;
    const heading h = direction();
    while (steps > 0 && path_clear(h)) {
        advance(h);
        --steps;
    }
    // A pellet that used up its steps flies on next tick; one stopped with steps left is done.
    if (steps > 0) stop(h);
}

void cbullet::draw()
{
    if (!active || fresh) return;
    int sx = truncate_pixel(x) - map.get_xs();
    int sy = truncate_pixel(y) - map.get_ys();
    draw_pivoted(bbuffer, bbullet, sx, sy, 0, 0, sprite_angle(angle), false);
}
