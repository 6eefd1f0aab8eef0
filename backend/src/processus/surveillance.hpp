#pragma once

namespace quillax {

// Whether the process still exists, even when it belongs to another user.
bool _parent_vivant(long pid);

// Ends the whole engine, exit status 0, as soon as the parent is found gone.
void surveiller_parent(long pid);

}  // namespace quillax
