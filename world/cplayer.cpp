#include "cplayer.h"

#include <cmath>
#include <cstdio>

#include "cshotgun.h"
#include "world_state.h"
#include "motion.h"
#include "packet_text.h"
#include "pool.h"
#include "sprites.h"
#include "sweep.h"

namespace {

// Control and movement.
const float JUMP_SPEED = -5.25f;
const float RUN_SPEED = 1.0f;
const int WALK_STEP = 5;  // walk: +5 running right, -5 running left, 0 standing
const int FALL_DAMAGE = 100;

// The side probes test the top row, this row and the bottom row of the body box.
const int SIDE_MIDDLE_DY = 16;

// The aim point, from the figure's position.
const int AIM_DX = 7;
const int AIM_DY = 8;

// Leg animation: 195 standing, 200 to 495 walking; the legs image is anim / 100.
const int ANIM_STAND = 195;
const int ANIM_FIRST = 200;
const int ANIM_LAST = 495;
const int ANIM_STEPS_PER_IMAGE = 100;
const int LEG_IMAGES = 4;

// Scrolling: the body box's top-left corner sits at window (313, 226), so the box's centre is
// the window's centre, unless that would show space beyond the map. The far margins are what is
// left of the window beyond that column and row.
const int VIEW_LEFT = 313;
const int VIEW_TOP = 226;
const int VIEW_RIGHT_MARGIN = SCREEN_WIDTH - VIEW_LEFT - 1;   // 326
const int VIEW_BOTTOM_MARGIN = SCREEN_HEIGHT - VIEW_TOP - 1;  // 253

// Hit effects.
const int DROPLETS_PER_HIT = 5;
const int CHUNKS_PER_DEATH = 10;

// Sprite offsets from the figure's truncated position.
const int HEAD_RIGHT_DX = 5;
const int HEAD_LEFT_DX = 4;
const int BODY_DX = 3;
const int BODY_DY = 6;
const int LEGS_DY = 16;
const int LEGS_RIGHT_DX[LEG_IMAGES] = {0, -1, -3, -2};
const int LEGS_LEFT_DX[LEG_IMAGES] = {0, 0, -3, -1};
const int ARMS_DX = 7;
const int ARMS_RIGHT_DY = 7;
const int ARMS_LEFT_DY = 8;
const int ARMS_PIVOT_X = 6;
const int ARMS_RIGHT_PIVOT_Y = 1;
const int ARMS_LEFT_PIVOT_Y = 4;
const int CROSSHAIR_CENTRE = 2;

int walk_of(float vx)
{
    if (vx > 0) return WALK_STEP;
    if (vx < 0) return -WALK_STEP;
    return 0;
}

void announce(const char* text)
{
    if (connection) connection->write_packet(EVERYBODY, text);
}

// The scroll offset of one axis: the figure at `near` pixels from the window's edge, except near
// the map's edges. A map smaller than the window keeps offset 0 rather than showing cells left
// of or above the grid.
int scroll_offset(float p, int near, int far_margin, int map_size, int window)
{
    int offset;
    if (p < near) offset = 0;
    else if (p < map_size - far_margin) offset = (int)p - near;
    else offset = map_size - window;
    return offset < 0 ? 0 : offset;
}

}  // namespace

cplayer::cplayer()
    : x(0), y(0), vx(0), vy(0), angle(0), id(FREE_ID), anim(0), walk(0), health(0), local(false),
      weapon(nullptr)
{
}

void cplayer::init(int new_id, bool is_local)
{
    id = new_id;
    health = RESPAWN_DELAY;
    local = is_local;
}

void cplayer::deinit()
{
    id = FREE_ID;
    delete weapon;
    weapon = nullptr;
}

void cplayer::spawn(float sx, float sy)
{
    x = sx;
    y = sy;
    vx = 0;
    vy = 0;
    angle = 0;
    anim = ANIM_STAND;
    walk = 0;
    health = FULL_HEALTH;
    give_new_shotgun();
}

void cplayer::give_new_shotgun()
{
    delete weapon;
    weapon = new cshotgun;
    weapon->owner(this);
}

bool cplayer::up()
{
    int px = (int)x;
    int py = (int)y - 1;
    return map.solid(px, py) || map.solid(px + FIGURE_WIDTH - 1, py);
}

bool cplayer::down()
{
    int px = (int)x;
    int py = (int)y + FIGURE_HEIGHT;
    return map.solid(px, py) || map.solid(px + FIGURE_WIDTH - 1, py);
}

bool cplayer::side(int px)
{
    int py = (int)y;
    return map.solid(px, py) || map.solid(px, py + SIDE_MIDDLE_DY) || map.solid(px, py + FIGURE_HEIGHT - 1);
}

bool cplayer::right() { return side((int)x + FIGURE_WIDTH); }

bool cplayer::left() { return side((int)x - 1); }

void cplayer::update()
{
    if (id == FREE_ID) return;
    if (is_host()) respawn_countdown();
    if (health <= 0) return;
    if (local) control();
    move();
    if (local) screen();
}

void cplayer::respawn_countdown()
{
    if (health == 0) {
        int n = map.get_nsp();
        if (n > MAX_SPAWNS) n = MAX_SPAWNS;
        // A map without spawn points keeps the figure waiting rather than dividing by zero.
        if (n <= 0) return;
        int i = rand() % n;
        spawn((float)map.get_spx(i), (float)map.get_spy(i));
        char text[PACKET_BUFFER];
        get_packet3(text);
        announce(text);
    } else if (health < 0) {
        ++health;
    }
}

void cplayer::control()
{
    const float old_vx = vx;
    const float old_vy = vy;

    if (key[KEY_W] && down()) vy = JUMP_SPEED;

    if (key[KEY_D]) {
        vx = RUN_SPEED;
        walk = WALK_STEP;
    } else if (key[KEY_A]) {
        vx = -RUN_SPEED;
        walk = -WALK_STEP;
    } else {
        vx = 0;
        walk = 0;
    }

    char text[PACKET_BUFFER];
    if (vx != old_vx || vy != old_vy) {
        get_packet4(text);
        announce(text);
    }

    // From the aim point to the pointer's world position.
    float dx = (float)((double)mouse_x - (double)x - AIM_DX);
    float dy = (float)((double)mouse_y - (double)y - AIM_DY);
    angle = (float)std::atan2((double)map.get_ys() + (double)dy, (double)map.get_xs() + (double)dx);

    if (network.load() == 1) {
        get_packet5(text);
        announce(text);
        network.store(0);
    }

    if ((mouse_b & 1) && weapon) weapon->shoot();
}

void cplayer::move()
{
    if (!down()) vy = (float)((double)vy + GRAVITY);

    // Running into a wall keeps the velocity: the figure stays at the wall with its legs going.
    if (vx != 0) {
        sweep(x, vx, map.get_width() - FIGURE_WIDTH, 0,
              [this] { return right(); }, [this] { return left(); });
    }
    if (vy != 0) {
        bool reached = sweep(y, vy, map.get_height(), 0,
                             [this] { return down(); }, [this] { return up(); });
        if (!reached) vy = 0;  // landed, or struck its head
    }

    if (y >= map.get_height()) damage(FALL_DAMAGE);

    animate_legs();

    // A figure that has just fallen to its death holds no shotgun any more.
    if (weapon) weapon->update();
}

void cplayer::animate_legs()
{
    if (walk == 0) {
        anim = ANIM_STAND;
        return;
    }
    // Walking the way the figure faces counts up and wraps to 200; walking away from it counts
    // down and wraps to 495.
    const int step = walk > 0 ? walk : -walk;
    const bool forward = (walk > 0) == faces_right(angle);
    if (forward) anim = anim > ANIM_LAST - 1 ? ANIM_FIRST : anim + step;
    else anim = anim <= ANIM_FIRST ? ANIM_LAST : anim - step;
}

void cplayer::screen()
{
    int xs = scroll_offset(x, VIEW_LEFT, VIEW_RIGHT_MARGIN, map.get_width(), SCREEN_WIDTH);
    int ys = scroll_offset(y, VIEW_TOP, VIEW_BOTTOM_MARGIN, map.get_height(), SCREEN_HEIGHT);
    map.set_screen(xs, ys);
}

void cplayer::damage(int amount)
{
    // Worked out in 64 bits: a packet can carry any amount, and health - amount must not overflow.
    long long left_over = (long long)health - amount;
    const float hx = x + AIM_DX;
    const float hy = y + AIM_DY;

    if (left_over > 0) {
        health = left_over > 2147483647LL ? 2147483647 : (int)left_over;
        // Each droplet takes the first free element, so they fill the pool from the front.
        for (int started = 0; started < DROPLETS_PER_HIT; ++started) {
            int i = cblood::first_free();
            if (i < 0) break;
            blood[i].init(hx, hy);
        }
    } else {
        health = RESPAWN_DELAY;
        for (int started = 0; started < CHUNKS_PER_DEATH; ++started) {
            int i = first_free(flesh);
            if (i < 0) break;
            flesh[i].init(hx, hy);
        }
        play_positional(sblood, x, y);
        delete weapon;
        weapon = nullptr;
    }

    if (is_host()) {
        char text[PACKET_BUFFER];
        get_packet7(text, amount);
        announce(text);
    }
}

void cplayer::draw()
{
    if (id == FREE_ID || health <= 0) return;

    const int sx = (int)x - map.get_xs();
    const int sy = (int)y - map.get_ys();
    const bool right_facing = faces_right(angle);
    const fixed arms_angle = sprite_angle(angle);
    const int legs = anim / ANIM_STEPS_PER_IMAGE;

    if (right_facing) {
        draw_sprite(bbuffer, bhead, sx + HEAD_RIGHT_DX, sy);
        draw_sprite(bbuffer, bbody, sx + BODY_DX, sy + BODY_DY);
        if (legs >= 1 && legs <= LEG_IMAGES)
            draw_sprite(bbuffer, blegs[legs - 1], sx + LEGS_RIGHT_DX[legs - 1], sy + LEGS_DY);
        draw_pivoted(bbuffer, barms, sx + ARMS_DX, sy + ARMS_RIGHT_DY, ARMS_PIVOT_X,
                     ARMS_RIGHT_PIVOT_Y, arms_angle, false);
    } else {
        draw_sprite_h_flip(bbuffer, bhead, sx + HEAD_LEFT_DX, sy);
        draw_sprite_h_flip(bbuffer, bbody, sx + BODY_DX, sy + BODY_DY);
        if (legs >= 1 && legs <= LEG_IMAGES)
            draw_sprite_h_flip(bbuffer, blegs[legs - 1], sx + LEGS_LEFT_DX[legs - 1], sy + LEGS_DY);
        draw_pivoted(bbuffer, barms, sx + ARMS_DX, sy + ARMS_LEFT_DY, ARMS_PIVOT_X,
                     ARMS_LEFT_PIVOT_Y, arms_angle, true);
    }

    if (weapon) weapon->draw();

    if (local) draw_sprite(bbuffer, bcrosshair, mouse_x - CROSSHAIR_CENTRE, mouse_y - CROSSHAIR_CENTRE);
}

// Packet texts. Every field is a signed decimal with an explicit sign; floats are truncated
// toward zero.

void cplayer::get_packet1(char* text) { snprintf(text, PACKET_BUFFER, "%+i%+i", 1, id); }

void cplayer::get_packet2(char* text)
{
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i%+i%+i%+i%+i%+i", 2, id, packet_field(x), packet_field(y),
             packet_field(vx), packet_field(vy), angle_field(angle), health);
}

void cplayer::get_packet3(char* text)
{
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i%+i", 3, id, packet_field(x), packet_field(y));
}

void cplayer::get_packet4(char* text)
{
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i%+i%+i%+i", 4, id, packet_field(x), packet_field(y),
             packet_field(vx), packet_field(vy));
}

void cplayer::get_packet5(char* text)
{
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i", 5, id, angle_field(angle));
}

void cplayer::get_packet7(char* text, int amount)
{
    snprintf(text, PACKET_BUFFER, "%+i%+i%+i", 7, id, amount);
}

// The decoders pass over the type and (but for packet 1) the id, which the network manager has
// read. A text with fewer fields than its type has is not applied, nor one with a field that no
// int holds, nor one whose position or velocity lies far outside the game.

void cplayer::set_packet1(const char* text)
{
    int n = 0;
    if (read_packet_fields(text, 1, &n, 1) == 1) id = n;
}

void cplayer::set_packet2(const char* text)
{
    int f[6];
    if (read_packet_fields(text, 2, f, 6) != 6) return;
    const int px = f[0], py = f[1], pvx = f[2], pvy = f[3], pangle = f[4], phealth = f[5];
    if (!packet_position_ok(px) || !packet_position_ok(py) || !packet_speed_ok(pvx) || !packet_speed_ok(pvy)) return;
    x = (float)px;
    y = (float)py;
    vx = (float)pvx;
    vy = (float)pvy;
    angle = angle_of_field(pangle);
    health = phealth;
    anim = ANIM_STAND;
    walk = walk_of(vx);
    give_new_shotgun();
}

void cplayer::set_packet3(const char* text)
{
    int f[2];
    if (read_packet_fields(text, 2, f, 2) != 2) return;
    const int px = f[0], py = f[1];
    if (!packet_position_ok(px) || !packet_position_ok(py)) return;
    spawn((float)px, (float)py);
}

void cplayer::set_packet4(const char* text)
{
    int f[4];
    if (read_packet_fields(text, 2, f, 4) != 4) return;
    const int px = f[0], py = f[1], pvx = f[2], pvy = f[3];
    if (!packet_position_ok(px) || !packet_position_ok(py) || !packet_speed_ok(pvx) || !packet_speed_ok(pvy)) return;
    x = (float)px;
    y = (float)py;
    vx = (float)pvx;
    vy = (float)pvy;
    walk = walk_of(vx);
    move();
}

void cplayer::set_packet5(const char* text)
{
    int pangle = 0;
    if (read_packet_fields(text, 2, &pangle, 1) != 1) return;
    angle = angle_of_field(pangle);
}

void cplayer::set_packet7(const char* text)
{
    int amount = 0;
    if (read_packet_fields(text, 2, &amount, 1) != 1) return;
    damage(amount);
}
