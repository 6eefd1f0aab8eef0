#pragma once

#include <chrono>

namespace quillax::reconnaissance_auto {

// Captures stored before the engine recognised by itself wait for it to be idle this long.
inline constexpr std::chrono::seconds INACTIVITE = std::chrono::seconds(30);
inline constexpr const char* NOM_FIL = "reconnaissance";
// The idle time in milliseconds instead, for tests.
inline constexpr const char* VARIABLE_INACTIVITE = "QUILLAX_INACTIVITE_OCR_MS";

// Starts the one background thread that recognises the text of captures, one
// at a time, at the lowest priority, while the setting ocr_auto is "1".
void demarrer();

// A capture was stored: the thread looks at its queue now rather than later.
void signaler();

}  // namespace quillax::reconnaissance_auto
