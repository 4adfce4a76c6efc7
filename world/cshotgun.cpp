// STUB: placeholder until the real implementation lands.
#include "cshotgun.h"
cshotgun::cshotgun() : cooldown(0), trigger(false) {}
void cshotgun::owner(cplayer* h) { holder = h; }
void cshotgun::shoot() { trigger = true; }
void cshotgun::update() {}
void cshotgun::fire(float, float, float) {}
void cshotgun::draw() {}
void cshotgun::get_packet6(char* t) { t[0] = 0; }
void cshotgun::set_packet6(const char*) {}
