#pragma once

#include <QImage>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

namespace quillax {

// Decoded thumbnails by capture id, bounded in bytes: storing past the bound forgets the
// least recently used ones first.
class CacheVignettes {
 public:
  static constexpr qsizetype CAPACITE_PAR_DEFAUT = 32 * 1024 * 1024;

  explicit CacheVignettes(qsizetype capacite = CAPACITE_PAR_DEFAUT) : capacite_(capacite) {}

  // The thumbnail, now the most recently used; nothing when it is not kept.
  std::optional<QImage> trouver(std::int64_t id);
  void ranger(std::int64_t id, QImage image);
  void oublier(std::int64_t id);

  qsizetype octets() const { return octets_; }
  std::size_t taille() const { return index_.size(); }

 private:
  using Entree = std::pair<std::int64_t, QImage>;

  void retirer(std::list<Entree>::iterator entree);

  qsizetype capacite_;
  qsizetype octets_ = 0;
  std::list<Entree> ordre_;  // most recently used first
  std::unordered_map<std::int64_t, std::list<Entree>::iterator> index_;
};

}  // namespace quillax
