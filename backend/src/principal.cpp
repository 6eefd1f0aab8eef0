/*
 * Hands the command line to demarrer and exits with its status.
 */
#include "processus/demarrage.hpp"

int main(int argc, char** argv) { return quillax::demarrer(argc, argv); }
