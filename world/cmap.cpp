// STUB: placeholder until the real implementation lands.
#include "globals.h"
bool cmap::init() { return load("quil/jungle.quil"); }
bool cmap::load(const char*) { return false; }
void cmap::deinit() {}
void cmap::draw() {}
signed char cmap::get_map(int, int) { return 0; }
void cmap::damage(int, int) {}
void cmap::set_screen(int x, int y) { xs = x; ys = y; }
