#include "annotations/bande_reduite.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillax::annotations {

namespace {

// The source pixels under each reduced pixel and their shares of it: pixel i takes
// `nombre[i]` parts from `premier[i]` on, each source pixel in turn.
struct Parts {
  std::vector<int> premier;
  std::vector<int> nombre;
  std::vector<int> debut;
  std::vector<float> poids;
};

// For each of `cible` pixels in [premier, dernier), the parts of the `source` pixels it covers.
Parts _parts(int source, int cible, int premier, int dernier) {
  const double pas = double(source) / cible;
  Parts parts;
  for (int i = premier; i < dernier; ++i) {
    const double debut = i * pas;
    const double fin = std::min((i + 1) * pas, double(source));
    parts.premier.push_back(static_cast<int>(std::floor(debut)));
    parts.debut.push_back(static_cast<int>(parts.poids.size()));
    int nombre = 0;
    for (int s = parts.premier.back(); s < fin && s < source; ++s, ++nombre) {
      const double couvert = std::max(0.0, std::min(fin, s + 1.0) - std::max(debut, double(s)));
      parts.poids.push_back(static_cast<float>(couvert / (fin - debut)));
    }
    parts.nombre.push_back(nombre);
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
  // Across each source row once, into floats kept while the reduced rows read it, then down
  // into the reduced row. Rows are read one at a time, so a band costs a few rows of memory,
  // not its source's pixels.
  const std::size_t rangee = std::size_t(taille.width()) * 4;
  const int gardees = *std::max_element(lignes.nombre.begin(), lignes.nombre.end()) + 1;
  std::vector<float> traversees(rangee * gardees);
  std::vector<int> source(gardees, -1);
  std::vector<float> octets(std::size_t(image.width()) * 4);
  const auto traversee = [&](int y) -> const float* {
    float* sortie = traversees.data() + rangee * (y % gardees);
    if (source[y % gardees] == y) return sortie;
    const QImage ligne = image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const uchar* pixels = ligne.constScanLine(0);
    std::copy(pixels, pixels + octets.size(), octets.begin());
    for (int x = 0; x < taille.width(); ++x) {
      float canaux[4] = {0, 0, 0, 0};
      const float* pixel = octets.data() + colonnes.premier[x] * 4;
      const float* poids = colonnes.poids.data() + colonnes.debut[x];
      for (int p = 0; p < colonnes.nombre[x]; ++p, pixel += 4) {
        for (int c = 0; c < 4; ++c) canaux[c] += poids[p] * pixel[c];
      }
      std::copy(canaux, canaux + 4, sortie + x * 4);
    }
    source[y % gardees] = y;
    return sortie;
  };
  QImage bande(taille.width(), fin - debut, QImage::Format_ARGB32_Premultiplied);
  std::vector<float> somme(rangee);
  for (int y = 0; y < bande.height(); ++y) {
    const float* poids = lignes.poids.data() + lignes.debut[y];
    const float* premiere = traversee(lignes.premier[y]);
    for (std::size_t i = 0; i < rangee; ++i) somme[i] = poids[0] * premiere[i];
    for (int p = 1; p < lignes.nombre[y]; ++p) {
      const float* ligne = traversee(lignes.premier[y] + p);
      for (std::size_t i = 0; i < rangee; ++i) somme[i] += poids[p] * ligne[i];
    }
    uchar* sortie = bande.scanLine(y);
    for (std::size_t i = 0; i < rangee; ++i) sortie[i] = static_cast<uchar>(std::min(somme[i] + 0.5f, 255.0f));
  }
  return bande;
}

}  // namespace quillax::annotations
