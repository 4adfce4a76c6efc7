// STUB: placeholder until the real implementation lands.
#include "globals.h"
void cbullet::init(float, float, float, cplayer*) {}
bool cbullet::screen() { return false; }
cplayer* cbullet::player() { return nullptr; }
void cbullet::update() {}
void cbullet::draw() {}
