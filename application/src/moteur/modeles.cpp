/*
 * Turns the engine's JSON answers into typed values. Each fromJson picks its members through a few
 * small readers, which all go through `membre`, where a missing member and a null one become the
 * same case. A missing required member or a wrong kind throws ErreurType and abandons the whole
 * object, and one bad element abandons the whole list. Flags are more lenient, and so are dates
 * whose text cannot be read.
 */
#include "moteur/modeles.hpp"

#include <limits>

namespace quillax {

namespace {

// The pointer looks into `objet` and is valid only while that object lives unchanged. Anything but
// an object is refused first; otherwise an array would look like an object with every member
// missing.
const Json* membre(const Json& objet, const char* cle) {
  if (!objet.is_object()) throw ErreurType("objet JSON attendu");
  auto it = objet.find(cle);
  if (it == objet.end() || it->is_null()) return nullptr;
  return &*it;
}

[[noreturn]] void mauvaisType(const char* cle, const char* attendu) {
  throw ErreurType(std::string("« ") + cle + " » doit être " + attendu);
}

// A missing member gives 0. The range is checked before narrowing, so 3000000000 throws instead of
// wrapping to a negative size. Negative values pass, as this also reads positions, and a display
// may lie left of the origin.
int dimension(const Json& objet, const char* cle) {
  const auto valeur = entierOuAbsent(objet, cle).value_or(0);
  if (valeur < std::numeric_limits<int>::min() || valeur > std::numeric_limits<int>::max())
    mauvaisType(cle, "un entier");
  return static_cast<int>(valeur);
}

// Missing or unreadable text gives the current time, while a member that is not text throws. A
// time written with an offset is converted to local time.
QDateTime dateLocale(const Json& objet, const char* cle) {
  const QDateTime lue = QDateTime::fromString(texteOuAbsent(objet, cle).value_or(QString()), Qt::ISODateWithMs);
  return lue.isValid() ? lue.toLocalTime() : QDateTime::currentDateTime();
}

}  // namespace

std::optional<std::int64_t> entierOuAbsent(const Json& objet, const char* cle) {
  const Json* valeur = membre(objet, cle);
  if (!valeur) return std::nullopt;
  // The JSON parser stores non-negative integers as unsigned, so ordinary ids come through here.
  // Values above the signed maximum are refused because the cast would make them negative.
  if (valeur->is_number_unsigned()) {
    if (valeur->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      mauvaisType(cle, "un entier");
    return static_cast<std::int64_t>(valeur->get<std::uint64_t>());
  }
  // A number written with a fraction is refused even when whole: 3.0 is not an integer here.
  if (!valeur->is_number_integer()) mauvaisType(cle, "un entier");
  return valeur->get<std::int64_t>();
}

std::int64_t entierRequis(const Json& objet, const char* cle) {
  auto valeur = entierOuAbsent(objet, cle);
  if (!valeur) throw ErreurType(std::string("« ") + cle + " » manque");
  return *valeur;
}

std::optional<QString> texteOuAbsent(const Json& objet, const char* cle) {
  const Json* valeur = membre(objet, cle);
  if (!valeur) return std::nullopt;
  if (!valeur->is_string()) mauvaisType(cle, "un texte");
  return QString::fromStdString(valeur->get<std::string>());
}

// Unlike the other readers, this one does not throw on a member of another kind: 1 or "true"
// simply reads as false. Only a JSON true gives true.
bool vraiSeulement(const Json& objet, const char* cle) {
  const Json* valeur = membre(objet, cle);
  return valeur && valeur->is_boolean() && valeur->get<bool>();
}

// Returns a reference into `objet`, not a copy, so the caller must keep that object alive while
// using the list.
const Json& tableauRequis(const Json& objet, const char* cle) {
  const Json* valeur = membre(objet, cle);
  if (!valeur) throw ErreurType(std::string("« ") + cle + " » manque");
  if (!valeur->is_array()) mauvaisType(cle, "une liste");
  return *valeur;
}

// Only `id` and `uuid` are required. The optional members stay empty when absent, which keeps "no
// text" distinct from an empty text.
Capture Capture::fromJson(const Json& objet) {
  Capture c;
  c.id = entierRequis(objet, "id");
  auto uuid = texteOuAbsent(objet, "uuid");
  if (!uuid) throw ErreurType("« uuid » manque");
  c.uuid = *uuid;
  c.mode = texteOuAbsent(objet, "mode").value_or(QString());
  c.largeur = dimension(objet, "largeur");
  c.hauteur = dimension(objet, "hauteur");
  c.ecran = texteOuAbsent(objet, "ecran").value_or(QString());
  c.epingle = vraiSeulement(objet, "epingle");
  c.annote = vraiSeulement(objet, "annote");
  c.annotations = texteOuAbsent(objet, "annotations");
  c.ocrTexte = texteOuAbsent(objet, "ocr_texte");
  c.creeLe = dateLocale(objet, "cree_le");
  c.ecranSaisi = entierOuAbsent(objet, "ecran_saisi");
  return c;
}

Ecran Ecran::fromJson(const Json& objet) {
  Ecran e;
  e.id = entierRequis(objet, "id");
  e.gauche = dimension(objet, "gauche");
  e.haut = dimension(objet, "haut");
  e.largeur = dimension(objet, "largeur");
  e.hauteur = dimension(objet, "hauteur");
  e.principal = vraiSeulement(objet, "principal");
  e.nom = texteOuAbsent(objet, "nom");
  return e;
}

// Id 0 is tested before the name, so the whole desktop keeps this label even if the engine names
// it.
QString Ecran::nomCourt() const {
  if (id == 0) return QStringLiteral("Tous les écrans");
  if (nom) return *nom;
  return QStringLiteral("Écran %1").arg(id);
}

InfosEcrans InfosEcrans::fromJson(const Json& objet) {
  InfosEcrans infos;
  // The list may be absent, which leaves `ecrans` empty. When it is present, tableauRequis still
  // insists that it is an array.
  if (membre(objet, "ecrans"))
    for (const Json& element : tableauRequis(objet, "ecrans")) infos.ecrans.push_back(Ecran::fromJson(element));
  infos.ecranSouris = entierOuAbsent(objet, "ecran_souris").value_or(1);
  return infos;
}

std::vector<Ecran> InfosEcrans::reels() const {
  std::vector<Ecran> reels;
  for (const Ecran& e : ecrans)
    if (e.id != 0) reels.push_back(e);
  return reels;
}

Fenetre Fenetre::fromJson(const Json& objet) {
  Fenetre f;
  f.id = entierRequis(objet, "id");
  f.titre = texteOuAbsent(objet, "titre").value_or(QString());
  f.application = texteOuAbsent(objet, "application").value_or(QString());
  f.largeur = dimension(objet, "largeur");
  f.hauteur = dimension(objet, "hauteur");
  f.gauche = dimension(objet, "gauche");
  f.haut = dimension(objet, "haut");
  // Tested first because `dimension` turns a missing member into 0, and 0 would claim that the
  // window is on top.
  if (membre(objet, "empilement")) f.empilement = dimension(objet, "empilement");
  return f;
}

ResultatOcr ResultatOcr::fromJson(const Json& objet) {
  ResultatOcr r;
  r.disponible = vraiSeulement(objet, "disponible");
  r.texte = texteOuAbsent(objet, "texte").value_or(QString());
  r.message = texteOuAbsent(objet, "message").value_or(QString());
  r.avertissement = texteOuAbsent(objet, "avertissement");
  // An empty sentence warns of nothing.
  if (r.avertissement && r.avertissement->isEmpty()) r.avertissement.reset();
  return r;
}

}  // namespace quillax
