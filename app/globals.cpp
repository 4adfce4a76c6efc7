/*
 * Defines every shared game object and asset handle, and the helpers that read them. is_host
 * checks the local player's id, reset_pools empties the effect pools, and the positional sound
 * reads the map's scroll offset to pick a volume.
 */
#include "globals.h"

std::atomic<int> logic(0);
std::atomic<int> network(0);

BITMAP* bbuffer;
BITMAP* bmmenu;
BITMAP* bjmenu;
BITMAP* bcursor;
BITMAP* bhead;
BITMAP* bbody;
BITMAP* barms;
BITMAP* blegs[4];
BITMAP* bcrosshair;
BITMAP* bshotgun;
BITMAP* bbullet;
BITMAP* bparticle[2];
BITMAP* bflesh;
BITMAP* bblood[2];
SAMPLE* sblood;
SAMPLE* sshotgun;

cbase* connection;
cgame game;
cmmenu mmenu;
cjmenu jmenu;
cnwmgr nwmgr;
cmap map;
cplayer players[MAX_PLAYERS];
cbullet bullets[MAX_BULLETS];
cparticle particles[MAX_PARTICLES];
cflesh flesh[MAX_FLESH];
cblood blood[MAX_BLOOD];

bool is_host() { return players[0].get_id() == HOST_ID; }

void reset_pools()
{
    for (cblood& b : blood) b.reset();
    for (cbullet& b : bullets) b.reset();
    for (cflesh& f : flesh) f.reset();
    for (cparticle& p : particles) p.reset();
}

const int LOUD = 255;
const int QUIET = 64;
const int PAN_CENTRE = 128;
const int PITCH_UNCHANGED = 1000;

int positional_volume(float x, float y)
{
    int px = (int)x;
    int py = (int)y;
    int xs = map.get_xs();
    int ys = map.get_ys();
    // The visible area runs from the scroll offset over one screen, bounds included. For example,
    // with xs at 100, a point at x 740 is on screen and one at 741 is not.
    bool on_screen = px >= xs && px <= xs + SCREEN_WIDTH && py >= ys && py <= ys + SCREEN_HEIGHT;
    return on_screen ? LOUD : QUIET;
}

int (*sample_player)(const SAMPLE* sample, int volume, int pan, int frequency, int loop) = play_sample;

void play_positional(SAMPLE* sample, float x, float y)
{
    int volume = positional_volume(x, y);
    if (sample) sample_player(sample, volume, PAN_CENTRE, PITCH_UNCHANGED, 0);
}
