// STUB: placeholder until the real implementation lands.
#include "globals.h"
void cparticle::init(float, float) {}
void cparticle::update() {}
void cparticle::draw() {}
