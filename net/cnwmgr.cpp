// STUB: placeholder until the real implementation lands.
#include "globals.h"
void cnwmgr::proceed_packet(int, const char*) {}
void cnwmgr::packet0(int, const char*) {}
void cnwmgr::packet1(int, const char*) {}
void cnwmgr::packet2(int, const char*) {}
void cnwmgr::packet3(int, const char*) {}
void cnwmgr::packet4(int, const char*) {}
void cnwmgr::packet5(int, const char*) {}
void cnwmgr::packet6(int, const char*) {}
void cnwmgr::packet7(int, const char*) {}
