#include "app.hpp"

int main(int argc, char** argv) { return quillax::app::principal(argc, argv); }
