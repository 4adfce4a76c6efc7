#ifndef VOSKAR_FUZZ_SUPPORT_H
#define VOSKAR_FUZZ_SUPPORT_H

// Shared by the fuzz targets: Allegro without a display, stand-in assets and the tile images that
// the map seeds name, and a check that stops the run like a crash does.

#include <cstdio>
#include <cstdlib>

// Starts Allegro with SYSTEM_NONE in 32-bit colour (memory bitmaps only), makes every asset
// bitmap at the game's sizes, each a solid colour, and two silent samples. Runs once per process.
void fuzz_start_allegro();

// Writes the images that the seeds name into bmp/ under the working directory: solid tiles of
// 16 x 16 under the game's own tile names and a few odd ones (bigger, a single pixel, and a file
// that is no image at all) for the loader to meet.
void fuzz_write_tile_images();

// A broken invariant is a finding like any crash: report it and abort so libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                  \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

#endif
