#pragma once

#include <stdexcept>
#include <string>

namespace quillax {

// A failure that already knows the HTTP status it must be answered with.
class ErreurHttp : public std::runtime_error {
 public:
  ErreurHttp(int statut, const std::string& message)
      : std::runtime_error(message), statut_(statut) {}
  int statut() const { return statut_; }

 private:
  int statut_;
};

}  // namespace quillax
