// Turned sprites at the edges of the screen and beyond: the figure's arms, the shotgun, pellets
// and flesh chunks are drawn partly beyond the left and top edges in ordinary play, and must show
// their visible part without the library's fixed-point shift of a negative position (undefined,
// and reported by the sanitizer build).

#include <gtest/gtest.h>

#include "cshotgun.h"
#include "harness.h"
#include "sprites.h"
#include "standin_assets.h"

namespace {

const int BLACK = 0;
const int OFFSET = 100;  // the reference drawing lies this far right of and below the one tested

// Whether bitmap a, seen from (0, 0), shows what b shows from (dx, dy), over all of a.
bool same_shifted(BITMAP* a, BITMAP* b, int dx, int dy)
{
    for (int y = 0; y + dy < b->h && y < a->h; ++y)
        for (int x = 0; x + dx < b->w && x < a->w; ++x)
            if (getpixel(a, x, y) != getpixel(b, x + dx, y + dy)) return false;
    return true;
}

int coloured_pixels(BITMAP* bmp)
{
    int n = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) n += getpixel(bmp, x, y) != BLACK ? 1 : 0;
    return n;
}

class sprites_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_world();
        reference = create_bitmap(SCREEN_WIDTH + OFFSET, SCREEN_HEIGHT + OFFSET);
        clear_to_color(bbuffer, BLACK);
        clear_to_color(reference, BLACK);
    }
    void TearDown() override
    {
        destroy_bitmap(reference);
        reset_world();
    }

    BITMAP* reference = nullptr;
};

TEST_F(sprites_test, turned_sprites_beyond_the_top_left_show_the_part_on_screen)
{
    // Turned about a point just beyond the left edge, the top edge or both, so that part of each
    // sprite shows whatever the turn; the same drawing made 100 pixels further in must show the
    // same pixels.
    const int places[][2] = {{-2, 40}, {50, -1}, {-2, -1}};
    const int centre_x = 11;  // the middle of the 22 x 6 shotgun
    const int centre_y = 3;
    const fixed turns[] = {0, 40 * FIXED_ONE, -100 * FIXED_ONE};  // itofix would shift -100 too
    for (const auto& at : places) {
        for (fixed turn : turns) {
            SCOPED_TRACE(testing::Message() << at[0] << "," << at[1] << " turn " << turn);
            for (bool flipped : {false, true}) {
                clear_to_color(bbuffer, BLACK);
                clear_to_color(reference, BLACK);
                draw_pivoted(bbuffer, bshotgun, at[0], at[1], centre_x, centre_y, turn, flipped);
                draw_pivoted(reference, bshotgun, at[0] + OFFSET, at[1] + OFFSET, centre_x, centre_y, turn,
                             flipped);
                EXPECT_GT(coloured_pixels(bbuffer), 0);
                EXPECT_TRUE(same_shifted(bbuffer, reference, OFFSET, OFFSET));
            }
            clear_to_color(bbuffer, BLACK);
            clear_to_color(reference, BLACK);
            draw_rotated(bbuffer, bflesh, at[0], at[1], turn);
            draw_rotated(reference, bflesh, at[0] + OFFSET, at[1] + OFFSET, turn);
            EXPECT_GT(coloured_pixels(bbuffer), 0);
            EXPECT_TRUE(same_shifted(bbuffer, reference, OFFSET, OFFSET));
        }
    }
}

TEST_F(sprites_test, a_position_too_far_off_to_show_draws_nothing)
{
    // In 16.16 fixed point 65636 wraps round to 100: the library's own helper would draw there.
    const int far_away[][2] = {{65536 + 100, 100}, {100, 65536 + 100}, {-65536 + 100, 100}, {SPRITE_REACH, 0},
                               {0, -SPRITE_REACH}};
    for (const auto& at : far_away) {
        SCOPED_TRACE(testing::Message() << at[0] << "," << at[1]);
        draw_pivoted(bbuffer, bshotgun, at[0], at[1], 0, 0, 0, false);
        draw_rotated(bbuffer, bflesh, at[0], at[1], 0);
        EXPECT_EQ(coloured_pixels(bbuffer), 0);
    }
}

TEST_F(sprites_test, every_turned_sprite_of_the_world_draws_at_the_top_left_corner)
{
    // The scroll puts each of them partly beyond the left edge, the top edge or both; each of
    // their turning points lies off the screen.
    map.set_screen(100, 100);
    players[1].init(2, false);
    players[1].spawn(91.0f, 90.0f);  // drawn from (-9, -10); the arms turn about (-2, -3)
    players[1].get_weapon()->update();
    players[1].draw();
    EXPECT_EQ(getpixel(bbuffer, 0, 0), makecol(0, 0, 255)) << "arms";

    clear_to_color(bbuffer, BLACK);
    players[1].get_weapon()->draw();  // its point lies at (-9, 1)
    EXPECT_GT(coloured_pixels(bbuffer), 0) << "shotgun";

    clear_to_color(bbuffer, BLACK);
    bullets[0].init(99.0f, 100.0f, 0.3f, &players[1]);
    bullets[0].fresh = false;
    bullets[0].draw();
    EXPECT_GT(coloured_pixels(bbuffer), 0) << "pellet";

    clear_to_color(bbuffer, BLACK);
    flesh[0].init(97.0f, 98.0f);
    flesh[0].vx = 0;
    flesh[0].vy = 0;
    flesh[0].draw();
    EXPECT_EQ(getpixel(bbuffer, 0, 0), makecol(180, 20, 20)) << "flesh";
}

TEST_F(sprites_test, a_chunk_is_turned_by_its_angle_at_its_truncated_position)
{
    // A chunk image whose every pixel differs, so that a turn or an offset shows; larger than
    // the game's 5 x 5, so that a turn of one step in 256 moves its corners by a pixel. Each case
    // is compared with the library's rotate_sprite at the truncated position minus the scroll,
    // turned by angle x 40.74 steps of the 256 to a full turn.
    BITMAP* solid_flesh = bflesh;
    bflesh = patterned_bitmap(24, 24, 110);
    BITMAP* expected = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    struct chunk_case {
        float x, y, angle;
        int xs, ys;
    } cases[] = {
        {97.8f, 98.6f, 0.0f, 10, 20},      // unturned: where it stands
        {-0.7f, 50.9f, 0.0f, -30, 0},      // -0.7 truncates to 0, not down to -1
        {200.5f, 100.2f, 1.5709f, 0, 0},   // about a quarter turn
        {200.5f, 100.2f, 2.4f, 10, 20},
        {300.0f, 300.0f, 25.0f, 5, 7},     // after a thousand updates of spin
        {300.0f, 300.0f, 250.0f, 0, 0},    // ten thousand: a chunk sliding for 100 s
    };
    for (const chunk_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " angle " << c.angle);
        map.set_screen(c.xs, c.ys);
        flesh[0].init(c.x, c.y);
        flesh[0].angle = c.angle;
        clear_to_color(bbuffer, BLACK);
        flesh[0].draw();
        clear_to_color(expected, BLACK);
        rotate_sprite(expected, bflesh, (int)c.x - c.xs, (int)c.y - c.ys, ftofix(c.angle * 40.74));
        EXPECT_TRUE(same_pixels(bbuffer, expected));
        EXPECT_GT(coloured_pixels(bbuffer), 400);
    }
    destroy_bitmap(expected);
    destroy_bitmap(bflesh);
    bflesh = solid_flesh;
}

}  // namespace
