#include "globals.h"
int main() { return 0; }
END_OF_MAIN()
