/*
 * Loads and frees the game's files through two tables of handle-address and path pairs, so a new
 * asset needs a table row and its global. load_data creates the back buffer first, then the
 * images, then the sounds, stopping at the first failure. unload_data walks the same tables in the
 * same order.
 */
#include "startup.h"

#include <allegro.h>

#include "globals.h"

namespace {

struct image_asset {
    BITMAP** handle;
    const char* path;
};

struct sound_asset {
    SAMPLE** handle;
    const char* path;
};

// The images after the back buffer, in load and release order.
const image_asset images[] = {
    {&bmmenu, "bmp/mmenu.bmp"},         {&bjmenu, "bmp/jmenu.bmp"},
    {&bcursor, "bmp/cursor.bmp"},       {&bhead, "bmp/head.bmp"},
    {&bbody, "bmp/body.bmp"},           {&barms, "bmp/arms.bmp"},
    {&blegs[0], "bmp/legs_1.bmp"},      {&blegs[1], "bmp/legs_2.bmp"},
    {&blegs[2], "bmp/legs_3.bmp"},      {&blegs[3], "bmp/legs_4.bmp"},
    {&bcrosshair, "bmp/crosshair.bmp"}, {&bshotgun, "bmp/shotgun.bmp"},
    {&bbullet, "bmp/bullet.bmp"},       {&bparticle[0], "bmp/particle_1.bmp"},
    {&bparticle[1], "bmp/particle_2.bmp"}, {&bflesh, "bmp/flesh.bmp"},
    {&bblood[0], "bmp/blood_1.bmp"},    {&bblood[1], "bmp/blood_2.bmp"},
};

const sound_asset sounds[] = {
    {&sblood, "wav/blood.wav"},
    {&sshotgun, "wav/shotgun.wav"},
};

}  // namespace

const char* load_data()
{
    bbuffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!bbuffer) return "the back buffer (out of memory)";
    for (const image_asset& a : images) {
        *a.handle = load_bitmap(a.path, nullptr);
        // Returning at once leaves the handles after the failed one unset, and main then ends the
        // program with this path without calling unload_data.
        if (!*a.handle) return a.path;
    }
    for (const sound_asset& a : sounds) {
        *a.handle = load_sample(a.path);
        if (!*a.handle) return a.path;
    }
    return nullptr;
}

void unload_data()
{
    destroy_bitmap(bbuffer);
    bbuffer = nullptr;
    for (const image_asset& a : images) {
        destroy_bitmap(*a.handle);
        *a.handle = nullptr;
    }
    for (const sound_asset& a : sounds) {
        destroy_sample(*a.handle);
        *a.handle = nullptr;
    }
}
