#ifndef VOSKAR_GLOBALS_H
#define VOSKAR_GLOBALS_H

// Every global object of the game. They live in globals.cpp rather than in main.cpp so that the
// tests can link the whole game without its entry point. The world's part of them stands in
// world_state.h, the assets in assets.h, the timers' flags in timer_flags.h.

#include "cgame.h"
#include "cjmenu.h"
#include "cmmenu.h"
#include "cnwmgr.h"
#include "world_state.h"

// The game's TCP port, for the host's server and the joining client alike.
const unsigned short GAME_PORT = 19375;

extern cgame game;
extern cmmenu mmenu;
extern cjmenu jmenu;
extern cnwmgr nwmgr;

#endif
