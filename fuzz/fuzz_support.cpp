#include "fuzz_support.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>

#include "globals.h"

namespace {

const int TILE = 16;

BITMAP* solid_bitmap(int w, int h, int r, int g, int b)
{
    BITMAP* bmp = create_bitmap(w, h);
    clear_to_color(bmp, makecol(r, g, b));
    return bmp;
}

void write_image(const char* name, int w, int h, int r, int g, int b)
{
    char path[256];
    std::snprintf(path, sizeof path, "bmp/%s", name);
    BITMAP* bmp = solid_bitmap(w, h, r, g, b);
    if (save_bmp(path, bmp, nullptr) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
        std::exit(1);
    }
    destroy_bitmap(bmp);
}

}  // namespace

void fuzz_start_allegro()
{
    static bool started = false;
    if (started) return;
    started = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
    screen = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    bbuffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    bmmenu = solid_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, 64);
    bjmenu = solid_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT, 0, 64, 0);
    bcursor = solid_bitmap(4, 4, 255, 255, 0);
    bhead = solid_bitmap(5, 6, 255, 0, 0);
    bbody = solid_bitmap(8, 10, 0, 255, 0);
    barms = solid_bitmap(12, 6, 0, 0, 255);
    const int legs_width[4] = {14, 15, 20, 17};
    for (int i = 0; i < 4; ++i) blegs[i] = solid_bitmap(legs_width[i], 12, 0, 200, 200 - i);
    bcrosshair = solid_bitmap(5, 5, 255, 255, 255);
    bshotgun = solid_bitmap(22, 6, 128, 128, 128);
    bbullet = solid_bitmap(3, 1, 250, 250, 0);
    bparticle[0] = solid_bitmap(1, 1, 100, 80, 60);
    bparticle[1] = solid_bitmap(2, 2, 100, 80, 61);
    bflesh = solid_bitmap(5, 5, 180, 20, 20);
    bblood[0] = solid_bitmap(2, 2, 200, 0, 0);
    bblood[1] = solid_bitmap(2, 2, 201, 0, 0);
    sblood = create_sample(16, 0, 22050, 64);
    sshotgun = create_sample(16, 0, 22050, 64);
}

void fuzz_write_tile_images()
{
    mkdir("bmp", 0755);
    const char* const jungle[] = {"tile_earth.bmp", "tile_grass.bmp", "tile_stone.bmp",
                                  "tile_roots.bmp", "tile_wood.bmp", "tile_leaves.bmp"};
    int shade = 40;
    for (const char* name : jungle) {
        write_image(name, TILE, TILE, shade, 120, 60);
        shade += 30;
    }
    write_image("a.bmp", TILE, TILE, 200, 0, 0);
    write_image("b.bmp", TILE, TILE, 0, 200, 0);
    write_image("big.bmp", 4 * TILE, 3 * TILE, 0, 0, 200);
    write_image("dot.bmp", 1, 1, 255, 0, 255);
    // A name that exists but holds no image: the loader must fail cleanly on it.
    FILE* junk = std::fopen("bmp/junk.bmp", "wb");
    if (junk) {
        std::fputs("BM this is not a bitmap", junk);
        std::fclose(junk);
    }
}
