#pragma once

#include <string>
#include <vector>

namespace quillax {

// The command line that hands these arguments to a Windows program: each one
// written so that the C runtime's parser (CommandLineToArgvW's rules) gives
// it back unchanged, whatever blanks, quotes and backslashes it holds.
std::string ligne_de_commande_windows(const std::vector<std::string>& arguments);

}  // namespace quillax
