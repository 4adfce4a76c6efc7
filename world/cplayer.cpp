// STUB: placeholder until the real implementation lands.
#include "globals.h"
cplayer::cplayer() : id(-1), weapon(nullptr) {}
void cplayer::init(int i, bool l) { id = i; health = RESPAWN_DELAY; local = l; }
void cplayer::deinit() { id = -1; }
void cplayer::spawn(float, float) {}
bool cplayer::up() { return false; }
bool cplayer::down() { return false; }
bool cplayer::right() { return false; }
bool cplayer::left() { return false; }
void cplayer::update() {}
void cplayer::move() {}
void cplayer::screen() {}
void cplayer::damage(int) {}
void cplayer::draw() {}
void cplayer::get_packet1(char* t) { t[0] = 0; }
void cplayer::get_packet2(char* t) { t[0] = 0; }
void cplayer::get_packet3(char* t) { t[0] = 0; }
void cplayer::get_packet4(char* t) { t[0] = 0; }
void cplayer::get_packet5(char* t) { t[0] = 0; }
void cplayer::get_packet7(char* t, int) { t[0] = 0; }
void cplayer::set_packet1(const char*) {}
void cplayer::set_packet2(const char*) {}
void cplayer::set_packet3(const char*) {}
void cplayer::set_packet4(const char*) {}
void cplayer::set_packet5(const char*) {}
void cplayer::set_packet7(const char*) {}
