#ifndef VOSKAR_GLOBALS_H
#define VOSKAR_GLOBALS_H

// Every global object of the game. They live in globals.cpp rather than in main.cpp so that the
// tests can link the whole game without its entry point.

#include <allegro.h>

#include <atomic>

#include "cbase.h"
#include "cblood.h"
#include "cbullet.h"
#include "cflesh.h"
#include "cgame.h"
#include "cjmenu.h"
#include "cmap.h"
#include "cmmenu.h"
#include "cnwmgr.h"
#include "cparticle.h"
#include "cplayer.h"

const int MAX_PLAYERS = 6;
const int MAX_BULLETS = 64;
const int MAX_PARTICLES = 128;
const int MAX_FLESH = 64;
const int MAX_BLOOD = 3072;

// The window, and every screen's back buffer.
const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;

// The game's TCP port, for the host's server and the joining client alike.
const unsigned short GAME_PORT = 19375;

// Shared with the timer thread: the only data that crosses threads.
extern std::atomic<int> logic;    // logic ticks owed
extern std::atomic<int> network;  // 1 when the local player's aim is due to be sent

// Assets, in the order they are loaded and released.
extern BITMAP* bbuffer;
extern BITMAP* bmmenu;
extern BITMAP* bjmenu;
extern BITMAP* bcursor;
extern BITMAP* bhead;
extern BITMAP* bbody;
extern BITMAP* barms;
extern BITMAP* blegs[4];
extern BITMAP* bcrosshair;
extern BITMAP* bshotgun;
extern BITMAP* bbullet;
extern BITMAP* bparticle[2];
extern BITMAP* bflesh;
extern BITMAP* bblood[2];
extern SAMPLE* sblood;
extern SAMPLE* sshotgun;

extern cbase* connection;
extern cgame game;
extern cmmenu mmenu;
extern cjmenu jmenu;
extern cnwmgr nwmgr;
extern cmap map;
extern cplayer players[MAX_PLAYERS];
extern cbullet bullets[MAX_BULLETS];
extern cparticle particles[MAX_PARTICLES];
extern cflesh flesh[MAX_FLESH];
extern cblood blood[MAX_BLOOD];

// True when this machine hosts the match: its own player has id 1.
bool is_host();

// The volume of a sound at a world point: full when the point lies on screen (edges included),
// quiet otherwise.
int positional_volume(float x, float y);

// Plays a sound that belongs to a world point: full volume when the point is on screen, quiet
// otherwise, centred, at its own pitch.
void play_positional(SAMPLE* sample, float x, float y);

// What play_positional hands its sample to: the library's play_sample. Tests point it at a
// recorder to hear which sound plays, and how loud, without a sound card.
extern int (*sample_player)(const SAMPLE* sample, int volume, int pan, int frequency, int loop);

#endif
