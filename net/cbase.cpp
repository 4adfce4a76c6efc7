// STUB: placeholder until the real implementation lands.
#include "cbase.h"
cbase::cbase() : s(BAD_SOCKET) {}
cbase::~cbase() {}
