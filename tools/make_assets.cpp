// STUB: placeholder until the real asset tool lands.
int main() { return 0; }
