// The tile map: the map file reader, the collision query, the scroll, the drawing and debris.

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Tile images of distinct colours, written where the map reader looks for them ("bmp/" under
// the working directory), so these tests do not depend on the game's own tile set.
const char* const TILE_NAMES[3] = {"test_tile_a.bmp", "test_tile_b.bmp", "test_tile_c.bmp"};
const int TILE_RGB[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

void write_tile_images()
{
    for (int i = 0; i < 3; ++i) write_tile_image(TILE_NAMES[i], TILE_RGB[i][0], TILE_RGB[i][1], TILE_RGB[i][2]);
}

int tile_colour(int i) { return makecol(TILE_RGB[i][0], TILE_RGB[i][1], TILE_RGB[i][2]); }

struct mark {
    int column;
    int row;
    char code;
};

// The tile codes of a map of columns x rows tiles, one row per line, '.' where no mark is.
std::string grid_text(int columns, int rows, const std::vector<mark>& marks)
{
    std::vector<std::string> lines(rows, std::string(columns, '.'));
    for (const mark& m : marks) lines[m.row][m.column] = m.code;
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A whole map file: size, a grey background, the three test images, then the grid.
std::string map_text(int width, int height, const std::vector<mark>& marks)
{
    return std::to_string(width) + " " + std::to_string(height) +
           "\n128 128 128\n3 test_tile_a.bmp test_tile_b.bmp test_tile_c.bmp\n" +
           grid_text(width / TILE_SIZE, height / TILE_SIZE, marks);
}

class MapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { write_tile_images(); }

    void SetUp() override
    {
        reset_world();
        char pattern[] = "/tmp/voskar_map_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }

    void TearDown() override
    {
        map.deinit();
        for (const std::string& file : files) std::remove(file.c_str());
        rmdir(folder.c_str());
    }

    // Writes text to a file of the test's own folder and returns its path.
    std::string write_file(const std::string& text)
    {
        std::string path = folder + "/map_" + std::to_string(files.size()) + ".quil";
        std::ofstream out(path, std::ios::binary);
        out << text;
        files.push_back(path);
        return path;
    }

    bool load_text(const std::string& text) { return map.load(write_file(text).c_str()); }

    std::string folder;
    std::vector<std::string> files;
};

signed char cell_code(int column, int row) { return map.grid[column * MAP_ROWS + row]; }

TEST_F(MapTest, ReadsSizeColourImagesAndColumnMajorGrid)
{
    load_fixture_map("map_basic.quil");
    EXPECT_EQ(640, map.get_width());
    EXPECT_EQ(480, map.get_height());
    EXPECT_EQ(makecol(10, 20, 30), map.bgcolor);
    ASSERT_EQ(3, map.ntiles);
    for (int i = 0; i < 3; ++i) EXPECT_NE(nullptr, map.btile[i]);
    EXPECT_TRUE(map.get_error().empty());

    // Cell (c, r) is entry c * 128 + r.
    EXPECT_EQ('a', map.grid[0 * 128 + 0]);
    EXPECT_EQ('b', map.grid[1 * 128 + 0]);
    EXPECT_EQ('c', map.grid[0 * 128 + 1]);
    EXPECT_EQ('b', map.grid[1 * 128 + 2]);
    EXPECT_EQ('[', map.grid[3 * 128 + 3]);
    EXPECT_EQ('~', map.grid[4 * 128 + 4]);
    EXPECT_EQ('c', map.grid[39 * 128 + 29]);
    EXPECT_EQ('.', map.grid[2 * 128 + 0]);
    // Rows beyond the map's 30 stay empty.
    EXPECT_EQ(0, map.grid[0 * 128 + 30]);
}

TEST_F(MapTest, WhitespaceAndLineBreaksChangeNothing)
{
    load_fixture_map("map_basic.quil");
    std::vector<signed char> plain(map.grid, map.grid + sizeof map.grid);
    std::vector<int> spawns;
    for (int i = 0; i < map.get_nsp(); ++i) {
        spawns.push_back(map.get_spx(i));
        spawns.push_back(map.get_spy(i));
    }
    int colour = map.bgcolor;
    map.deinit();

    load_fixture_map("map_basic_layout.quil");
    EXPECT_EQ(plain, std::vector<signed char>(map.grid, map.grid + sizeof map.grid));
    std::vector<int> spawns2;
    for (int i = 0; i < map.get_nsp(); ++i) {
        spawns2.push_back(map.get_spx(i));
        spawns2.push_back(map.get_spy(i));
    }
    EXPECT_EQ(spawns, spawns2);
    EXPECT_EQ(colour, map.bgcolor);
    EXPECT_EQ(3, map.ntiles);
}

TEST_F(MapTest, SpawnPointsInReadingOrder)
{
    load_fixture_map("map_basic.quil");
    // 'C' at (5, 2) and 'A' at (30, 2) share the top row of spawns; 'G' at (1, 7) comes later.
    ASSERT_EQ(3, map.get_nsp());
    EXPECT_EQ(80, map.get_spx(0));
    EXPECT_EQ(32, map.get_spy(0));
    EXPECT_EQ(480, map.get_spx(1));
    EXPECT_EQ(32, map.get_spy(1));
    EXPECT_EQ(16, map.get_spx(2));
    EXPECT_EQ(112, map.get_spy(2));
}

TEST_F(MapTest, CentresTheScroll)
{
    struct sizes {
        int width, height, xs, ys;
    };
    const sizes cases[] = {
        {1600, 800, 480, 160},
        {1601, 800, 480, 160},
        {640, 480, 0, 0},
        {1615, 815, 487, 167},
    };
    for (const sizes& s : cases) {
        ASSERT_TRUE(load_text(map_text(s.width, s.height, {{0, 0, 'A'}}))) << map.get_error();
        EXPECT_EQ(s.xs, map.get_xs()) << s.width << " x " << s.height;
        EXPECT_EQ(s.ys, map.get_ys()) << s.width << " x " << s.height;
    }
    map.set_screen(-3, 5000);
    EXPECT_EQ(-3, map.get_xs());
    EXPECT_EQ(5000, map.get_ys());
}

TEST_F(MapTest, GetMapAtAndBeyondEveryEdge)
{
    load_fixture_map("map_basic.quil");
    EXPECT_EQ('c', map.get_map(639, 479));
    EXPECT_EQ(0, map.get_map(640, 0));
    EXPECT_EQ(0, map.get_map(0, 480));
    EXPECT_EQ(0, map.get_map(-1, 0));
    EXPECT_EQ(0, map.get_map(0, -1));
    EXPECT_EQ('a', map.get_map(0, 0));
    EXPECT_EQ('c', map.get_map(15, 31));  // cell (0, 1)
    EXPECT_EQ('b', map.get_map(16, 32));  // cell (1, 2)
    EXPECT_EQ('b', map.get_map(31, 47));  // still cell (1, 2)
    EXPECT_EQ('C', map.get_map(80, 32));  // a spawn letter reads back as its code
}

TEST_F(MapTest, PartialTilesReadEmptyAndHighBytesAreNegative)
{
    // 1000 x 500: 62 whole columns and 31 whole rows, the last column and row partial.
    std::string text = map_text(1000, 500, {{0, 0, 'A'}, {61, 30, 'c'}, {5, 5, '%'}, {6, 5, '~'}});
    text[text.find('%')] = (char)200;
    ASSERT_TRUE(load_text(text)) << map.get_error();
    EXPECT_EQ('c', map.get_map(991, 495));
    EXPECT_EQ(0, map.get_map(999, 499));  // the partial corner tile
    EXPECT_EQ(0, map.get_map(992, 0));
    EXPECT_EQ(0, map.get_map(0, 496));
    EXPECT_EQ((signed char)200, map.get_map(80, 80));
    EXPECT_LT(map.get_map(95, 95), 0);
    EXPECT_EQ('~', map.get_map(96, 80));

    // 2063 wide: 128 whole columns fill the grid, and the partial 129th lies beyond it.
    ASSERT_TRUE(load_text(map_text(2063, 480, {{127, 0, 'A'}}))) << map.get_error();
    EXPECT_EQ('A', map.get_map(2047, 0));
    EXPECT_EQ(0, map.get_map(2048, 0));
    EXPECT_EQ(0, map.get_map(2062, 479));
}

TEST_F(MapTest, ANewLoadStartsFromAnEmptyGrid)
{
    ASSERT_TRUE(load_text(map_text(1000, 500, {{0, 0, 'A'}, {61, 30, 'c'}}))) << map.get_error();
    ASSERT_TRUE(load_text(map_text(640, 480, {{0, 0, 'A'}}))) << map.get_error();
    EXPECT_EQ(0, cell_code(61, 30));
    EXPECT_EQ(1, map.get_nsp());
}

TEST_F(MapTest, DamageStartsUpToFiveParticlesInFreeSlots)
{
    load_fixture_map("map_basic.quil");
    for (cparticle& p : particles) p.active = true;
    const int free_slots[3] = {10, 50, 127};
    for (int i : free_slots) particles[i].active = false;

    map.damage(100, 200);
    for (int i : free_slots) {
        ASSERT_TRUE(particles[i].get_active()) << i;
        EXPECT_EQ(100.0f, particles[i].x);
        EXPECT_EQ(200.0f, particles[i].y);
        EXPECT_EQ(50, particles[i].life);
    }

    // A full pool starts nothing and draws no random number.
    srand(5);
    map.damage(1, 2);
    int next = rand();
    EXPECT_EQ(rand_sequence(5, 1)[0], next);
    for (const cparticle& p : particles) EXPECT_NE(1.0f, p.x);

    for (cparticle& p : particles) p.active = false;
    map.damage(7, 9);
    int started = 0;
    for (int i = 0; i < MAX_PARTICLES; ++i) {
        if (!particles[i].get_active()) continue;
        EXPECT_LT(i, 5) << "not the first free slots";
        EXPECT_EQ(7.0f, particles[i].x);
        EXPECT_EQ(9.0f, particles[i].y);
        ++started;
    }
    EXPECT_EQ(5, started);
}

TEST_F(MapTest, DeinitTwiceReleasesOnce)
{
    load_fixture_map("map_basic.quil");
    map.deinit();
    EXPECT_EQ(0, map.ntiles);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(nullptr, map.btile[i]);
    map.deinit();
    EXPECT_EQ(0, map.ntiles);
    // The grid, size and spawns stay until the next load.
    EXPECT_EQ('a', map.get_map(0, 0));
    EXPECT_EQ(3, map.get_nsp());
}

TEST_F(MapTest, DrawsVisibleTilesAtTheScroll)
{
    // 'a' red, 'b' green, 'c' blue; code 225 ('a' + 128) and '~' are never drawn.
    std::string text = map_text(800, 600,
                                {{0, 0, 'a'}, {1, 0, 'b'}, {1, 1, 'c'}, {40, 0, 'a'}, {1, 30, 'b'}, {2, 2, '~'},
                                 {3, 0, '%'}, {5, 0, 'A'}});
    text[text.find('%')] = (char)('a' + 128);
    ASSERT_TRUE(load_text(text)) << map.get_error();
    const int red = tile_colour(0), green = tile_colour(1), blue = tile_colour(2);
    const int grey = makecol(128, 128, 128);

    struct pixel {
        int x, y, colour;
    };
    struct view {
        int xs, ys;
        std::vector<pixel> pixels;
    };
    const view views[] = {
        {0, 0, {{0, 0, red}, {15, 15, red}, {16, 0, green}, {16, 16, blue}, {0, 16, grey}, {639, 0, grey},
                {40, 40, grey}, {16, 479, grey}, {48, 0, grey}}},
        // 41 columns: the first at x = -8, the 41st (cell 40) at x = 632.
        {8, 0, {{0, 0, red}, {7, 0, red}, {8, 0, green}, {8, 16, blue}, {24, 0, grey}, {632, 0, red},
                {639, 15, red}, {631, 0, grey}}},
        // 31 rows when ys is not a multiple of 16: cell (1, 30) at y = 472.
        {0, 8, {{16, 8, blue}, {16, 472, green}, {16, 479, green}, {16, 471, grey}}},
        // 40 x 30 from cell (1, 1) at (0, 0).
        {16, 16, {{0, 0, blue}, {15, 15, blue}, {0, 16, grey}, {0, 479, green}}},
    };
    for (const view& v : views) {
        map.set_screen(v.xs, v.ys);
        clear_to_color(bbuffer, makecol(1, 2, 3));
        map.draw();
        for (const pixel& p : v.pixels) {
            EXPECT_EQ(p.colour, getpixel(bbuffer, p.x, p.y))
                << "scroll (" << v.xs << ", " << v.ys << ") pixel (" << p.x << ", " << p.y << ")";
        }
    }
}

// A tile image with holes: magenta, the transparent colour, in its right half and on its
// diagonal, orange elsewhere. Written under a name of its own and renamed into place, as
// write_tile_image does, since parallel test processes may write it at the same time.
void write_holed_tile(const char* name)
{
    std::string path = std::string("bmp/") + name;
    std::string scratch = path + "." + std::to_string(getpid()) + ".tmp";
    BITMAP* tile = create_bitmap(TILE_SIZE, TILE_SIZE);
    for (int y = 0; y < TILE_SIZE; ++y)
        for (int x = 0; x < TILE_SIZE; ++x)
            putpixel(tile, x, y, x >= 8 || x == y ? makecol(255, 0, 255) : makecol(250, 150, 0));
    ASSERT_EQ(0, save_bmp(scratch.c_str(), tile, nullptr)) << scratch;
    destroy_bitmap(tile);
    ASSERT_EQ(0, rename(scratch.c_str(), path.c_str())) << path;
}

TEST_F(MapTest, TheBackgroundShowsThroughTheTilesTransparentPixels)
{
    write_holed_tile("test_tile_holes.bmp");
    ASSERT_TRUE(load_text("640 480\n40 90 200\n1 test_tile_holes.bmp\n" + grid_text(40, 30, {{0, 0, 'A'}, {2, 1, 'a'}})))
        << map.get_error();
    map.set_screen(8, 0);  // the tile's cell (2, 1) is drawn from (24, 16)
    clear_to_color(bbuffer, makecol(1, 2, 3));
    map.draw();
    const int background = makecol(40, 90, 200);
    const int orange = makecol(250, 150, 0);
    struct pixel {
        int x, y, colour;
    };
    const pixel pixels[] = {
        {24, 17, orange}, {31, 16, orange}, {24, 31, orange}, {30, 31, orange},   // the opaque part
        {24, 16, background}, {27, 19, background}, {32, 16, background}, {39, 31, background},  // holes
    };
    for (const pixel& p : pixels) EXPECT_EQ(p.colour, getpixel(bbuffer, p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(MapTest, RefusesBrokenFiles)
{
    const std::string images3 = "3 test_tile_a.bmp test_tile_b.bmp test_tile_c.bmp\n";
    const std::string good_grid = grid_text(40, 30, {{0, 0, 'A'}});
    std::vector<mark> spawns33;
    for (int i = 0; i < 33; ++i) spawns33.push_back({i, 3, (char)('A' + i % 7)});
    std::string short_grid = good_grid.substr(0, good_grid.size() - 5);
    std::string many_images = "27";
    for (int i = 0; i < 27; ++i) many_images += " test_tile_a.bmp";
    // Tile image names whose path, "bmp/" and the name, has its first '#' at byte 1023, the
    // last the graphics library can take one at, or at byte 1024, where it would crash.
    const std::string hash_at_1023 = std::string(1018, 'n') + "#";
    const std::string hash_at_1024 = std::string(1019, 'n') + "#";

    struct broken {
        const char* what;
        std::string text;
        const char* word;
    };
    const broken cases[] = {
        {"empty file", "", "width is missing"},
        {"width not a number", "wide 480 0 0 0 0\n", "width is missing"},
        {"height missing", "640", "height is missing"},
        {"colour missing", "640 480 1 2", "colour value is missing"},
        {"colour out of range", "640 480 1 256 3 0\n" + good_grid, "not from 0 to 255"},
        {"negative colour", "640 480 -1 0 3 0\n" + good_grid, "not from 0 to 255"},
        {"image count missing", "640 480 1 2 3 x", "number of tile images"},
        {"too many images", "640 480 1 2 3 " + many_images + "\n" + good_grid, "27 tile images"},
        {"negative image count", "640 480 1 2 3 -1\n" + good_grid, "-1 tile images"},
        {"image name missing", "640 480 1 2 3 2 test_tile_a.bmp", "is missing"},
        // Without a '#', the longest name and its path of 4095 bytes go to the library.
        {"name too long", "640 480 1 2 3 1 " + std::string(4092, 'n') + "\n" + good_grid, "longer than 4091"},
        {"name at the longest", "640 480 1 2 3 1 " + std::string(4091, 'n') + "\n" + good_grid,
         "cannot load the tile image bmp/nnn"},
        // A '#' within reach goes to the library, at any length of the name; the first '#' counts.
        {"'#' at the last byte", "640 480 1 2 3 1 " + hash_at_1023 + std::string(3068, 'n') + ".bmp\n" + good_grid,
         "cannot load the tile image bmp/nnn"},
        {"'#' past the last byte", "640 480 1 2 3 2 test_tile_a.bmp " + hash_at_1024 + ".bmp\n" + good_grid,
         "tile image 2 puts a '#' at byte 1024 of its path; the graphics library takes one only within the first "
         "1023 bytes"},
        {"'#' past the last byte, of any type", "640 480 1 2 3 1 " + hash_at_1024 + "x.pcx\n" + good_grid,
         "tile image 1 puts a '#' at byte 1024"},
        {"a second '#' past the last byte", "640 480 1 2 3 1 n#" + std::string(1100, 'n') + "#.bmp\n" + good_grid,
         "cannot load the tile image bmp/n#nnn"},
        {"image does not load", "640 480 1 2 3 1 no_such_tile.bmp\n" + good_grid,
         "cannot load the tile image bmp/no_such_tile.bmp"},
        // Bytes that are not UTF-8 would crash the library's file name handling.
        {"name not printable ASCII", "640 480 1 2 3 1 \xc4\xc4\xa3.bmp\n" + good_grid,
         "tile image 1 holds the byte 0xC4, which is not printable ASCII"},
        {"control character in a name", "640 480 1 2 3 2 test_tile_a.bmp a\x01.bmp\n" + good_grid,
         "tile image 2 holds the byte 0x01"},
        {"too many spawns", "640 480 1 2 3 0\n" + grid_text(40, 30, spawns33), "more than 32 spawn points"},
        {"too many columns", "2064 480 1 2 3 0\n", "129 columns"},
        {"too many rows", "640 2064 1 2 3 0\n", "129 rows"},
        {"no spawn letter", "640 480 1 2 3 0\n" + grid_text(40, 30, {}), "no spawn point"},
        {"code without image", "640 480 1 2 3 " + images3 + grid_text(40, 30, {{0, 0, 'A'}, {7, 9, 'd'}}),
         "'d' at column 7, row 9 has no image"},
        {"too few codes", "640 480 1 2 3 " + images3 + short_grid, "ends after 1196 of the 1200"},
        {"too narrow", "639 480 1 2 3 0\n" + good_grid, "smaller than the 640 x 480 window"},
        {"too low", "640 479 1 2 3 0\n" + good_grid, "smaller than the 640 x 480 window"},
    };
    for (const broken& b : cases) {
        std::string path = write_file(b.text);
        EXPECT_FALSE(map.load(path.c_str())) << b.what;
        EXPECT_NE(std::string::npos, map.get_error().find(b.word)) << b.what << ": " << map.get_error();
        EXPECT_EQ(0, map.get_error().find(path)) << b.what << ": the message names the file";
        EXPECT_EQ(0, map.ntiles) << b.what;
    }

    std::string missing = folder + "/no_such_map.quil";
    EXPECT_FALSE(map.load(missing.c_str()));
    EXPECT_EQ(missing + ": cannot open the map file", map.get_error());
    EXPECT_FALSE(map.load(folder.c_str()));
    EXPECT_EQ(folder + ": cannot read the map file", map.get_error());

    // Exactly 32 spawn letters fit; a good load clears the last message.
    spawns33.pop_back();
    EXPECT_TRUE(load_text("640 480 1 2 3 0\n" + grid_text(40, 30, spawns33))) << map.get_error();
    EXPECT_EQ(32, map.get_nsp());
    EXPECT_TRUE(map.get_error().empty());
}

TEST_F(MapTest, ATileImageNameLoadsWhateverItsLength)
{
    // Far longer than the library's file-name buffer, yet with no '#' the library takes it.
    std::string name;
    while (name.size() < 3000) name += "./";
    name += TILE_NAMES[1];
    ASSERT_TRUE(load_text("640 480 1 2 3 1 " + name + "\n" + grid_text(40, 30, {{0, 0, 'A'}, {1, 0, 'a'}})))
        << map.get_error();
    ASSERT_EQ(1, map.ntiles);
    EXPECT_EQ(tile_colour(1), getpixel(map.btile[0], 0, 0));
}

TEST_F(MapTest, InitReadsTheGameMap)
{
    // The build copies the game's own map into quil/ of the working directory, and it loads.
    std::ifstream probe("quil/jungle.quil");
    ASSERT_TRUE(probe.good() && probe.peek() != EOF) << "no game map in quil/ of the working folder";
    EXPECT_TRUE(map.init()) << map.get_error();
    EXPECT_GT(map.get_nsp(), 0);
}

}  // namespace
