#ifndef VOSKAR_CMAP_H
#define VOSKAR_CMAP_H

#include <allegro.h>

#include <string>

const int TILE_SIZE = 16;
const int MAP_ROWS = 128;      // rows per grid column: maps up to 2048 pixels high
const int MAP_COLUMNS = 128;   // grid columns: maps up to 2048 pixels wide
const int MAX_SPAWNS = 32;
const int MAX_TILE_IMAGES = 26;  // one for each code from 'a' to 'z'
const int NAME_BUFFER = 4096;

// Tile classes, compared as signed characters, so the bytes 128 to 255 are empty, as is 0.
const int SOLID_ABOVE = 96;     // figures, blood and flesh are blocked by codes above this
const int BLOCKING_ABOVE = 90;  // pellets and particles are stopped by codes above this

// The tile map: the fixed geometry of the world, its spawn points and the scroll.
class cmap {
public:
    // Reads quil/jungle.quil and loads its tile images. On a broken file it holds no image,
    // prints a message naming the file and the problem to stderr and returns false.
    bool init();
    // The same for any map file (tests use small fixtures).
    bool load(const char* path);
    void deinit();
    void draw();
    signed char get_map(int x, int y);
    // The tile classes at the pixel (x, y): a solid tile blocks figures, droplets and chunks; a
    // blocking tile stops pellets and the particles they knock loose. Outside the map is empty.
    bool solid(int x, int y) { return get_map(x, y) > SOLID_ABOVE; }
    bool blocking(int x, int y) { return get_map(x, y) > BLOCKING_ABOVE; }
    void damage(int x, int y);
    void set_screen(int x, int y);
    int get_width() { return width; }
    int get_height() { return height; }
    int get_nsp() { return nsp; }
    int get_spx(int i) { return spx[i]; }
    int get_spy(int i) { return spy[i]; }
    int get_xs() { return xs; }
    int get_ys() { return ys; }
    // The message of the last failed load, empty after a good one.
    const std::string& get_error() { return error; }

    int bgcolor;
    int height;
    int nsp;
    int ntiles;
    int spx[MAX_SPAWNS];
    int spy[MAX_SPAWNS];
    int width;
    int xs;
    int ys;
    signed char grid[MAP_COLUMNS * MAP_ROWS];  // column-major: cell (c, r) is c * MAP_ROWS + r
    BITMAP* btile[MAX_TILE_IMAGES];
    std::string error;
};

#endif
