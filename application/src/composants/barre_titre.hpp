#pragma once

#include <QWidget>

namespace quillax {

// The flat top bar: on the surface colour, its title left-aligned in the serif face at 20,
// semi-bold, with an optional muted subtitle after it.
class BarreTitre : public QWidget {
 public:
  explicit BarreTitre(const QString& titre, const QString& sousTitre = {}, QWidget* parent = nullptr);
};

}  // namespace quillax
