/*
 * Keeps the latest request's time as one atomic tick count, so threads can note and read it
 * without a mutex.
 */
#include "http/activite.hpp"

#include <atomic>

namespace quillax::http {

namespace {
// Starts at load time, so an engine with no request yet counts its idle time from there.
std::atomic<std::chrono::steady_clock::rep> derniere{std::chrono::steady_clock::now().time_since_epoch().count()};
}  // namespace

void noter_requete() { derniere = std::chrono::steady_clock::now().time_since_epoch().count(); }

std::chrono::steady_clock::duration depuis_derniere_requete() {
  return std::chrono::steady_clock::now().time_since_epoch() - std::chrono::steady_clock::duration(derniere.load());
}

}  // namespace quillax::http
