// STUB: placeholder until the real implementation lands.
#include "globals.h"
void cflesh::init(float, float) {}
bool cflesh::up() { return false; }
bool cflesh::down() { return false; }
bool cflesh::right() { return false; }
bool cflesh::left() { return false; }
void cflesh::update() {}
void cflesh::draw() {}
