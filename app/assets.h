#ifndef VOSKAR_ASSETS_H
#define VOSKAR_ASSETS_H

// The window's size and the images and sounds, loaded at start-up and released at the end.

#include <allegro.h>

// The window, and every screen's back buffer.
const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 480;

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
