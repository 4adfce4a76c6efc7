// The player figure: damage, death and drawing.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "cshotgun.h"
#include "harness.h"
#include "standin_assets.h"

namespace {

const double PI = 3.14159265358979323846;

class player_damage : public ::testing::Test {
protected:
    void SetUp() override { conn = reset_world(); }
    void TearDown() override
    {
        reset_world();
        drop_connection();
    }

    // players[1], alive at full health; players[0] is the host's own figure or a client's.
    cplayer& victim(bool on_host)
    {
        players[0].init(on_host ? 1 : 2, true);
        players[1].init(on_host ? 2 : 1, false);
        players[1].spawn(100.5f, 200.25f);
        return players[1];
    }

    ctestconnection* conn = nullptr;
};

TEST_F(player_damage, four_hits_of_20_survived_and_the_fifth_kills)
{
    for (bool on_host : {true, false}) {
        conn = reset_world();
        cplayer& p = victim(on_host);
        const int healths[] = {80, 60, 40, 20};
        for (int hit = 0; hit < 4; ++hit) {
            p.damage(20);
            EXPECT_EQ(p.health, healths[hit]);
            EXPECT_EQ(count_active(blood), 5 * (hit + 1));
            EXPECT_EQ(count_active(flesh), 0);
            EXPECT_NE(p.weapon, nullptr);
        }
        p.damage(20);
        EXPECT_EQ(p.health, -500);
        EXPECT_EQ(count_active(blood), 20);
        EXPECT_EQ(count_active(flesh), 10);
        EXPECT_EQ(p.weapon, nullptr);

        // Only the host announces, each damage with its own amount.
        const size_t expected = on_host ? 5 : 0;
        ASSERT_EQ(conn->written.size(), expected) << on_host;
        for (const auto& w : conn->written) {
            EXPECT_EQ(w.first, 1);
            EXPECT_EQ(w.second, "+7+2+20");
        }
    }
}

TEST_F(player_damage, effects_start_at_the_aim_point)
{
    cplayer& p = victim(true);
    p.damage(20);
    EXPECT_EQ(blood[0].x, 107.5f);
    EXPECT_EQ(blood[0].y, 208.25f);
    p.damage(100);
    EXPECT_EQ(flesh[0].x, 107.5f);
    EXPECT_EQ(flesh[0].y, 208.25f);
}

TEST_F(player_damage, death_path_for_exact_and_repeated_kills)
{
    cplayer& p = victim(true);
    p.damage(100);  // exactly the remaining health
    EXPECT_EQ(p.health, -500);
    EXPECT_EQ(count_active(flesh), 10);

    // A dead figure dies again for any amount of 0 or more.
    p.health = -37;
    p.damage(0);
    EXPECT_EQ(p.health, -500);
    EXPECT_EQ(count_active(flesh), 20);
    EXPECT_EQ(conn->texts().back(), "+7+2+0");
}

TEST_F(player_damage, nearly_full_pools_start_only_the_free_elements)
{
    cplayer& p = victim(false);
    for (cblood& b : blood) b.init(0, 0);
    blood[10].reset();
    blood[500].reset();
    blood[MAX_BLOOD - 1].reset();
    p.damage(20);
    EXPECT_EQ(p.health, 80);
    EXPECT_EQ(count_active(blood), MAX_BLOOD);
    EXPECT_EQ(blood[500].x, 107.5f);

    p.damage(20);  // full: no droplet, but the damage counts
    EXPECT_EQ(p.health, 60);
    EXPECT_EQ(count_active(blood), MAX_BLOOD);

    for (cflesh& f : flesh) f.active = true;
    flesh[3].active = false;
    flesh[MAX_FLESH - 1].active = false;
    p.damage(100);
    EXPECT_EQ(p.health, -500);
    EXPECT_EQ(count_active(flesh), MAX_FLESH);
}

TEST_F(player_damage, extreme_amounts_do_not_overflow)
{
    cplayer& p = victim(false);
    p.damage(INT_MIN);
    EXPECT_EQ(p.health, INT_MAX);
    p.damage(INT_MAX);
    EXPECT_EQ(p.health, -500);
}

TEST_F(player_damage, death_sound_is_loud_up_to_the_window_edge)
{
    map.xs = 100;
    map.ys = 50;
    struct volume_case {
        float x, y;
        int volume;
    } cases[] = {
        {100, 50, 255}, {740, 530, 255}, {740.9f, 530.9f, 255},
        {741, 100, 64}, {100, 531, 64},  {99, 50, 64},
    };
    for (const volume_case& c : cases) EXPECT_EQ(positional_volume(c.x, c.y), c.volume) << c.x << "," << c.y;
}

// Drawing. The stand-in images are solid colours, each its own.

int head_colour() { return makecol(255, 0, 0); }
int body_colour() { return makecol(0, 255, 0); }
int arms_colour() { return makecol(0, 0, 255); }
int legs_colour(int i) { return makecol(0, 200, 200 - i); }
int crosshair_colour() { return makecol(255, 255, 255); }

bool buffer_blank()
{
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (getpixel(bbuffer, x, y) != 0) return false;
    return true;
}

// Whether the colour covers columns left to right - 1 of row y, and not the columns beside them.
void expect_span(int left, int right, int y, int colour, const char* what)
{
    EXPECT_EQ(getpixel(bbuffer, left, y), colour) << what << " at " << left << "," << y;
    EXPECT_EQ(getpixel(bbuffer, right - 1, y), colour) << what << " at " << right - 1 << "," << y;
    EXPECT_NE(getpixel(bbuffer, left - 1, y), colour) << what << " left of " << left << "," << y;
    EXPECT_NE(getpixel(bbuffer, right, y), colour) << what << " right of " << right - 1 << "," << y;
}

class player_draw : public player_damage {
protected:
    void SetUp() override
    {
        player_damage::SetUp();
        clear_to_color(bbuffer, 0);
        map.xs = 10;
        map.ys = 20;
    }

    // An alive figure at (100.7, 100.2): drawn from (90, 80) with the scroll above.
    cplayer& figure(float angle, int anim, bool local)
    {
        cplayer& p = players[1];
        p.init(2, local);
        p.x = 100.7f;
        p.y = 100.2f;
        p.angle = angle;
        p.anim = anim;
        p.health = 100;
        return p;
    }
};

const int BASE_X = 90;
const int BASE_Y = 80;

TEST_F(player_draw, parts_stand_where_the_table_puts_them)
{
    struct draw_case {
        float angle;
        int anim;
        int head_dx;
        int legs;
        int legs_dx;
    } cases[] = {
        // Angles that keep the turned arms off the rows looked at.
        {0.0f, 195, 5, 0, 0},  {3.0f, 195, 4, 0, 0},  {0.5f, 250, 5, 1, -1}, {-2.8f, 250, 4, 1, 0},
        {1.0f, 300, 5, 2, -3}, {2.8f, 399, 4, 2, -3}, {-1.0f, 450, 5, 3, -2}, {-3.0f, 450, 4, 3, -1},
    };
    const int legs_width[4] = {14, 15, 20, 17};
    for (const draw_case& c : cases) {
        clear_to_color(bbuffer, 0);
        figure(c.angle, c.anim, false).draw();
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " anim " << c.anim);
        expect_span(BASE_X + c.head_dx, BASE_X + c.head_dx + 5, BASE_Y, head_colour(), "head");
        expect_span(BASE_X + 3, BASE_X + 3 + 8, BASE_Y + 15, body_colour(), "body");
        const int lx = BASE_X + c.legs_dx;
        expect_span(lx, lx + legs_width[c.legs], BASE_Y + 27, legs_colour(c.legs), "legs");
        EXPECT_NE(getpixel(bbuffer, BASE_X, BASE_Y + 28), legs_colour(c.legs));
    }
}

TEST_F(player_draw, arms_turn_about_the_shoulder_over_the_body)
{
    // Facing right at angle 0 the arms cover columns 91 to 102 of rows 86 to 91. Facing left at
    // pi, mirrored and turned half round about (97, 88), they cover rows 87 to 92; unmirrored
    // about (97, 87) they would cover rows 83 to 88.
    figure(0.0f, 195, false).draw();
    EXPECT_EQ(getpixel(bbuffer, BASE_X + 7, BASE_Y + 8), arms_colour());
    EXPECT_EQ(getpixel(bbuffer, BASE_X + 10, BASE_Y + 7), arms_colour());
    EXPECT_NE(getpixel(bbuffer, BASE_X + 7, BASE_Y + 13), arms_colour());

    clear_to_color(bbuffer, 0);
    figure((float)PI, 195, false).draw();
    EXPECT_EQ(getpixel(bbuffer, BASE_X + 7, BASE_Y + 9), arms_colour());
    EXPECT_EQ(getpixel(bbuffer, BASE_X + 4, BASE_Y + 11), arms_colour());
    EXPECT_NE(getpixel(bbuffer, BASE_X + 7, BASE_Y + 5), arms_colour());
}

TEST_F(player_draw, legs_outside_the_four_images_are_not_drawn)
{
    figure(0.0f, 520, false).draw();
    EXPECT_EQ(getpixel(bbuffer, BASE_X + 5, BASE_Y + 27), 0);
    EXPECT_EQ(getpixel(bbuffer, BASE_X + 5, BASE_Y), head_colour());
}

TEST_F(player_draw, crosshair_for_the_local_figure_only)
{
    mouse_x = 300;
    mouse_y = 310;
    figure(0.0f, 195, true).draw();
    expect_span(298, 303, 308, crosshair_colour(), "crosshair");
    expect_span(298, 303, 312, crosshair_colour(), "crosshair");
    EXPECT_NE(getpixel(bbuffer, 300, 307), crosshair_colour());

    clear_to_color(bbuffer, 0);
    figure(0.0f, 195, false).draw();
    EXPECT_NE(getpixel(bbuffer, 300, 310), crosshair_colour());
}

TEST_F(player_draw, dead_waiting_or_free_figures_draw_nothing)
{
    mouse_x = 300;
    mouse_y = 310;
    cplayer& p = figure(0.0f, 195, true);
    for (int health : {0, -1, -500}) {
        p.health = health;
        p.draw();
        EXPECT_TRUE(buffer_blank()) << health;
    }
    p.health = 100;
    p.id = -1;
    p.draw();
    EXPECT_TRUE(buffer_blank());
}

// The same figure with stand-ins whose every pixel has its own colour, so that a mirror, a turn
// or a pivot shows.
const int HEAD_TAG = 250, BODY_TAG = 230, LEGS_TAG = 210, ARMS_TAG = 170, SHOTGUN_TAG = 150, CROSSHAIR_TAG = 130;

class patterned_draw : public player_draw {
protected:
    void SetUp() override
    {
        player_draw::SetUp();
        saved = {bhead, bbody, blegs[0], blegs[1], blegs[2], blegs[3], barms, bshotgun, bcrosshair};
        bhead = patterned_bitmap(5, 6, HEAD_TAG);
        bbody = patterned_bitmap(8, 10, BODY_TAG);
        const int legs_width[4] = {14, 15, 20, 17};
        for (int i = 0; i < 4; ++i) blegs[i] = patterned_bitmap(legs_width[i], 12, LEGS_TAG - 10 * i);
        barms = patterned_bitmap(12, 6, ARMS_TAG);
        bshotgun = patterned_bitmap(22, 6, SHOTGUN_TAG);
        bcrosshair = patterned_bitmap(5, 5, CROSSHAIR_TAG);
        expected = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    void TearDown() override
    {
        BITMAP* const made[] = {bhead, bbody, blegs[0], blegs[1], blegs[2], blegs[3], barms, bshotgun, bcrosshair};
        for (BITMAP* b : made) destroy_bitmap(b);
        destroy_bitmap(expected);
        bhead = saved[0];
        bbody = saved[1];
        for (int i = 0; i < 4; ++i) blegs[i] = saved[2 + i];
        barms = saved[6];
        bshotgun = saved[7];
        bcrosshair = saved[8];
        player_draw::TearDown();
    }

    // The figure of player_draw with its shotgun, placed for the angle.
    cplayer& armed(float angle, int anim, bool local)
    {
        cplayer& p = figure(angle, anim, local);
        p.weapon = new cshotgun;
        p.weapon->owner(&p);
        p.weapon->update();
        return p;
    }

    std::vector<BITMAP*> saved;
    BITMAP* expected = nullptr;
};

TEST_F(patterned_draw, the_figure_is_mirrored_facing_left_and_turns_at_1_57)
{
    // Each case is compared, pixel for pixel, with the picture put together from the drawing
    // table with the library's own calls: facing right plain sprites and the arms about (6, 1);
    // facing left mirrored sprites, the arms flipped about (6, 4) and the shotgun about (0, 5);
    // the crosshair last, here over the shotgun's point.
    const float just_below = std::nextafter(1.57f, 0.0f);
    struct facing_case {
        float angle;
        int anim;
        bool right;
    } cases[] = {
        {0.0f, 195, true},        {1.0f, 250, true},        {just_below, 350, true}, {-just_below, 450, true},
        {1.57f, 195, false},      {-1.57f, 250, false},     {3.0f, 350, false},      {-2.0f, 450, false},
    };
    const int head_dx[2] = {4, 5};  // facing left, right
    const int legs_dx[2][4] = {{0, 0, -3, -1}, {0, -1, -3, -2}};
    for (const facing_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " anim " << c.anim);
        clear_to_color(bbuffer, 0);
        cplayer& p = armed(c.angle, c.anim, true);
        const int gx = (int)p.weapon->x - map.xs;
        const int gy = (int)p.weapon->y - map.ys;
        mouse_x = gx + 1;
        mouse_y = gy + 1;
        p.draw();

        clear_to_color(expected, 0);
        const int r = c.right ? 1 : 0;
        const int legs = c.anim / 100 - 1;
        const fixed turn = ftofix(c.angle * 40.74);
        if (c.right) {
            draw_sprite(expected, bhead, BASE_X + head_dx[r], BASE_Y);
            draw_sprite(expected, bbody, BASE_X + 3, BASE_Y + 6);
            draw_sprite(expected, blegs[legs], BASE_X + legs_dx[r][legs], BASE_Y + 16);
            pivot_sprite(expected, barms, BASE_X + 7, BASE_Y + 7, 6, 1, turn);
            pivot_sprite(expected, bshotgun, gx, gy, 0, 0, turn);
        } else {
            draw_sprite_h_flip(expected, bhead, BASE_X + head_dx[r], BASE_Y);
            draw_sprite_h_flip(expected, bbody, BASE_X + 3, BASE_Y + 6);
            draw_sprite_h_flip(expected, blegs[legs], BASE_X + legs_dx[r][legs], BASE_Y + 16);
            pivot_sprite_v_flip(expected, barms, BASE_X + 7, BASE_Y + 8, 6, 4, turn);
            pivot_sprite_v_flip(expected, bshotgun, gx, gy, 0, 5, turn);
        }
        draw_sprite(expected, bcrosshair, mouse_x - 2, mouse_y - 2);
        EXPECT_TRUE(same_pixels(bbuffer, expected));
        delete p.weapon;
        p.weapon = nullptr;
    }
}

TEST_F(patterned_draw, right_facing_arms_hang_from_their_pixel_6_1_at_the_shoulder)
{
    // Unturned, the arms' pixel (6, 1) lies on the shoulder, (7, 7) from the figure's base
    // point, and the rest of the image around it: a pivot one pixel off in either direction
    // moves every pixel.
    figure(0.0f, 195, false).draw();
    const int at[][2] = {{6, 1}, {5, 1}, {6, 0}, {0, 0}, {10, 4}};
    for (const auto& a : at)
        EXPECT_EQ(getpixel(bbuffer, BASE_X + 1 + a[0], BASE_Y + 6 + a[1]), patterned_colour(ARMS_TAG, a[0], a[1]))
            << "arms pixel " << a[0] << "," << a[1];
}

TEST_F(patterned_draw, the_crosshair_covers_the_shotgun)
{
    // Facing right at 0 the shotgun's pixel (0, 0) lies on its point; the crosshair centred there
    // shows its own centre.
    for (bool local : {false, true}) {
        clear_to_color(bbuffer, 0);
        cplayer& p = armed(0.0f, 195, local);
        mouse_x = (int)p.weapon->x - map.xs;
        mouse_y = (int)p.weapon->y - map.ys;
        p.draw();
        const int colour = local ? patterned_colour(CROSSHAIR_TAG, 2, 2) : patterned_colour(SHOTGUN_TAG, 0, 0);
        EXPECT_EQ(getpixel(bbuffer, mouse_x, mouse_y), colour) << (local ? "local" : "remote");
        delete p.weapon;
        p.weapon = nullptr;
    }
}

}  // namespace
