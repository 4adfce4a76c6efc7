#ifndef VOSKAR_WORLD_STATE_H
#define VOSKAR_WORLD_STATE_H

// The world's global objects: the map, the players, the four effect pools and the match's
// connection. The world and the network manager need these and nothing of the menus or the
// match object.

#include "assets.h"
#include "cbase.h"
#include "cblood.h"
#include "cbullet.h"
#include "cflesh.h"
#include "cmap.h"
#include "cparticle.h"
#include "cplayer.h"
#include "timer_flags.h"

const int MAX_PLAYERS = 6;
const int MAX_BULLETS = 64;
const int MAX_PARTICLES = 128;
const int MAX_FLESH = 64;
const int MAX_BLOOD = 3072;

extern cbase* connection;
extern cmap map;
extern cplayer players[MAX_PLAYERS];
extern cbullet bullets[MAX_BULLETS];
extern cparticle particles[MAX_PARTICLES];
extern cflesh flesh[MAX_FLESH];
extern cblood blood[MAX_BLOOD];

// True when this machine hosts the match: its own player has id 1.
bool is_host();

// Takes every element of the four effect pools out of use.
void reset_pools();

#endif
