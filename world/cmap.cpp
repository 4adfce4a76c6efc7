#include "cmap.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "pool.h"
#include "world_state.h"

namespace {

const char* const MAP_FILE = "quil/jungle.quil";
const char* const IMAGE_FOLDER = "bmp/";
const int IMAGE_FOLDER_LENGTH = 4;
// A name and "bmp/" joined with it must both fit a buffer with its terminating NUL.
const int MAX_NAME_LENGTH = NAME_BUFFER - 1 - IMAGE_FOLDER_LENGTH;
const int MAX_COLOUR = 255;
const int DEBRIS_PER_HIT = 5;
const int FIRST_DRAWN_CODE = 'a';
const int LAST_DRAWN_CODE = 'z';
const int FIRST_SPAWN_CODE = 'A';
const int LAST_SPAWN_CODE = 'G';

bool is_blank(int ch) { return std::isspace((unsigned char)ch) != 0; }

// Reads the map file value by value: integers, image names and tile codes.
class map_reader {
public:
    map_reader(const char* path) : in(path, std::ios::in | std::ios::binary) {}

    bool opened() const { return in.is_open(); }
    // A read failed in the system rather than on the text (a folder, a broken disk).
    bool unreadable() const { return in.bad(); }

    // An optional sign and decimal digits, after any whitespace.
    bool read_int(int& value)
    {
        in >> value;
        return !in.fail();
    }

    // A run of non-whitespace characters into buffer; false when there is none or it is too long.
    bool read_name(char* buffer, bool& too_long)
    {
        too_long = false;
        int ch = skip_blanks();
        if (ch == EOF) return false;
        int length = 0;
        while (ch != EOF && !is_blank(ch)) {
            if (length == MAX_NAME_LENGTH) {
                too_long = true;
                return false;
            }
            buffer[length++] = (char)ch;
            ch = in.get();
        }
        buffer[length] = '\0';
        return true;
    }

    // One non-whitespace character; false at the end of the file.
    bool read_code(signed char& code)
    {
        int ch = skip_blanks();
        if (ch == EOF) return false;
        code = (signed char)ch;
        return true;
    }

private:
    int skip_blanks()
    {
        int ch = in.get();
        while (ch != EOF && is_blank(ch)) ch = in.get();
        return ch;
    }

    std::ifstream in;
};

// The code of cell (column, row); cells beyond the grid read as empty, so no size or scroll can
// read outside it.
signed char cell(const cmap& m, int column, int row)
{
    if (column < 0 || column >= MAP_COLUMNS || row < 0 || row >= MAP_ROWS) return 0;
    return m.grid[column * MAP_ROWS + row];
}

std::string number(int value) { return std::to_string(value); }

const int FIRST_PRINTABLE = 0x21;  // '!': whitespace never reaches a name
const int LAST_PRINTABLE = 0x7E;   // '~'

// The first byte of a name outside printable ASCII, or -1 when there is none.
int unprintable_byte(const char* name)
{
    for (const char* c = name; *c != '\0'; ++c) {
        int b = (unsigned char)*c;
        if (b < FIRST_PRINTABLE || b > LAST_PRINTABLE) return b;
    }
    return -1;
}

// The graphics library reads a '#' in a path as the start of an object inside a data file. It
// takes a first '#' within the first 1023 bytes of the path and crashes on one further on,
// whatever the image type; a path without a '#' it takes at any length.
const int LIBRARY_HASH_REACH = 1023;

// The position of the first '#' of a path when it lies beyond the library's reach, else -1.
int hash_beyond_reach(const char* path)
{
    const char* hash = std::strchr(path, '#');
    if (!hash || hash - path < LIBRARY_HASH_REACH) return -1;
    return (int)(hash - path);
}

// Width, height and the background colour. Returns the problem, empty when all is well.
std::string read_header(cmap& m, map_reader& reader)
{
    if (!reader.read_int(m.width)) return "the width is missing or not a number";
    if (!reader.read_int(m.height)) return "the height is missing or not a number";
    if (m.width < SCREEN_WIDTH || m.height < SCREEN_HEIGHT) {
        return "the map is " + number(m.width) + " x " + number(m.height) +
               " pixels, smaller than the 640 x 480 window";
    }
    if (m.width / TILE_SIZE > MAP_COLUMNS) {
        return "the map has " + number(m.width / TILE_SIZE) + " columns, more than the grid holds (" +
               number(MAP_COLUMNS) + ")";
    }
    if (m.height / TILE_SIZE > MAP_ROWS) {
        return "the map has " + number(m.height / TILE_SIZE) + " rows, more than the grid holds (" +
               number(MAP_ROWS) + ")";
    }
    int rgb[3];
    for (int& component : rgb) {
        if (!reader.read_int(component)) return "a background colour value is missing or not a number";
        if (component < 0 || component > MAX_COLOUR) {
            return "the background colour value " + number(component) + " is not from 0 to 255";
        }
    }
    m.bgcolor = makecol(rgb[0], rgb[1], rgb[2]);
    return "";
}

// The image count and the images, each loaded as soon as its name is read. ntiles counts the
// images held so far, so that a failure part way releases exactly those.
std::string read_images(cmap& m, map_reader& reader)
{
    int count = 0;
    if (!reader.read_int(count)) return "the number of tile images is missing or not a number";
    if (count < 0 || count > MAX_TILE_IMAGES) {
        return "the file lists " + number(count) + " tile images; from 0 to " + number(MAX_TILE_IMAGES) +
               " are allowed";
    }
    char name[NAME_BUFFER];
    char path[NAME_BUFFER];
    for (int i = 0; i < count; ++i) {
        bool too_long = false;
        if (!reader.read_name(name, too_long)) {
            if (too_long) {
                return "the name of tile image " + number(i + 1) + " is longer than " + number(MAX_NAME_LENGTH) +
                       " characters";
            }
            return "the name of tile image " + number(i + 1) + " of " + number(count) + " is missing";
        }
        // The library reads a file name as UTF-8 and can crash on bytes that are not; a tile
        // image has a plain name, so anything but printable ASCII is refused before it gets there.
        int odd = unprintable_byte(name);
        if (odd >= 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", odd);
            return "the name of tile image " + number(i + 1) + " holds the byte " + byte +
                   ", which is not printable ASCII";
        }
        // The reader keeps names short enough for the folder, the name and the NUL to fit.
        std::memcpy(path, IMAGE_FOLDER, IMAGE_FOLDER_LENGTH);
        std::memcpy(path + IMAGE_FOLDER_LENGTH, name, std::strlen(name) + 1);
        int hash = hash_beyond_reach(path);
        if (hash >= 0) {
            return "the name of tile image " + number(i + 1) + " puts a '#' at byte " + number(hash + 1) +
                   " of its path; the graphics library takes one only within the first " +
                   number(LIBRARY_HASH_REACH) + " bytes";
        }
        BITMAP* image = load_bitmap(path, NULL);
        if (!image) return std::string("cannot load the tile image ") + path;
        m.btile[m.ntiles++] = image;
    }
    return "";
}

// The tile codes, row by row from the top, each row from the left, and the spawn points among them.
std::string read_grid(cmap& m, map_reader& reader)
{
    const int columns = m.width / TILE_SIZE;
    const int rows = m.height / TILE_SIZE;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            signed char code = 0;
            if (!reader.read_code(code)) {
                return "the file ends after " + number(r * columns + c) + " of the " + number(rows * columns) +
                       " tile codes";
            }
            if (code >= FIRST_DRAWN_CODE && code <= LAST_DRAWN_CODE && code - FIRST_DRAWN_CODE >= m.ntiles) {
                return std::string("the tile code '") + (char)code + "' at column " + number(c) + ", row " +
                       number(r) + " has no image (" + number(m.ntiles) + " listed)";
            }
            if (code >= FIRST_SPAWN_CODE && code <= LAST_SPAWN_CODE) {
                if (m.nsp == MAX_SPAWNS) return "more than " + number(MAX_SPAWNS) + " spawn points";
                m.spx[m.nsp] = TILE_SIZE * c;
                m.spy[m.nsp] = TILE_SIZE * r;
                ++m.nsp;
            }
            m.grid[c * MAP_ROWS + r] = code;
        }
    }
    if (m.nsp == 0) return "no spawn point: the grid holds none of the letters A to G";
    return "";
}

}  // namespace

bool cmap::init() { return load(MAP_FILE); }

bool cmap::load(const char* path)
{
    // Images of an earlier map that was never released would otherwise be lost.
    deinit();
    // Every cell starts empty, so the partial last column or row of any map reads 0.
    std::memset(grid, 0, sizeof grid);
    nsp = 0;

    map_reader reader(path);
    std::string problem;
    if (!reader.opened()) problem = "cannot open the map file";
    if (problem.empty()) problem = read_header(*this, reader);
    if (problem.empty()) problem = read_images(*this, reader);
    if (problem.empty()) problem = read_grid(*this, reader);
    if (!problem.empty() && reader.unreadable()) problem = "cannot read the map file";
    if (!problem.empty()) {
        deinit();
        error = std::string(path) + ": " + problem;
        fprintf(stderr, "Map %s\n", error.c_str());
        return false;
    }
    error.clear();
    xs = width / 2 - SCREEN_WIDTH / 2;
    ys = height / 2 - SCREEN_HEIGHT / 2;
    return true;
}

void cmap::deinit()
{
    for (int i = 0; i < ntiles; ++i) {
        destroy_bitmap(btile[i]);
        btile[i] = nullptr;
    }
    ntiles = 0;
}

void cmap::draw()
{
    clear_to_color(bbuffer, bgcolor);
    const int columns = xs % TILE_SIZE != 0 ? SCREEN_WIDTH / TILE_SIZE + 1 : SCREEN_WIDTH / TILE_SIZE;
    const int rows = ys % TILE_SIZE != 0 ? SCREEN_HEIGHT / TILE_SIZE + 1 : SCREEN_HEIGHT / TILE_SIZE;
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            int code = cell(*this, xs / TILE_SIZE + i, ys / TILE_SIZE + j);
            if (code < FIRST_DRAWN_CODE || code > LAST_DRAWN_CODE) continue;
            int image = code - FIRST_DRAWN_CODE;
            if (image >= ntiles) continue;
            draw_sprite(bbuffer, btile[image], TILE_SIZE * i - xs % TILE_SIZE, TILE_SIZE * j - ys % TILE_SIZE);
        }
    }
}

signed char cmap::get_map(int x, int y)
{
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    return cell(*this, x / TILE_SIZE, y / TILE_SIZE);
}

void cmap::damage(int x, int y)
{
    for (int started = 0; started < DEBRIS_PER_HIT; ++started) {
        int i = first_free(particles);
        if (i < 0) break;
        particles[i].init((float)x, (float)y);
    }
}

void cmap::set_screen(int x, int y)
{
    xs = x;
    ys = y;
}
