#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace quillax {

// What one connection may cost before its request is known: its head (request
// line and headers) is bounded in size and in time from its first byte, the
// wait for that first byte is bounded too, and a thread is taken only while
// fewer than CONNEXIONS_MAX connections are served. A connection that never
// began its head is closed without an answer, as an idle one: a client that
// opened it ahead of a request (or sends it late) then opens another instead
// of reading a refusal as the answer to its request.
inline constexpr std::size_t TAILLE_MAX_ENTETE = 8192;
inline constexpr std::chrono::seconds DUREE_MAX_ENTETE{5};
inline constexpr std::chrono::seconds DUREE_MAX_ATTENTE{10};
inline constexpr std::size_t CONNEXIONS_MAX = 64;

// Runs a task on a thread of its own; throws when no thread can be made.
using LanceurDeFil = std::function<void(std::function<void()>)>;
void fil_detache(std::function<void()> tache);

// The library's server, one request per connection through a bounded stream.
// A refused request is answered and its connection closed, its body unread.
class ServeurBorne final : public httplib::Server {
 public:
  explicit ServeurBorne(LanceurDeFil lanceur);

 private:
  bool process_and_close_socket(socket_t prise) override;
};

}  // namespace quillax
