#include "cshotgun.h"

#include <cmath>
#include <cstdio>

#include "world_state.h"
#include "packet_text.h"
#include "pool.h"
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

const int FLIPPED_PIVOT_Y = 5;          // the point's row in the vertically flipped sprite
const int SHOT_PACKET = 6;              // the packet type of a shot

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
            if (connection != nullptr) connection->write_packet(EVERYBODY, text);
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
    for (int count = 0; count < PELLETS_PER_SHOT; ++count) {
        int i = first_free(bullets);
        if (i < 0) break;
        int r = rand();
        float spread = (float)(a + (r % SPREAD_DIRECTIONS - SPREAD_CENTRE) * SPREAD_STEP);
        float sx = (float)((double)fx - PELLET_SETBACK * std::cos(a));
        float sy = (float)((double)fy - PELLET_SETBACK * std::sin(a));
        bullets[i].init(sx, sy, spread, holder);
    }
}

void cshotgun::draw()
{
    if (!placed) return;
    fixed turn = sprite_angle(angle);
    int sx = truncate_pixel(x) - map.get_xs();
    int sy = truncate_pixel(y) - map.get_ys();
    if (faces_right(angle))
        draw_pivoted(bbuffer, bshotgun, sx, sy, 0, 0, turn, false);
    else
        draw_pivoted(bbuffer, bshotgun, sx, sy, 0, FLIPPED_PIVOT_Y, turn, true);
}

void cshotgun::get_packet6(char* text)
{
    int id = holder != nullptr ? holder->get_id() : FREE_ID;
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i%+i%+i", SHOT_PACKET, id, packet_field(x), packet_field(y),
             angle_field(angle));
}

void cshotgun::set_packet6(const char* text)
{
    int f[3];
    // A short text holds no shot to apply, and a point far outside every map is not genuine.
    if (read_packet_fields(text, 2, f, 3) != 3) return;
    const int px = f[0], py = f[1], a = f[2];
    if (!packet_position_ok(px) || !packet_position_ok(py)) return;
    fire((float)px, (float)py, angle_of_field(a));
}
