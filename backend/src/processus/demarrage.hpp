#pragma once

namespace quillax {

// The engine's program: reads its command line, prepares the data folder, then
// serves the route table until the end; the exit status.
int demarrer(int argc, char** argv);

}  // namespace quillax
