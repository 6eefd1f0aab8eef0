#pragma once

namespace quillax {

// Captures hold what was on the user's screen: the image folders become the
// owner's alone (700), the database, the token and the credential fallback
// file readable by their owner only (600), whether the engine made them or
// found them. Each one tightened is told on the error stream. The data folder
// itself is left as it is.
void resserrer_droits();

}  // namespace quillax
