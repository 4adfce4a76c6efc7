// The game's own images, sounds and map, as the build leaves them in the build folder: every
// file loads, the sprites have the sizes the drawing offsets assume, the menu pictures carry
// their buttons where the menus test the pointer, and the map file is well formed.

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A bitmap loaded from the build folder, released at the end of the test.
struct loaded_bitmap {
    explicit loaded_bitmap(const std::string& path) : bmp(load_bitmap(path.c_str(), nullptr)) {}
    ~loaded_bitmap()
    {
        if (bmp) destroy_bitmap(bmp);
    }
    loaded_bitmap(const loaded_bitmap&) = delete;
    loaded_bitmap& operator=(const loaded_bitmap&) = delete;
    BITMAP* bmp;
};

bool transparent(BITMAP* bmp, int x, int y) { return getpixel(bmp, x, y) == bitmap_mask_color(bmp); }

int count_transparent(BITMAP* bmp)
{
    int n = 0;
    for (int y = 0; y < bmp->h; ++y)
        for (int x = 0; x < bmp->w; ++x) n += transparent(bmp, x, y);
    return n;
}

struct image_size {
    const char* name;
    int w, h;  // 0: any
};

// Every image the game loads at start-up, with the sizes the drawing code relies on.
const image_size game_images[] = {
    {"mmenu.bmp", 640, 480},   {"jmenu.bmp", 640, 480},   {"cursor.bmp", 0, 0},
    {"head.bmp", 5, 6},        {"body.bmp", 8, 10},       {"arms.bmp", 0, 6},
    {"legs_1.bmp", 14, 12},    {"legs_2.bmp", 15, 12},    {"legs_3.bmp", 20, 12},
    {"legs_4.bmp", 17, 12},    {"crosshair.bmp", 5, 5},   {"shotgun.bmp", 0, 6},
    {"bullet.bmp", 0, 0},      {"particle_1.bmp", 1, 1},  {"particle_2.bmp", 2, 2},
    {"flesh.bmp", 5, 5},       {"blood_1.bmp", 2, 2},     {"blood_2.bmp", 2, 2},
};

TEST(assets, every_image_loads_with_the_size_its_drawing_assumes)
{
    for (const image_size& image : game_images) {
        SCOPED_TRACE(image.name);
        loaded_bitmap b(std::string("bmp/") + image.name);
        ASSERT_NE(b.bmp, nullptr);
        if (image.w) {
            EXPECT_EQ(b.bmp->w, image.w);
        }
        if (image.h) {
            EXPECT_EQ(b.bmp->h, image.h);
        }
    }
}

TEST(assets, pivots_and_tips_lie_inside_their_images)
{
    // The arms turn about (6, 1), flipped (6, 4); the shotgun about (0, 0), flipped (0, 5).
    loaded_bitmap arms("bmp/arms.bmp");
    ASSERT_NE(arms.bmp, nullptr);
    EXPECT_GT(arms.bmp->w, 6);
    EXPECT_FALSE(transparent(arms.bmp, 6, 1)) << "the shoulder is drawn";
    loaded_bitmap gun("bmp/shotgun.bmp");
    ASSERT_NE(gun.bmp, nullptr);
    EXPECT_GE(gun.bmp->w, 18);
    EXPECT_FALSE(transparent(gun.bmp, 0, 0)) << "the butt is at the pivot";
    EXPECT_FALSE(transparent(gun.bmp, gun.bmp->w - 1, 0)) << "the muzzle is at the far end";
    // The cursor is drawn from its top-left corner, so the arrow's tip must be there.
    loaded_bitmap cursor("bmp/cursor.bmp");
    ASSERT_NE(cursor.bmp, nullptr);
    EXPECT_FALSE(transparent(cursor.bmp, 0, 0));
    EXPECT_TRUE(transparent(cursor.bmp, cursor.bmp->w - 1, 0));
    // The crosshair is drawn at the pointer less (2, 2): its arms meet round the centre.
    loaded_bitmap cross("bmp/crosshair.bmp");
    ASSERT_NE(cross.bmp, nullptr);
    EXPECT_FALSE(transparent(cross.bmp, 2, 0));
    EXPECT_FALSE(transparent(cross.bmp, 0, 2));
    EXPECT_FALSE(transparent(cross.bmp, 4, 2));
    EXPECT_FALSE(transparent(cross.bmp, 2, 4));
}

TEST(assets, figure_parts_are_sprites_on_a_transparent_ground)
{
    const char* parts[] = {"head.bmp", "body.bmp", "arms.bmp", "legs_1.bmp", "legs_2.bmp",
                           "legs_3.bmp", "legs_4.bmp", "shotgun.bmp", "cursor.bmp", "flesh.bmp"};
    for (const char* name : parts) {
        SCOPED_TRACE(name);
        loaded_bitmap b(std::string("bmp/") + name);
        ASSERT_NE(b.bmp, nullptr);
        const int clear = count_transparent(b.bmp);
        EXPECT_GT(clear, 0);
        EXPECT_LT(clear, b.bmp->w * b.bmp->h);
    }
    // The legs stand on the bottom row of the figure's box.
    for (const char* name : {"legs_1.bmp", "legs_2.bmp", "legs_3.bmp", "legs_4.bmp"}) {
        SCOPED_TRACE(name);
        loaded_bitmap b(std::string("bmp/") + name);
        ASSERT_NE(b.bmp, nullptr);
        bool sole = false;
        for (int x = 0; x < b.bmp->w; ++x) sole = sole || !transparent(b.bmp, x, b.bmp->h - 1);
        EXPECT_TRUE(sole);
    }
}

// A colour that reads as light text: all three channels high.
bool light(BITMAP* bmp, int x, int y)
{
    const int c = getpixel(bmp, x, y);
    return getr(c) > 160 && getg(c) > 160 && getb(c) > 100;
}

struct button {
    const char* picture;
    int x0, y0, x1, y1;
};

TEST(assets, menu_pictures_show_a_label_inside_every_button)
{
    const button buttons[] = {
        {"mmenu.bmp", 256, 170, 387, 189}, {"mmenu.bmp", 256, 200, 387, 219},
        {"mmenu.bmp", 256, 290, 387, 309}, {"jmenu.bmp", 254, 236, 385, 255},
        {"jmenu.bmp", 254, 266, 385, 285},
    };
    for (const button& b : buttons) {
        SCOPED_TRACE(std::string(b.picture) + " at y " + std::to_string(b.y0));
        loaded_bitmap picture(std::string("bmp/") + b.picture);
        ASSERT_NE(picture.bmp, nullptr);
        int label = 0;
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) label += light(picture.bmp, x, y);
        EXPECT_GT(label, 100);  // several enlarged letters, not a stray pixel
        // The rows just above and below the rectangle hold no label.
        for (int x = b.x0; x <= b.x1; ++x) {
            EXPECT_FALSE(light(picture.bmp, x, b.y0 - 1)) << "x " << x;
            EXPECT_FALSE(light(picture.bmp, x, b.y1 + 1)) << "x " << x;
        }
    }
}

TEST(assets, join_menu_leaves_the_address_field_plain_and_dark)
{
    // The game writes up to 15 characters of the 8 x 8 font there in white, right-aligned at
    // x 382, top at y 213.
    loaded_bitmap picture("bmp/jmenu.bmp");
    ASSERT_NE(picture.bmp, nullptr);
    const int ground = getpixel(picture.bmp, 381, 213);
    EXPECT_LT(getr(ground) + getg(ground) + getb(ground), 120);
    for (int y = 213; y < 221; ++y)
        for (int x = 382 - 15 * 8; x < 382; ++x)
            ASSERT_EQ(getpixel(picture.bmp, x, y), ground) << "at " << x << ", " << y;
}

// ---------------------------------------------------------------------------------------------
// Sounds.

uint32_t little_endian(const std::vector<unsigned char>& bytes, size_t at, int count)
{
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i) v = (v << 8) | bytes.at(at + i);
    return v;
}

struct sound_length {
    const char* name;
    double min_seconds, max_seconds;
};

TEST(assets, sounds_are_mono_16_bit_pcm_of_the_intended_length)
{
    const sound_length sounds[] = {{"shotgun.wav", 0.2, 0.45}, {"blood.wav", 0.3, 0.55}};
    for (const sound_length& s : sounds) {
        SCOPED_TRACE(s.name);
        const std::string path = std::string("wav/") + s.name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(little_endian(bytes, 4, 4), bytes.size() - 8);
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(little_endian(bytes, 20, 2), 1u);      // PCM
        EXPECT_EQ(little_endian(bytes, 22, 2), 1u);      // mono
        EXPECT_EQ(little_endian(bytes, 24, 4), 22050u);  // rate
        EXPECT_EQ(little_endian(bytes, 34, 2), 16u);     // bits
        EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
        const uint32_t data = little_endian(bytes, 40, 4);
        EXPECT_EQ(data, bytes.size() - 44);
        const double seconds = data / 2 / 22050.0;
        EXPECT_GE(seconds, s.min_seconds);
        EXPECT_LE(seconds, s.max_seconds);

        SAMPLE* sample = load_sample(path.c_str());
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->bits, 16);
        EXPECT_EQ(sample->stereo, 0);
        EXPECT_EQ(sample->freq, 22050);
        EXPECT_EQ(sample->len, data / 2);
        // Not silence: a burst that reaches well above a tenth of full scale.
        int peak = 0;
        for (uint32_t i = 44; i + 1 < bytes.size(); i += 2) {
            const int v = static_cast<int16_t>(little_endian(bytes, i, 2));
            peak = std::max(peak, v < 0 ? -v : v);
        }
        EXPECT_GT(peak, 3276);
        destroy_sample(sample);
    }
}

// ---------------------------------------------------------------------------------------------
// The map file, read here with a few lines of our own so that these checks stand apart from
// the game's reader.

struct map_file {
    int width = 0, height = 0, red = -1, green = -1, blue = -1, ntiles = 0;
    std::vector<std::string> names;
    std::vector<std::string> rows;  // one string of tile codes per row, from the top

    char at(int column, int row) const { return rows[row][column]; }
    bool solid(int column, int row) const { return static_cast<signed char>(at(column, row)) > 96; }
    bool open(int column, int row) const { return !solid(column, row); }
};

map_file read_map()
{
    map_file m;
    std::ifstream in("quil/jungle.quil");
    EXPECT_TRUE(in.good()) << "quil/jungle.quil";
    in >> m.width >> m.height >> m.red >> m.green >> m.blue >> m.ntiles;
    for (int i = 0; i < m.ntiles && in; ++i) {
        std::string name;
        in >> name;
        m.names.push_back(name);
    }
    std::string row;
    while (static_cast<int>(m.rows.size()) < m.height / 16 && in >> row) m.rows.push_back(row);
    return m;
}

TEST(assets, map_header_and_tile_images)
{
    const map_file m = read_map();
    EXPECT_EQ(m.width, 1920);
    EXPECT_EQ(m.height, 800);
    EXPECT_EQ(m.red, 64);
    EXPECT_EQ(m.green, 112);
    EXPECT_EQ(m.blue, 104);
    const std::vector<std::string> names = {"tile_earth.bmp", "tile_grass.bmp", "tile_stone.bmp",
                                            "tile_roots.bmp", "tile_wood.bmp",  "tile_leaves.bmp"};
    EXPECT_EQ(m.names, names);
    for (const std::string& name : m.names) {
        SCOPED_TRACE(name);
        loaded_bitmap tile("bmp/" + name);
        ASSERT_NE(tile.bmp, nullptr);
        EXPECT_EQ(tile.bmp->w, 16);
        EXPECT_EQ(tile.bmp->h, 16);
        // Every tile blocks over its whole square; only the grass blades and the ragged edges
        // of the foliage let the backdrop through.
        const bool ragged = name == "tile_grass.bmp" || name == "tile_leaves.bmp";
        const int clear = count_transparent(tile.bmp);
        if (ragged) {
            EXPECT_GT(clear, 0);
            EXPECT_LT(clear, 16 * 16 / 4);
        } else {
            EXPECT_EQ(clear, 0);
        }
    }
}

TEST(assets, map_grid_is_whole_and_walled)
{
    const map_file m = read_map();
    const int columns = m.width / 16, rows = m.height / 16;
    ASSERT_EQ(static_cast<int>(m.rows.size()), rows);
    // Larger than the window both ways, so that it scrolls, and within the grid's 128 x 128.
    EXPECT_GT(m.width, 640);
    EXPECT_GT(m.height, 480);
    EXPECT_LE(columns, 128);
    EXPECT_LE(rows, 128);
    const std::string codes = ".abcdefABCDEFG";
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        ASSERT_EQ(static_cast<int>(m.rows[r].size()), columns);
        for (char c : m.rows[r]) EXPECT_NE(codes.find(c), std::string::npos) << "code " << c;
        // Solid side walls: a figure never reaches the map's own edge.
        EXPECT_TRUE(m.solid(0, r) && m.solid(columns - 1, r));
    }
    // A gap in the floor that goes through the bottom row, where a figure falls out.
    bool gap = false;
    for (int c = 1; c < columns - 1; ++c) gap = gap || m.open(c, rows - 1);
    EXPECT_TRUE(gap);
}

TEST(assets, map_spawn_points_have_room_and_ground_below)
{
    const map_file m = read_map();
    const int columns = m.width / 16, rows = m.height / 16;
    ASSERT_EQ(static_cast<int>(m.rows.size()), rows);
    int spawns = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (m.at(c, r) < 'A' || m.at(c, r) > 'G') continue;
            ++spawns;
            SCOPED_TRACE(std::string("spawn ") + m.at(c, r) + " at column " + std::to_string(c) +
                         ", row " + std::to_string(r));
            // The 14 x 28 figure fills one column and two rows from the spawn tile's corner.
            ASSERT_LT(r + 1, rows);
            EXPECT_TRUE(m.open(c, r + 1));
            // Solid ground a short fall below, so the figure lands and stays in the map.
            int ground = r + 2;
            while (ground < rows && m.open(c, ground)) ++ground;
            EXPECT_LT(ground, rows);
            EXPECT_LE(ground - (r + 2), 3);
        }
    EXPECT_GE(spawns, 4);
}

}  // namespace
