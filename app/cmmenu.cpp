#include "globals.h"
void cmmenu::init() {}
void cmmenu::update() {}
void cmmenu::draw() {}
