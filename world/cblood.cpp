// STUB: placeholder until the real implementation lands.
#include "globals.h"
void cblood::init(float, float) {}
bool cblood::up() { return false; }
bool cblood::down() { return false; }
bool cblood::right() { return false; }
bool cblood::left() { return false; }
void cblood::update() {}
void cblood::draw() {}
