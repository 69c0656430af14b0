// An empty program linked with every object of one game library (whole archive) and
// only the libraries that layer may use. A call from that layer into a layer above it is
// then an undefined reference and fails this link, even where no test reaches the call.
// Depends on nothing.
int main() { return 0; }
