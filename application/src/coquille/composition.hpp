#pragma once

#include "capture/service_capture.hpp"
#include "ecrans/contexte.hpp"

namespace quillax {

// The composition root: the application-wide objects put together, each built at its first use.

// The real area selector, window picker and editor that the capture service opens.
EcransCapture ecransCaptureReels();
ServiceCapture& serviceCapture();
// What every screen of the application takes.
Contexte contexteApplication();

}  // namespace quillax
