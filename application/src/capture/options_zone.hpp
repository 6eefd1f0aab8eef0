#pragma once

namespace quillax {

// How the area selector behaves, read from the settings once per capture.
struct OptionsZone {
  // `ajuster_selection` at "1": the selection stays after its drag, to be adjusted and confirmed.
  bool ajuster = false;
};

}  // namespace quillax
