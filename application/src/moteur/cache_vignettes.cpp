/*
 * Keeps images in a list ordered by last use, with an index of iterators into it. Every removal
 * goes through retirer, which keeps the list, the index and the byte count in step.
 */
#include "moteur/cache_vignettes.hpp"

namespace quillax {

std::optional<QImage> CacheVignettes::trouver(std::int64_t id) {
  const auto trouve = index_.find(id);
  if (trouve == index_.end()) return std::nullopt;
  // Moves the node without copying it, so the iterator held by the index stays valid.
  ordre_.splice(ordre_.begin(), ordre_, trouve->second);
  return trouve->second->second;
}

void CacheVignettes::ranger(std::int64_t id, QImage image) {
  // Takes off the weight of an image already stored under this id, which would otherwise be
  // counted twice.
  oublier(id);
  const qsizetype poids = image.sizeInBytes();
  // One picture larger than the whole cache would empty it for nothing.
  if (poids > capacite_) return;
  ordre_.emplace_front(id, std::move(image));
  index_[id] = ordre_.begin();
  octets_ += poids;
  while (octets_ > capacite_) retirer(std::prev(ordre_.end()));
}

void CacheVignettes::oublier(std::int64_t id) {
  const auto trouve = index_.find(id);
  if (trouve != index_.end()) retirer(trouve->second);
}

void CacheVignettes::retirer(std::list<Entree>::iterator entree) {
  octets_ -= entree->second.sizeInBytes();
  // The index goes first, as its key is read from the entry erased next.
  index_.erase(entree->first);
  ordre_.erase(entree);
}

}  // namespace quillax
