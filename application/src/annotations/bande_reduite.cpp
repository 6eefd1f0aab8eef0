#include "annotations/bande_reduite.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillax::annotations {

namespace {

// The source pixels under one reduced pixel and their shares of it.
struct Part {
  int source;
  float poids;
};

// For each of `cible` pixels in [premier, dernier), the parts of the `source` pixels it covers.
std::vector<std::vector<Part>> _parts(int source, int cible, int premier, int dernier) {
  const double pas = double(source) / cible;
  std::vector<std::vector<Part>> parts;
  for (int i = premier; i < dernier; ++i) {
    const double debut = i * pas;
    const double fin = std::min((i + 1) * pas, double(source));
    std::vector<Part> pixel;
    for (int s = static_cast<int>(std::floor(debut)); s < fin && s < source; ++s) {
      const double couvert = std::min(fin, s + 1.0) - std::max(debut, double(s));
      if (couvert > 0) pixel.push_back({s, static_cast<float>(couvert / (fin - debut))});
    }
    parts.push_back(std::move(pixel));
  }
  return parts;
}

}  // namespace

QImage bandeReduite(const QImage& image, QSize taille, int debut, int fin) {
  debut = std::clamp(debut, 0, taille.height());
  fin = std::clamp(fin, debut, taille.height());
  if (image.isNull() || taille.isEmpty() || fin == debut) return {};
  const auto colonnes = _parts(image.width(), taille.width(), 0, taille.width());
  const auto lignes = _parts(image.height(), taille.height(), debut, fin);
  // Across a source row into floats, then down into the reduced row. Each source row is
  // crossed once: the one a reduced row ends on is the next one's first. Rows are read one
  // at a time, so a band costs a few rows of memory, not its source's pixels.
  const std::size_t rangee = std::size_t(taille.width()) * 4;
  std::vector<float> travers(rangee);
  std::vector<float> somme(rangee);
  int traversee = -1;
  const auto traverser = [&](int y) {
    const QImage source = image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const uchar* pixels = source.constScanLine(0);
    std::fill(travers.begin(), travers.end(), 0.0f);
    for (int x = 0; x < taille.width(); ++x) {
      for (const Part& part : colonnes[x]) {
        const uchar* pixel = pixels + part.source * 4;
        for (int c = 0; c < 4; ++c) travers[x * 4 + c] += part.poids * pixel[c];
      }
    }
    traversee = y;
  };
  QImage bande(taille.width(), fin - debut, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < bande.height(); ++y) {
    std::fill(somme.begin(), somme.end(), 0.0f);
    for (const Part& part : lignes[y]) {
      if (part.source != traversee) traverser(part.source);
      for (std::size_t i = 0; i < rangee; ++i) somme[i] += part.poids * travers[i];
    }
    uchar* sortie = bande.scanLine(y);
    for (std::size_t i = 0; i < rangee; ++i) sortie[i] = static_cast<uchar>(std::min(somme[i] + 0.5f, 255.0f));
  }
  return bande;
}

}  // namespace quillax::annotations
