#pragma once

namespace quillax {

// Puts "moteur.log" in the data folder (or a sink) in place of a missing
// standard output or error, so that the first log line cannot end the engine.
void _flux_de_secours();

}  // namespace quillax
