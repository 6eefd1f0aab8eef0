#pragma once

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <functional>
#include <vector>

namespace quillax::annotations {

// Blurred pictures kept between repaints under `Cle` (what they were made from), the least
// recently used dropped first once their pixels pass `octetsMax`. Safe to share between
// threads: a picture is made outside the lock, so two threads asking for the same new one
// may both make it.
template <class Cle>
class CacheImages {
 public:
  explicit CacheImages(qsizetype octetsMax) : octetsMax_(octetsMax) {}

  bool contient(const Cle& cle) {
    QMutexLocker verrou(&verrou_);
    return std::any_of(entrees_.begin(), entrees_.end(), [&](const Entree& e) { return e.cle == cle; });
  }

  // Drops the pictures whose key `condition` accepts.
  void retirer(const std::function<bool(const Cle&)>& condition) {
    QMutexLocker verrou(&verrou_);
    std::erase_if(entrees_, [&](const Entree& e) { return condition(e.cle); });
  }

  QImage obtenir(const Cle& cle, const std::function<QImage()>& fabriquer) {
    {
      QMutexLocker verrou(&verrou_);
      const auto trouvee = std::find_if(entrees_.begin(), entrees_.end(),
                                        [&](const Entree& e) { return e.cle == cle; });
      if (trouvee != entrees_.end()) {
        trouvee->usage = ++horloge_;
        return trouvee->image;
      }
    }
    QImage image = fabriquer();
    QMutexLocker verrou(&verrou_);
    entrees_.push_back({cle, image, ++horloge_});
    qsizetype octets = 0;
    for (const Entree& e : entrees_) octets += e.image.sizeInBytes();
    // The newest picture stays even alone over the budget: the frame being drawn needs it.
    while (octets > octetsMax_ && entrees_.size() > 1) {
      const auto ancienne =
          std::min_element(entrees_.begin(), entrees_.end() - 1,
                           [](const Entree& a, const Entree& b) { return a.usage < b.usage; });
      octets -= ancienne->image.sizeInBytes();
      entrees_.erase(ancienne);
    }
    return image;
  }

 private:
  struct Entree {
    Cle cle;
    QImage image;
    quint64 usage;
  };

  qsizetype octetsMax_;
  QMutex verrou_;
  std::vector<Entree> entrees_;
  quint64 horloge_ = 0;
};

}  // namespace quillax::annotations
