#ifndef VOSKAR_STANDIN_ASSETS_H
#define VOSKAR_STANDIN_ASSETS_H

// Allegro without a display, for tests, load runs and fuzz targets: memory bitmaps, writable
// key[] and mouse state, a memory bitmap as the screen, and stand-in asset bitmaps of the game's
// sizes, each filled with its own colour, with two silent samples.
void start_headless_allegro(int colour_depth);

#endif
