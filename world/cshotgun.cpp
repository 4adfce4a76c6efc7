#include "cshotgun.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "globals.h"
#include "packet_fields.h"
#include "sprites.h"

namespace {

// The point sits 8.06 px from the shoulder, turned 0.52 rad off the reversed aim, on the side
// that keeps the barrel level with the arms in either facing.
const double MUZZLE_DISTANCE = 8.06;
const double MUZZLE_TILT = 0.52;
const double SHOULDER_X = 7.0;
const double SHOULDER_Y_RIGHT = 7.0;
const double SHOULDER_Y_LEFT = 8.0;

const double PELLET_SETBACK = 18.0;  // pellets start this far behind the point, against the aim
const int SPREAD_DIRECTIONS = 7;     // r % 7 - 3: three steps either side of the aim
const int SPREAD_CENTRE = 3;
const double SPREAD_STEP = 0.025;    // radians between neighbouring directions

const double FIXED_PER_RADIAN = 40.74;  // radians to the library's 256-step sprite angle
const int FLIPPED_PIVOT_Y = 5;          // the point's row in the vertically flipped sprite
const double ANGLE_SCALE = 100.0;       // packets carry hundredths of a radian
const int BROADCAST = 1;                // write_packet target: everybody
const int SHOT_PACKET = 6;              // the packet type of a shot

bool within_packet_bounds(int v) { return v >= PACKET_POSITION_MIN && v <= PACKET_POSITION_MAX; }

// A packet field: the value truncated toward zero. Only a value that no int holds (never one the
// game produces) is pinned to the nearest end of the range, or to 0 when it is not a number,
// instead of an undefined conversion.
int packet_field(double v)
{
    if (v != v) return 0;
    if (v >= (double)INT_MAX) return INT_MAX;
    if (v <= (double)INT_MIN) return INT_MIN;
    return (int)v;
}

}  // namespace

cshotgun::cshotgun() : cooldown(0), trigger(false), holder(nullptr), placed(false) {}

void cshotgun::owner(cplayer* h) { holder = h; }

void cshotgun::shoot() { trigger = true; }

void cshotgun::update()
{
    if (holder == nullptr) return;
    angle = holder->get_angle();
    double a = angle;
    double hx = holder->get_x();
    double hy = holder->get_y();
    if (faces_right(angle)) {
        x = (float)(hx + SHOULDER_X - MUZZLE_DISTANCE * std::cos(a - MUZZLE_TILT));
        y = (float)(hy + SHOULDER_Y_RIGHT - MUZZLE_DISTANCE * std::sin(a - MUZZLE_TILT));
    } else {
        x = (float)(hx + SHOULDER_X - MUZZLE_DISTANCE * std::cos(a + MUZZLE_TILT));
        y = (float)(hy + SHOULDER_Y_LEFT - MUZZLE_DISTANCE * std::sin(a + MUZZLE_TILT));
    }
    placed = true;

    if (trigger) {
        if (cooldown == 0) {
            fire(x, y, angle);
            play_positional(sshotgun, x, y);
            char text[PACKET_BUFFER];
            get_packet6(text);
            if (connection != nullptr) connection->write_packet(BROADCAST, text);
            cooldown = SHOTGUN_COOLDOWN;
        } else {
            --cooldown;
        }
        // A request that meets a running cooldown is dropped, not kept for later.
        trigger = false;
    } else if (cooldown > 0) {
        --cooldown;
    }
}

void cshotgun::fire(float fx, float fy, float fangle)
{
    double a = fangle;
    int count = 0;
    for (int i = 0; i < MAX_BULLETS && count < PELLETS_PER_SHOT; ++i) {
        if (bullets[i].get_active()) continue;
        int r = rand();
        float spread = (float)(a + (r % SPREAD_DIRECTIONS - SPREAD_CENTRE) * SPREAD_STEP);
        float sx = (float)((double)fx - PELLET_SETBACK * std::cos(a));
        float sy = (float)((double)fy - PELLET_SETBACK * std::sin(a));
        bullets[i].init(sx, sy, spread, holder);
        ++count;
    }
}

void cshotgun::draw()
{
    if (!placed) return;
    fixed turn = ftofix((double)angle * FIXED_PER_RADIAN);
    int sx = truncate_pixel(x) - map.get_xs();
    int sy = truncate_pixel(y) - map.get_ys();
    if (faces_right(angle))
        draw_pivoted(bbuffer, bshotgun, sx, sy, 0, 0, turn, false);
    else
        draw_pivoted(bbuffer, bshotgun, sx, sy, 0, FLIPPED_PIVOT_Y, turn, true);
}

void cshotgun::get_packet6(char* text)
{
    int id = holder != nullptr ? holder->get_id() : -1;
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i%+i%+i", SHOT_PACKET, id, packet_field(x), packet_field(y),
             packet_field((double)angle * ANGLE_SCALE));
}

void cshotgun::set_packet6(const char* text)
{
    int f[3];
    // A short text holds no shot to apply, and a point far outside every map is not genuine.
    if (read_packet_fields(text, 2, f, 3) != 3) return;
    const int px = f[0], py = f[1], a = f[2];
    if (!within_packet_bounds(px) || !within_packet_bounds(py)) return;
    fire((float)px, (float)py, (float)(a / ANGLE_SCALE));
}
