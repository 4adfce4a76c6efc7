// STUB
#include "globals.h"
void cgame::init() {}
void cgame::establish_connection() {}
bool cgame::run() { return !key[KEY_ESC]; }
void cgame::update() {}
void cgame::draw() {}
void cgame::quit() {}
