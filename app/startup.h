#ifndef VOSKAR_STARTUP_H
#define VOSKAR_STARTUP_H

// Creates the back buffer and loads every image and sound, in the order of the asset globals.
// Returns null when all loaded, else the path of the first file that could not be loaded.
const char* load_data();

// Releases the back buffer and every image and sound, in the same order.
void unload_data();

#endif
