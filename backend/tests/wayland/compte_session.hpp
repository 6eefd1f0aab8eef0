#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillax::test {

// A desktop session cannot start here; the reason, for the test's skip message.
class SessionIndisponible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who a test's desktop session runs as. Compositors refuse root or keep their
// files out of its clients' reach: a root test uses the unprivileged user that
// scripts/setup creates, any other test its own user.
class CompteSession {
 public:
  CompteSession();  // SessionIndisponible when that user or setpriv is missing

  // What a command line is prefixed with to run as that user (nothing when the test is not root).
  const std::vector<std::string>& lanceur() const { return lanceur_; }
  // Gives a file or folder, and everything in it, to that user.
  void donner(const std::filesystem::path& chemin) const;
  // A copy of the program, with the modules beside it (libquillax-*.so), in
  // `dossier`, given to that user: the build tree may be out of its reach.
  std::filesystem::path installer(const std::filesystem::path& programme, const std::filesystem::path& dossier) const;

 private:
  std::vector<std::string> lanceur_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace quillax::test
