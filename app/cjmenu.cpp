#include "globals.h"
const char DEFAULT_HOST[] = "127.0.0.1";
void cjmenu::init() {}
void cjmenu::update() {}
void cjmenu::draw() {}
