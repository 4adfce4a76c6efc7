/*
 * Sets up Allegro for tests with no display: start_headless_allegro installs it with no system
 * driver, sets the colour depth, then fills the game's bitmap and sample globals with memory
 * bitmaps of fixed sizes and colours. patterned_bitmap and patterned_colour give an image whose
 * pixels each differ, so tests can tell where each pixel landed.
 */
#include "standin_assets.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "globals.h"

namespace {

BITMAP* solid(int w, int h, int r, int g, int b)
{
    BITMAP* bmp = create_bitmap(w, h);
    clear_to_color(bmp, makecol(r, g, b));
    return bmp;
}

// A 64-frame, 16-bit mono sample at 22050 Hz.
SAMPLE* silence() { return create_sample(16, 0, 22050, 64); }

}  // namespace

// For example, tag 7 at (2, 3) gives makecol(7, 36, 46); x or y up to 23 keeps the channel at 246
// or below.
int patterned_colour(int tag, int x, int y) { return makecol(tag, 16 + 10 * x, 16 + 10 * y); }

BITMAP* patterned_bitmap(int w, int h, int tag)
{
    BITMAP* bmp = create_bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) putpixel(bmp, x, y, patterned_colour(tag, x, y));
    putpixel(bmp, w - 1, h - 1, makecol(255, 0, 255));
    return bmp;
}

void start_headless_allegro(int colour_depth)
{
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // The depth is set before any create_bitmap call, since each bitmap takes the depth in force
    // when it is made.
    set_color_depth(colour_depth);
    screen = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    bbuffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    bmmenu = solid(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 64);
    bjmenu = solid(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 64, 0);
    bcursor = solid(4, 4, 255, 255, 0);
    bhead = solid(5, 6, 255, 0, 0);
    bbody = solid(8, 10, 0, 255, 0);
    barms = solid(12, 6, 0, 0, 255);
    const int legs_width[4] = {14, 15, 20, 17};
    // The blue channel drops by one per frame, so each leg frame has a colour of its own.
    for (int i = 0; i < 4; ++i) blegs[i] = solid(legs_width[i], 12, 0, 200, 200 - i);
    bcrosshair = solid(5, 5, 255, 255, 255);
    bshotgun = solid(22, 6, 128, 128, 128);
    bbullet = solid(3, 1, 250, 250, 0);
    bparticle[0] = solid(1, 1, 100, 80, 60);
    bparticle[1] = solid(2, 2, 100, 80, 61);
    bflesh = solid(5, 5, 180, 20, 20);
    bblood[0] = solid(2, 2, 200, 0, 0);
    bblood[1] = solid(2, 2, 201, 0, 0);
    sblood = silence();
    sshotgun = silence();
}
