// The desktop executable: everything it runs lives in the application library.
#include "coquille/main.hpp"

int main(int argc, char** argv) { return quillax::lancer(argc, argv); }
