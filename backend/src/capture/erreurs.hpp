#pragma once

#include <stdexcept>

namespace quillax::capture {

// The system refuses screen capture (permission missing).
class CaptureRefusee : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window asked for is no longer listed, or a value given is unusable.
class CaptureIntrouvable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Any other failure of a capture, with a message meant for the user.
class ErreurCapture : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quillax::capture
