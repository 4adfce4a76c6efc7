// The map reader on any file contents at all. The input is written to a file in the working
// directory and loaded; a map that loads is checked, queried at its edges and beyond, drawn at
// the scroll positions play can reach, and released. The tile images that the seeds name are
// written into bmp/ at start-up.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "globals.h"

namespace {

// The input's file, named after the process so that two runs in one folder cannot meet.
const char* input_file()
{
    static char name[64];
    if (name[0] == '\0') std::snprintf(name, sizeof name, "fuzz_map_input.%d.quil", (int)getpid());
    return name;
}

void start_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    fuzz_start_allegro();
    fuzz_write_tile_images();
    std::atexit([] { std::remove(input_file()); });
}

bool write_input(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(input_file(), "wb");
    if (!f) return false;
    bool whole = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}

void check_loaded_map()
{
    FUZZ_CHECK(map.width >= SCREEN_WIDTH && map.height >= SCREEN_HEIGHT);
    FUZZ_CHECK(map.width / TILE_SIZE <= MAP_COLUMNS && map.height / TILE_SIZE <= MAP_ROWS);
    FUZZ_CHECK(map.ntiles >= 0 && map.ntiles <= MAX_TILE_IMAGES);
    for (int i = 0; i < map.ntiles; ++i) FUZZ_CHECK(map.btile[i] != nullptr);
    FUZZ_CHECK(map.nsp >= 1 && map.nsp <= MAX_SPAWNS);
    for (int i = 0; i < map.get_nsp(); ++i) {
        int x = map.get_spx(i);
        int y = map.get_spy(i);
        FUZZ_CHECK(x >= 0 && x < map.width && y >= 0 && y < map.height);
        FUZZ_CHECK(x % TILE_SIZE == 0 && y % TILE_SIZE == 0);
        // A spawn point is the tile of a spawn letter.
        signed char code = map.get_map(x, y);
        FUZZ_CHECK(code >= 'A' && code <= 'G');
    }
    FUZZ_CHECK(map.get_xs() == map.width / 2 - SCREEN_WIDTH / 2);
    FUZZ_CHECK(map.get_ys() == map.height / 2 - SCREEN_HEIGHT / 2);

    const int w = map.width;
    const int h = map.height;
    // Outside the map every query answers 0.
    const int outside[][2] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w, h}, {-2147483647 - 1, 0},
                              {2147483647, 2147483647}, {0, -2147483647 - 1}};
    for (const auto& p : outside) FUZZ_CHECK(map.get_map(p[0], p[1]) == 0);
    // Inside, every answer is what the grid holds; the partial last column and row read 0.
    for (int x = 0; x < w; x += 7) {
        for (int y = 0; y < h; y += 11) {
            signed char code = map.get_map(x, y);
            int column = x / TILE_SIZE;
            int row = y / TILE_SIZE;
            if (column >= w / TILE_SIZE || row >= h / TILE_SIZE) FUZZ_CHECK(code == 0);
            else FUZZ_CHECK(code == map.grid[column * MAP_ROWS + row]);
        }
    }
    (void)map.get_map(w - 1, h - 1);

    // Drawn centred as loaded, then at both ends of the range that the scrolling keeps to.
    map.draw();
    map.set_screen(0, 0);
    map.draw();
    map.set_screen(w - SCREEN_WIDTH, h - SCREEN_HEIGHT);
    map.draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    start_once();
    if (!write_input(data, size)) return 0;
    if (map.load(input_file())) {
        check_loaded_map();
    } else {
        // A map that fails holds no image and says why.
        FUZZ_CHECK(map.ntiles == 0);
        FUZZ_CHECK(!map.get_error().empty());
    }
    map.deinit();
    FUZZ_CHECK(map.ntiles == 0);
    map.deinit();
    return 0;
}
