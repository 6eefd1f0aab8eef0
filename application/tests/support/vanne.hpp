#pragma once

#include <condition_variable>
#include <mutex>

namespace quillax::test {

// Holds the server's answers until the test opens it.
class Vanne {
 public:
  void fermer() {
    std::lock_guard garde(verrou_);
    ouverte_ = false;
  }
  void ouvrir() {
    {
      std::lock_guard garde(verrou_);
      ouverte_ = true;
    }
    signal_.notify_all();
  }
  void attendre() {
    std::unique_lock garde(verrou_);
    signal_.wait(garde, [this] { return ouverte_; });
  }

 private:
  std::mutex verrou_;
  std::condition_variable signal_;
  bool ouverte_ = true;
};

}  // namespace quillax::test
