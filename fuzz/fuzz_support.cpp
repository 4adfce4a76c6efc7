/*
 * Prepares what the fuzz targets need: Allegro started once without a display, and solid-colour
 * BMP files under bmp/ for the loader to read. Each image goes through write_image, which builds a
 * memory bitmap, saves it and frees it, and ends the process if the save fails.
 */
#include "fuzz_support.h"

#include <allegro.h>
#include <sys/stat.h>

#include <cerrno>

#include "globals.h"
#include "standin_assets.h"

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
    start_headless_allegro(32);
}

void fuzz_write_tile_images()
{
    // The result is not checked, so an existing bmp/ is reused; a directory that cannot be made
    // shows up as a failed save below.
    mkdir("bmp", 0755);
    const char* const jungle[] = {"tile_earth.bmp", "tile_grass.bmp", "tile_stone.bmp",
                                  "tile_roots.bmp", "tile_wood.bmp", "tile_leaves.bmp"};
    // The red channel steps by 30, so the six tiles get 40, 70, 100, 130, 160 and 190.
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
