// Draws every image of the game and synthesises its two sounds, deterministically, into the
// bmp/ and wav/ folders of the build directory given on the command line.
//
// Images are 24-bit BMPs with magenta as the transparent colour of Allegro's sprite calls.
// The small sprites are pixel art written out as character patterns; the tiles and the menu
// pictures are drawn by code. All randomness comes from our own small generator with fixed
// seeds, so every build draws the same pixels.

#include <allegro.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "menu_layout.h"

namespace {

std::string out_dir = ".";

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "make_assets: %s\n", what.c_str());
    std::exit(1);
}

// A small linear congruential generator: the same numbers on every machine and every build,
// and independent of the C library's rand().
class lcg {
public:
    explicit lcg(uint32_t seed) : state(seed) {}
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;  // the low bits of an LCG are poor; keep the top 24
    }
    // A whole number from 0 to n - 1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    // A whole number from lo to hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // A real number in [0, 1).
    double unit() { return next() / 16777216.0; }
    // A real number in [-1, 1).
    double signed_unit() { return unit() * 2.0 - 1.0; }

private:
    uint32_t state;
};

const double PI = 3.14159265358979323846;

int clamp_byte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

struct colour {
    int r, g, b;
};

int pen(const colour& c) { return makecol(clamp_byte(c.r), clamp_byte(c.g), clamp_byte(c.b)); }

// The colour lightened (positive amount) or darkened (negative) by the same step on each channel.
colour shade(const colour& c, int amount) { return {c.r + amount, c.g + amount, c.b + amount}; }

// The colour a fraction t of the way from a to b.
colour blend(const colour& a, const colour& b, double t)
{
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t)};
}

const colour MAGENTA = {255, 0, 255};  // transparent for draw_sprite and friends

int transparent() { return pen(MAGENTA); }

BITMAP* new_bitmap(int w, int h)
{
    BITMAP* bmp = create_bitmap(w, h);
    if (!bmp) fail("out of memory for a " + std::to_string(w) + "x" + std::to_string(h) + " bitmap");
    clear_to_color(bmp, transparent());
    return bmp;
}

// Writes bmp/<name> and releases the bitmap.
void save_image(BITMAP* bmp, const char* name)
{
    const std::string path = out_dir + "/bmp/" + name;
    if (save_bmp(path.c_str(), bmp, nullptr) != 0) fail("cannot write " + path);
    destroy_bitmap(bmp);
}

// ---------------------------------------------------------------------------------------------
// Pixel art from character patterns.

struct ink {
    char key;
    colour c;
};

// Paints a pattern of h rows of w characters; '.' stays transparent and every other character
// must name one of the inks. A row of the wrong length or an unknown character stops the tool,
// so a slip in a pattern cannot quietly change a sprite's size.
BITMAP* from_pattern(const char* name, const char* const* rows, int w, int h, const ink* inks,
                     int n_inks)
{
    BITMAP* bmp = new_bitmap(w, h);
    for (int y = 0; y < h; ++y) {
        if (static_cast<int>(std::strlen(rows[y])) != w)
            fail(std::string("pattern of ") + name + ": row " + std::to_string(y) + " is not " +
                 std::to_string(w) + " wide");
        for (int x = 0; x < w; ++x) {
            const char k = rows[y][x];
            if (k == '.') continue;
            int i = 0;
            while (i < n_inks && inks[i].key != k) ++i;
            if (i == n_inks)
                fail(std::string("pattern of ") + name + ": unknown ink '" + k + "'");
            putpixel(bmp, x, y, pen(inks[i].c));
        }
    }
    return bmp;
}

template <int H, int N>
void save_pattern(const char* name, const char* const (&rows)[H], int w, const ink (&inks)[N])
{
    save_image(from_pattern(name, rows, w, H, inks, N), name);
}

// The soldier's colours, shared by every part of the figure.
const colour SKIN = {226, 178, 132};
const colour SKIN_SHADE = {184, 132, 94};
const colour HELMET = {78, 96, 52};
const colour HELMET_DARK = {52, 66, 34};
const colour EYE = {30, 24, 20};
const colour SHIRT = {150, 142, 88};
const colour SHIRT_DARK = {112, 106, 62};
const colour STRAP = {70, 64, 40};
const colour BELT = {58, 44, 28};
const colour BUCKLE = {196, 176, 96};
const colour TROUSERS = {58, 66, 48};
const colour TROUSERS_FAR = {40, 46, 34};
const colour BOOT = {28, 24, 20};
const colour BOOT_SOLE = {14, 12, 10};

void make_figure()
{
    // Head, facing right: helmet on top, the eye toward the front.
    const char* const head[] = {
        ".HHH.",
        "HHHHH",
        "hSSSS",
        "SSSES",
        "SSSSs",
        ".SSs.",
    };
    const ink head_inks[] = {{'H', HELMET}, {'h', HELMET_DARK}, {'S', SKIN}, {'s', SKIN_SHADE},
                             {'E', EYE}};
    save_pattern("head.bmp", head, 5, head_inks);

    // Body: a khaki shirt with a strap across it, the belt at the bottom.
    const char* const body[] = {
        "..KKKK..",
        ".KKKKKK.",
        "KKkKKKKK",
        "KKKtKKKK",
        "KKKKtKKK",
        "KkKKKtKK",
        "KkKKKKtK",
        "KkKKKKKK",
        "BBBBBYBB",
        "TTTTTTTT",
    };
    const ink body_inks[] = {{'K', SHIRT}, {'k', SHIRT_DARK}, {'t', STRAP}, {'B', BELT},
                             {'Y', BUCKLE}, {'T', TROUSERS}};
    save_pattern("body.bmp", body, 8, body_inks);

    // Legs: the near leg light, the far leg darker, boots with their toes to the front (right).
    // The hips sit under the body, whose columns are 3 to 10 of the figure's box; each image is
    // placed so its hips line up with them (standing, then three walking poses).
    const ink leg_inks[] = {{'p', TROUSERS}, {'q', TROUSERS_FAR}, {'k', BOOT}, {'o', BOOT_SOLE}};
    const char* const legs_1[] = {
        "...qqqqpppp...",
        "...qqqqpppp...",
        "...qqq..ppp...",
        "...qqq..ppp...",
        "...qqq..ppp...",
        "..qqq....ppp..",
        "..qqq....ppp..",
        "..qqq....ppp..",
        "..qqq....ppp..",
        "..kkk....kkk..",
        "..kkkk...kkkk.",
        "..oooo...oooo.",
    };
    const char* const legs_2[] = {
        "....qqqqpppp...",
        "....qqqqpppp...",
        "...qqq...ppp...",
        "...qqq...ppp...",
        "..qqq....ppp...",
        "..qqq....ppp...",
        ".qqq.....ppp...",
        ".qqq.....ppp...",
        "qqq......ppp...",
        "kkkk.....kkk...",
        "okkk.....kkkk..",
        "..o......oooo..",
    };
    const char* const legs_3[] = {
        "......qqqqpppp......",
        ".....qqqq...ppp.....",
        ".....qqq....pppp....",
        "....qqq......ppp....",
        "....qqq......pppp...",
        "...qqq........ppp...",
        "...qqq........pppp..",
        "..qqq..........ppp..",
        "..qqq..........ppp..",
        ".kkk...........kkk..",
        "kkkk...........kkkk.",
        "ooo............ooooo",
    };
    const char* const legs_4[] = {
        ".....ppppqqqq....",
        "....pppp..qqqq...",
        "....ppp....qqqq..",
        "...ppp......qqq..",
        "...ppp.....qqq...",
        "..ppp......qqq...",
        "..ppp.....qqq....",
        ".ppp......qqq....",
        ".ppp......qqq....",
        "kkkk......kkk....",
        "okkk......kkkk...",
        "..o.......oooo...",
    };
    save_pattern("legs_1.bmp", legs_1, 14, leg_inks);
    save_pattern("legs_2.bmp", legs_2, 15, leg_inks);
    save_pattern("legs_3.bmp", legs_3, 20, leg_inks);
    save_pattern("legs_4.bmp", legs_4, 17, leg_inks);

    // Arms: turned about the shoulder at (6, 1), pointing right at angle 0: the sleeve from the
    // shoulder, the forearm reaching forward and down to the hand on the shotgun's fore-end.
    const char* const arms[] = {
        "....KKKK....",
        "...KKKKKK...",
        "....kKKKKK..",
        "......kKKKSS",
        "..........SS",
        "............",
    };
    const ink arm_inks[] = {{'K', SHIRT}, {'k', SHIRT_DARK}, {'S', SKIN}};
    save_pattern("arms.bmp", arms, 12, arm_inks);
}

void make_weapon_and_effects()
{
    // Shotgun: the butt at the point (0, 0), which the game holds a little behind the shoulder,
    // and the muzzle at the far right, where a shot's pellets first show.
    const char* const shotgun[] = {
        "WWw....RRRMMMMMMMMMMMm",
        "WWWWwwRRRRmmmmmmmmmmmm",
        "WWWWWWRRRrFFFFF.......",
        "WWw..GRrG.FFFFF.......",
        "......GGr.............",
        "......................",
    };
    const ink gun_inks[] = {{'W', {122, 78, 40}},  {'w', {92, 56, 28}},   {'R', {70, 70, 74}},
                            {'r', {44, 44, 48}},   {'M', {128, 130, 136}}, {'m', {78, 80, 86}},
                            {'F', {104, 66, 34}},  {'G', {36, 36, 40}}};
    save_pattern("shotgun.bmp", shotgun, 22, gun_inks);

    // Crosshair: four white arms round an open centre that shows the target.
    const char* const crosshair[] = {
        "..W..",
        "..W..",
        "WW.WW",
        "..W..",
        "..W..",
    };
    const ink white[] = {{'W', {255, 255, 255}}};
    save_pattern("crosshair.bmp", crosshair, 5, white);

    // A pellet: a streak from its point forward, brightest at the leading end.
    const char* const bullet[] = {"abcd"};
    const ink bullet_inks[] = {{'a', {200, 110, 30}}, {'b', {240, 180, 60}}, {'c', {255, 230, 120}},
                               {'d', {255, 255, 220}}};
    save_pattern("bullet.bmp", bullet, 4, bullet_inks);

    // Debris knocked off the map: earth crumbs.
    const char* const particle_1[] = {"e"};
    const char* const particle_2[] = {"eE", "Ed"};
    const ink earth_inks[] = {{'e', {132, 92, 54}}, {'E', {104, 72, 42}}, {'d', {80, 56, 34}}};
    save_pattern("particle_1.bmp", particle_1, 1, earth_inks);
    save_pattern("particle_2.bmp", particle_2, 2, earth_inks);

    // A chunk of flesh: dark red, ragged at the corners.
    const char* const chunk[] = {
        ".rRr.",
        "rRRrd",
        "RrLrd",
        "drrdd",
        ".dd..",
    };
    const ink flesh_inks[] = {{'R', {150, 22, 22}}, {'r', {118, 14, 14}}, {'d', {78, 8, 10}},
                              {'L', {190, 70, 64}}};
    save_pattern("flesh.bmp", chunk, 5, flesh_inks);

    // Blood droplets: two looks.
    const char* const blood_1[] = {"Rr", "rd"};
    const char* const blood_2[] = {"rR", "Rr"};
    const ink blood_inks[] = {{'R', {196, 16, 16}}, {'r', {150, 8, 8}}, {'d', {104, 4, 6}}};
    save_pattern("blood_1.bmp", blood_1, 2, blood_inks);
    save_pattern("blood_2.bmp", blood_2, 2, blood_inks);
}

void make_cursor()
{
    // An arrow with its tip at (0, 0): white with a black rim, readable on any picture.
    const char* const arrow[] = {
        "X..........",
        "XX.........",
        "XWX........",
        "XWWX.......",
        "XWWWX......",
        "XWWWWX.....",
        "XWWWWWX....",
        "XWWWWWWX...",
        "XWWWWWWWX..",
        "XWWWWWWWWX.",
        "XWWWWWXXXXX",
        "XWWXWWX....",
        "XWX.XWWX...",
        "XX..XWWX...",
        "X....XWWX..",
        ".....XXXX..",
    };
    const ink inks[] = {{'X', {0, 0, 0}}, {'W', {255, 255, 255}}};
    save_pattern("cursor.bmp", arrow, 11, inks);
}

// ---------------------------------------------------------------------------------------------
// Tiles, 16 x 16.

const int TILE = 16;

const colour EARTH = {104, 70, 40};
const colour GRASS = {70, 142, 44};
const colour STONE = {118, 118, 110};
const colour WOOD = {150, 100, 52};
const colour LEAF = {40, 112, 36};

// Speckled earth: the base of the earth and grass tiles.
void paint_earth(BITMAP* bmp, lcg& rng, int top)
{
    for (int y = top; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) putpixel(bmp, x, y, pen(shade(EARTH, rng.between(-10, 10))));
    // Crumbs, darker clods and a pebble or two.
    for (int i = 0; i < 10; ++i) {
        const int x = rng.below(TILE), y = rng.between(top, TILE - 1);
        putpixel(bmp, x, y, pen(shade(EARTH, rng.below(2) ? -30 : 22)));
    }
    for (int i = 0; i < 2; ++i) {
        const int x = rng.between(1, TILE - 3), y = rng.between(top + 1, TILE - 2);
        const colour pebble = {138, 126, 110};
        putpixel(bmp, x, y, pen(pebble));
        putpixel(bmp, x + 1, y, pen(shade(pebble, -24)));
        putpixel(bmp, x, y + 1, pen(shade(pebble, -40)));
        putpixel(bmp, x + 1, y + 1, pen(shade(pebble, -56)));
    }
}

BITMAP* tile_earth()
{
    BITMAP* bmp = new_bitmap(TILE, TILE);
    lcg rng(0xea57u);
    paint_earth(bmp, rng, 0);
    return bmp;
}

// Grass over earth: a green turf whose blades stand up into the open top rows.
BITMAP* tile_grass()
{
    BITMAP* bmp = new_bitmap(TILE, TILE);
    lcg rng(0x96a55u);
    const int turf_top = 3, turf_bottom = 6;
    paint_earth(bmp, rng, turf_bottom);
    for (int y = turf_top; y < turf_bottom; ++y)
        for (int x = 0; x < TILE; ++x) putpixel(bmp, x, y, pen(shade(GRASS, rng.between(-12, 8))));
    // A ragged lower edge of roots of the turf, hanging into the earth.
    for (int x = 0; x < TILE; ++x)
        if (rng.below(3) == 0) putpixel(bmp, x, turf_bottom, pen(shade(GRASS, -36)));
    // Blades, lighter at their tips.
    for (int x = 0; x < TILE; ++x) {
        const int height = rng.below(4);  // 0 to 3 pixels above the turf
        for (int k = 1; k <= height; ++k)
            putpixel(bmp, x, turf_top - k, pen(shade(GRASS, k == height ? 34 : 14)));
    }
    return bmp;
}

// Stone blocks in two courses, each block with a light top edge and a dark lower one.
BITMAP* tile_stone()
{
    BITMAP* bmp = new_bitmap(TILE, TILE);
    lcg rng(0x57011eu);
    const colour mortar = {70, 68, 62};
    clear_to_color(bmp, pen(mortar));
    struct block {
        int x0, y0, x1, y1;
    };
    const block blocks[] = {{0, 0, 8, 6}, {10, 0, 15, 6}, {0, 8, 3, 14}, {5, 8, 13, 14}, {15, 8, 15, 14}};
    for (const block& b : blocks) {
        const colour face = shade(STONE, rng.between(-14, 10));
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) putpixel(bmp, x, y, pen(shade(face, rng.between(-6, 6))));
        hline(bmp, b.x0, b.y0, b.x1, pen(shade(face, 28)));
        hline(bmp, b.x0, b.y1, b.x1, pen(shade(face, -30)));
    }
    // Moss in the joints.
    const colour moss = {74, 104, 50};
    for (int i = 0; i < 6; ++i) {
        const int x = rng.below(TILE);
        putpixel(bmp, x, rng.below(2) ? 7 : 15, pen(moss));
    }
    return bmp;
}

// Tangled roots in dark earth.
BITMAP* tile_roots()
{
    BITMAP* bmp = new_bitmap(TILE, TILE);
    lcg rng(0x2007u);
    const colour dark_earth = {62, 42, 26};
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) putpixel(bmp, x, y, pen(shade(dark_earth, rng.between(-6, 6))));
    const colour root = {170, 128, 78};
    // Two thick roots wander down the tile; their waves repeat every 16 pixels, so they join up
    // between tiles stacked on top of each other.
    struct wander {
        int centre;
        double amplitude, phase;
        int thickness;
    };
    const wander roots[] = {{4, 2.5, 0.0, 3}, {11, 1.5, 2.6, 2}};
    for (const wander& w : roots)
        for (int y = 0; y < TILE; ++y) {
            const double wave = w.amplitude * std::sin(y * 2.0 * PI / TILE + w.phase);
            const int x = w.centre + static_cast<int>(std::lround(wave));
            for (int k = 0; k < w.thickness; ++k)
                putpixel(bmp, x + k, y, pen(shade(root, k == 0 ? 16 : (k + 1 == w.thickness ? -44 : -10))));
        }
    // Thin side roots between them, sloping down.
    for (int i = 0; i < 5; ++i) {
        const int y = rng.between(0, TILE - 4), x = rng.between(5, TILE - 6);
        const int dir = rng.below(2) ? 1 : -1;
        for (int k = 0; k < 4; ++k) putpixel(bmp, x + dir * k, y + k / 2, pen(shade(root, -28)));
    }
    return bmp;
}

// Wood: two planks with grain, dark seams and a nail at each end.
BITMAP* tile_wood()
{
    BITMAP* bmp = new_bitmap(TILE, TILE);
    lcg rng(0x3004u);
    for (int plank = 0; plank < 2; ++plank) {
        const int y0 = plank * 8;
        const colour face = shade(WOOD, plank ? -10 : 4);
        for (int y = y0; y < y0 + 8; ++y) {
            const int grain = rng.between(-8, 8);
            for (int x = 0; x < TILE; ++x) putpixel(bmp, x, y, pen(shade(face, grain + rng.between(-3, 3))));
        }
        hline(bmp, 0, y0, TILE - 1, pen(shade(face, 26)));
        hline(bmp, 0, y0 + 7, TILE - 1, pen(shade(face, -52)));
        // A knot and a grain line.
        const int kx = rng.between(4, 10);
        putpixel(bmp, kx, y0 + 3, pen(shade(face, -40)));
        putpixel(bmp, kx + 1, y0 + 4, pen(shade(face, -40)));
        hline(bmp, rng.between(0, 3), y0 + 5, rng.between(8, 12), pen(shade(face, -18)));
        const colour nail = {60, 56, 52};
        putpixel(bmp, 1, y0 + 3, pen(nail));
        putpixel(bmp, TILE - 2, y0 + 3, pen(nail));
    }
    return bmp;
}

// Foliage: overlapping leaves in several greens, ragged at the edges where the backdrop shows.
BITMAP* tile_leaves()
{
    BITMAP* bmp = new_bitmap(TILE, TILE);
    lcg rng(0x1eafu);
    const colour deep = shade(LEAF, -18);
    for (int y = 0; y < TILE; ++y)
        for (int x = 0; x < TILE; ++x) putpixel(bmp, x, y, pen(shade(deep, rng.between(-8, 8))));
    // Single leaves: small pointed ovals with a light rib.
    for (int i = 0; i < 9; ++i) {
        const int cx = rng.between(1, TILE - 2), cy = rng.between(1, TILE - 2);
        const colour face = shade(LEAF, rng.between(-6, 30));
        const bool wide = rng.below(2) != 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if ((dx == -2 || dx == 2) && dy != 0) continue;
                if (!wide && dy != 0 && (dx == -1 || dx == 1)) continue;
                putpixel(bmp, cx + dx, cy + dy, pen(face));
            }
        putpixel(bmp, cx - 1, cy, pen(shade(face, 30)));
        putpixel(bmp, cx, cy, pen(shade(face, 30)));
    }
    // Ragged edge: a few notches on each side, never more than two pixels deep, so the tile
    // still looks as solid as it is.
    for (int i = 0; i < TILE; ++i) {
        if (rng.below(3) == 0) putpixel(bmp, i, 0, transparent());
        if (rng.below(3) == 0) putpixel(bmp, i, TILE - 1, transparent());
        if (rng.below(3) == 0) putpixel(bmp, 0, i, transparent());
        if (rng.below(3) == 0) putpixel(bmp, TILE - 1, i, transparent());
    }
    const int corners[][2] = {{0, 0}, {TILE - 1, 0}, {0, TILE - 1}, {TILE - 1, TILE - 1}};
    for (const auto& c : corners) putpixel(bmp, c[0], c[1], transparent());
    return bmp;
}

void make_tiles()
{
    save_image(tile_earth(), "tile_earth.bmp");
    save_image(tile_grass(), "tile_grass.bmp");
    save_image(tile_stone(), "tile_stone.bmp");
    save_image(tile_roots(), "tile_roots.bmp");
    save_image(tile_wood(), "tile_wood.bmp");
    save_image(tile_leaves(), "tile_leaves.bmp");
}

// ---------------------------------------------------------------------------------------------
// Menu pictures, 640 x 480.

const int MENU_W = 640;
const int MENU_H = 480;

// The join menu's address holds up to 15 characters of the 8 x 8 font.
const int ADDRESS_MAX_WIDTH = 15 * 8;

// The built-in font's capitals and digits use the top 7 of its 8 rows.
const int FONT_INK_ROWS = 7;

// Text of the built-in 8 x 8 font, enlarged by a whole factor: rendered at its own size into a
// small bitmap and stretched, so each font pixel becomes a crisp square.
void draw_text_scaled(BITMAP* dest, const char* text, int x, int y, int scale, const colour& c)
{
    const int w = text_length(font, text), h = text_height(font);
    BITMAP* small = new_bitmap(w, h);
    textout_ex(small, font, text, 0, 0, pen(c), -1);
    stretch_sprite(dest, small, x, y, w * scale, h * scale);
    destroy_bitmap(small);
}

// The same with a drop shadow, centred on cx.
void draw_label(BITMAP* dest, const char* text, int cx, int y, int scale, const colour& c)
{
    const int x = cx - text_length(font, text) * scale / 2;
    draw_text_scaled(dest, text, x + 1, y + 1, scale, {12, 16, 8});
    draw_text_scaled(dest, text, x, y, scale, c);
}

// The title, "VOSKAR": big blocky letters with a dark outline, shading from sunlit yellow-green
// at the top to deep green at the bottom.
void draw_title(BITMAP* dest, int cy)
{
    const char* title = "VOSKAR";
    const int scale = 7;
    const int w = text_length(font, title) * scale, h = text_height(font) * scale;
    BITMAP* mask = new_bitmap(w, h);
    draw_text_scaled(mask, title, 0, 0, scale, {255, 255, 255});
    const int x0 = MENU_W / 2 - w / 2, y0 = cy - FONT_INK_ROWS * scale / 2;
    const int white = pen({255, 255, 255});
    const colour outline = {8, 14, 6};
    // Outline and shadow first, then the face.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (getpixel(mask, x, y) != white) continue;
            for (int dy = -2; dy <= 5; ++dy)
                for (int dx = -2; dx <= 5; ++dx) putpixel(dest, x0 + x + dx, y0 + y + dy, pen(outline));
        }
    const colour top = {230, 236, 120}, bottom = {60, 150, 52};
    for (int y = 0; y < h; ++y) {
        const colour face = blend(top, bottom, y / static_cast<double>(FONT_INK_ROWS * scale));
        for (int x = 0; x < w; ++x) {
            if (getpixel(mask, x, y) != white) continue;
            // A lighter rim on the top edge of every font pixel gives the letters some relief.
            const bool rim = y % scale == 0;
            putpixel(dest, x0 + x, y0 + y, pen(rim ? shade(face, 30) : face));
        }
    }
    destroy_bitmap(mask);
}

// A pointed leaf along the direction angle from its stem at (x, y), with a lighter midrib.
void draw_leaf(BITMAP* dest, double x, double y, double length, double width, double angle,
               const colour& c)
{
    const int samples = 10;                     // steps along each side
    const int corners = 2 * (samples + 1);      // both sides, stem and tip included
    int points[2 * corners];
    const double ux = std::cos(angle), uy = std::sin(angle);
    int n = 0;
    // Down one side from the stem to the tip, and back up the other.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i <= samples; ++i) {
            const int k = side == 0 ? i : samples - i;
            const double t = k / static_cast<double>(samples);
            const double half = width * 0.5 * std::sin(t * PI) * (side == 0 ? 1 : -1);
            points[n++] = static_cast<int>(std::lround(x + ux * length * t - uy * half));
            points[n++] = static_cast<int>(std::lround(y + uy * length * t + ux * half));
        }
    polygon(dest, corners, points, pen(c));
    line(dest, static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + ux * length * 0.9),
         static_cast<int>(y + uy * length * 0.9), pen(shade(c, 26)));
}

// A vine hanging from the top edge, swaying a little, with leaves along it.
void draw_vine(BITMAP* dest, lcg& rng, int x, int length)
{
    const colour stem = {30, 62, 26};
    const double sway = rng.between(4, 12), period = rng.between(60, 120), phase = rng.unit() * 2 * PI;
    int last_x = x, last_y = 0;
    for (int y = 0; y <= length; y += 3) {
        const int vx = x + static_cast<int>(sway * std::sin(y * 2 * PI / period + phase));
        line(dest, last_x, last_y, vx, y, pen(stem));
        line(dest, last_x + 1, last_y, vx + 1, y, pen(shade(stem, -10)));
        if (y > 10 && y % 15 == 0) {
            const double side = (y / 15) % 2 ? 0.5 : PI - 0.5;
            const colour leaf = {34 + rng.below(20), 92 + rng.below(30), 34 + rng.below(14)};
            draw_leaf(dest, vx, y, rng.between(9, 14), rng.between(5, 7), side + rng.signed_unit() * 0.3, leaf);
        }
        last_x = vx;
        last_y = y;
    }
}

// A dark tree trunk at the side of the picture, with bark lines.
void draw_trunk(BITMAP* dest, lcg& rng, int x, int width)
{
    const colour bark = {16, 26, 14};
    rectfill(dest, x, 0, x + width - 1, MENU_H - 1, pen(bark));
    for (int i = 0; i < width / 4; ++i) {
        const int bx = x + rng.between(2, width - 3);
        const int y = rng.below(MENU_H);
        const int len = rng.between(20, 80);
        vline(dest, bx, y, y + len, pen(shade(bark, rng.below(2) ? 8 : -8)));
    }
    vline(dest, x + width - 1, 0, MENU_H - 1, pen(shade(bark, 10)));
}

// A fern: a fan of leaves from a point at the bottom of the picture.
void draw_fern(BITMAP* dest, lcg& rng, int x, int y, double spread_from, double spread_to)
{
    const int fronds = 7;
    for (int i = 0; i < fronds; ++i) {
        const double a = spread_from + (spread_to - spread_from) * i / (fronds - 1);
        const colour c = {24 + rng.below(16), 70 + rng.below(40), 26 + rng.below(12)};
        draw_leaf(dest, x, y, rng.between(70, 110), rng.between(16, 26), a, c);
    }
}

// The jungle behind both menus: a dark green gradient, trunks at the sides, hanging vines and
// ferns in the bottom corners, with the middle left quiet for the title and the buttons.
void draw_backdrop(BITMAP* dest, uint32_t seed)
{
    lcg rng(seed);
    const colour top = {6, 26, 18}, bottom = {18, 54, 26};
    for (int y = 0; y < MENU_H; ++y) hline(dest, 0, y, MENU_W - 1, pen(blend(top, bottom, y / double(MENU_H - 1))));
    // Faint shafts of light falling through the canopy.
    for (int i = 0; i < 4; ++i) {
        const int x = rng.between(120, 520);
        const colour light = {22, 58, 34};
        for (int y = 0; y < MENU_H; y += 2) {
            const int sx = x + y / 3;
            hline(dest, sx, y, sx + 18, pen(blend(light, bottom, y / double(MENU_H))));
        }
    }
    // Distant trunks, then near ones at the edges.
    draw_trunk(dest, rng, 70, 14);
    draw_trunk(dest, rng, 548, 12);
    draw_trunk(dest, rng, 12, 38);
    draw_trunk(dest, rng, 592, 34);
    // Vines, most of them near the edges.
    const int vine_x[] = {34, 66, 100, 140, 188, 452, 500, 540, 574, 612};
    for (int x : vine_x) draw_vine(dest, rng, x + rng.between(-6, 6), rng.between(120, 380));
    // Ferns in the bottom corners.
    draw_fern(dest, rng, 20, MENU_H + 10, -PI * 0.48, -PI * 0.05);
    draw_fern(dest, rng, MENU_W - 20, MENU_H + 10, -PI * 0.95, -PI * 0.52);
}

// A button, drawn a pixel inside its click rectangle: a wooden board with a bevel and its label
// in enlarged letters, centred.
void draw_button(BITMAP* dest, const menu_rect& a, const char* label)
{
    const int x0 = a.x0 + 1, y0 = a.y0 + 1, x1 = a.x1 - 1, y1 = a.y1 - 1;
    const colour board = {92, 62, 32};
    rect(dest, x0, y0, x1, y1, pen({20, 14, 8}));
    rectfill(dest, x0 + 1, y0 + 1, x1 - 1, y1 - 1, pen(board));
    hline(dest, x0 + 1, y0 + 1, x1 - 1, pen(shade(board, 40)));
    vline(dest, x0 + 1, y0 + 1, y1 - 1, pen(shade(board, 24)));
    hline(dest, x0 + 1, y1 - 1, x1 - 1, pen(shade(board, -36)));
    vline(dest, x1 - 1, y0 + 1, y1 - 1, pen(shade(board, -24)));
    // Grain lines across the board.
    hline(dest, x0 + 4, y0 + 6, x0 + 30, pen(shade(board, -14)));
    hline(dest, x1 - 40, y1 - 5, x1 - 6, pen(shade(board, -14)));
    const int scale = 2;
    const int ink_h = FONT_INK_ROWS * scale;
    const int ty = y0 + (y1 - y0 + 1 - ink_h) / 2;
    draw_label(dest, label, (x0 + x1 + 1) / 2, ty, scale, {244, 232, 170});
}

const colour TEXT_PALE = {210, 226, 170};
const int TITLE_MIDDLE = 100;  // the title's letters are centred on this row
const int FOOTER_TOP = 452;    // a line of help at the bottom of both menus

void make_main_menu()
{
    BITMAP* bmp = new_bitmap(MENU_W, MENU_H);
    draw_backdrop(bmp, 0x5eedu);
    draw_title(bmp, TITLE_MIDDLE);
    draw_label(bmp, "a jungle shootout", MENU_W / 2, TITLE_MIDDLE + 40, 1, TEXT_PALE);
    draw_button(bmp, HOST_BUTTON, "HOST");
    draw_button(bmp, JOIN_BUTTON, "JOIN");
    draw_button(bmp, QUIT_BUTTON, "QUIT");
    draw_label(bmp, "W jump   A/D run   mouse aims and fires   Esc leaves", MENU_W / 2, FOOTER_TOP, 1, TEXT_PALE);
    save_image(bmp, "mmenu.bmp");
}

void make_join_menu()
{
    BITMAP* bmp = new_bitmap(MENU_W, MENU_H);
    draw_backdrop(bmp, 0x5eedu);
    draw_title(bmp, TITLE_MIDDLE);
    draw_label(bmp, "Host address:", MENU_W / 2, 184, 2, TEXT_PALE);
    // The address field: a plain dark box round the place where the game writes the address,
    // as wide as the buttons below it.
    const int fx0 = CONNECT_BUTTON.x0 + 1, fx1 = CONNECT_BUTTON.x1 - 1;
    const int fy0 = ADDRESS_TOP - 6, fy1 = ADDRESS_TOP + 8 + 5;
    rect(bmp, fx0, fy0, fx1, fy1, pen({110, 150, 90}));
    rectfill(bmp, fx0 + 1, fy0 + 1, fx1 - 1, fy1 - 1, pen({6, 12, 8}));
    hline(bmp, fx0 + 1, fy0 + 1, fx1 - 1, pen({2, 4, 2}));
    static_assert(ADDRESS_RIGHT - ADDRESS_MAX_WIDTH > CONNECT_BUTTON.x0 + 2, "address fits the field");
    draw_button(bmp, CONNECT_BUTTON, "CONNECT");
    draw_button(bmp, BACK_BUTTON, "BACK");
    draw_label(bmp, "Type the host's IPv4 address, then connect.", MENU_W / 2, FOOTER_TOP, 1, TEXT_PALE);
    save_image(bmp, "jmenu.bmp");
}

// ---------------------------------------------------------------------------------------------
// Sounds: mono 16-bit PCM at 22050 Hz.

const int RATE = 22050;

void put_u16(FILE* f, unsigned v)
{
    std::fputc(v & 0xff, f);
    std::fputc((v >> 8) & 0xff, f);
}

void put_u32(FILE* f, uint32_t v)
{
    put_u16(f, v & 0xffff);
    put_u16(f, v >> 16);
}

// Writes wav/<name> from samples in [-1, 1]: a RIFF header with one fmt and one data chunk.
void save_wav(const char* name, const std::vector<double>& samples)
{
    const int count = static_cast<int>(samples.size());
    const std::string path = out_dir + "/wav/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path + ": " + std::strerror(errno));
    const uint32_t data_bytes = static_cast<uint32_t>(count) * 2;
    std::fwrite("RIFF", 1, 4, f);
    put_u32(f, 36 + data_bytes);
    std::fwrite("WAVE", 1, 4, f);
    std::fwrite("fmt ", 1, 4, f);
    put_u32(f, 16);        // size of the fmt chunk
    put_u16(f, 1);         // PCM
    put_u16(f, 1);         // mono
    put_u32(f, RATE);      // samples per second
    put_u32(f, RATE * 2);  // bytes per second
    put_u16(f, 2);         // bytes per sample frame
    put_u16(f, 16);        // bits per sample
    std::fwrite("data", 1, 4, f);
    put_u32(f, data_bytes);
    for (int i = 0; i < count; ++i) {
        double s = samples[i];
        if (s > 1.0) s = 1.0;
        if (s < -1.0) s = -1.0;
        const int v = static_cast<int>(std::lround(s * 32767.0));
        put_u16(f, static_cast<unsigned>(v) & 0xffff);
    }
    const bool bad = std::ferror(f) != 0;
    if (std::fclose(f) != 0 || bad) fail("cannot write " + path);
}

// A short fade at both ends so that the sound starts and stops without a click.
void fade_ends(std::vector<double>& samples, int fade)
{
    const int count = static_cast<int>(samples.size());
    for (int i = 0; i < fade && i < count; ++i) {
        const double g = i / static_cast<double>(fade);
        samples[i] *= g;
        samples[count - 1 - i] *= g;
    }
}

// The shot: a sharp burst of noise that dulls as it dies away, over a short low boom.
void make_shotgun_sound()
{
    const int count = RATE * 3 / 10;
    std::vector<double> out(count);
    lcg rng(0xb0a5u);
    double filtered = 0.0, phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = i / static_cast<double>(RATE);
        const double attack = t < 0.002 ? t / 0.002 : 1.0;
        // The noise's low-pass opens wide at the crack and closes as the blast fades.
        const double brightness = 0.15 + 0.8 * std::exp(-t / 0.03);
        filtered += brightness * (rng.signed_unit() - filtered);
        const double noise = filtered * attack * std::exp(-t / 0.05);
        const double freq = 50.0 + 90.0 * std::exp(-t / 0.04);
        phase += 2 * PI * freq / RATE;
        const double boom = 0.7 * std::sin(phase) * attack * std::exp(-t / 0.07);
        out[i] = 0.92 * std::tanh(1.6 * (noise + boom));
    }
    fade_ends(out, RATE / 400);
    save_wav("shotgun.wav", out);
}

// The death: a low thump under a few wet splats of murky, wobbling noise.
void make_blood_sound()
{
    const int count = RATE * 4 / 10;
    std::vector<double> out(count);
    lcg rng(0xb100du);
    const double splat_at[] = {0.0, 0.045, 0.11, 0.19, 0.27};
    const double splat_gain[] = {1.0, 0.7, 0.55, 0.35, 0.2};
    double low = 0.0, lower = 0.0, phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = i / static_cast<double>(RATE);
        double envelope = 0.0;
        for (int k = 0; k < 5; ++k)
            if (t >= splat_at[k]) envelope += splat_gain[k] * std::exp(-(t - splat_at[k]) / 0.03);
        // Band-limited noise: the difference of two low-passes, its band swaying for a gurgle.
        const double cutoff = 0.22 + 0.12 * std::sin(2 * PI * 28.0 * t);
        low += cutoff * (rng.signed_unit() - low);
        lower += 0.04 * (low - lower);
        const double wet = 2.2 * (low - lower) * envelope;
        const double freq = 38.0 + 50.0 * std::exp(-t / 0.05);
        phase += 2 * PI * freq / RATE;
        const double thump = 0.9 * std::sin(phase) * std::exp(-t / 0.07);
        out[i] = 0.9 * std::tanh(1.3 * (wet + thump));
    }
    fade_ends(out, RATE / 200);
    save_wav("blood.wav", out);
}

void make_folder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        fail("cannot create " + path + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) fail("usage: make_assets [build folder]");
    if (argc == 2) out_dir = argv[1];
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) fail("cannot start Allegro");
    set_color_depth(24);
    make_folder(out_dir);
    make_folder(out_dir + "/bmp");
    make_folder(out_dir + "/wav");

    make_main_menu();
    make_join_menu();
    make_cursor();
    make_figure();
    make_weapon_and_effects();
    make_tiles();
    make_shotgun_sound();
    make_blood_sound();
    return 0;
}
END_OF_MAIN()
