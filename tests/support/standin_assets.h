#ifndef VOSKAR_STANDIN_ASSETS_H
#define VOSKAR_STANDIN_ASSETS_H

// Allegro without a display, for tests, load runs and fuzz targets: memory bitmaps, writable
// key[] and mouse state, a memory bitmap as the screen, and stand-in asset bitmaps of the game's
// sizes, each filled with its own colour, with two silent samples.
void start_headless_allegro(int colour_depth);

struct BITMAP;

// A w x h stand-in (at most 24 x 24) whose every pixel has a colour of its own: red is the
// image's tag, green grows with x and blue with y. Its bottom-right pixel is magenta, the
// transparent colour. A mirror, a turn, a pivot, an offset or a blit in place of a masked draw
// all show in the pixels. Tests put it in place of a solid stand-in while they need it.
BITMAP* patterned_bitmap(int w, int h, int tag);

// The colour patterned_bitmap gives pixel (x, y) of an image with that tag.
int patterned_colour(int tag, int x, int y);

#endif
