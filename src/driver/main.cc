// Morvex: one batch pass over a FidoNet system's message and file areas.
int main() { return 0; }
