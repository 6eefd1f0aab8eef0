// The scrolling capture of the capture service: the area is drawn on a still picture as for
// an area capture, then the engine scrolls the window under it, or the user does, and the
// engine stitches the grabs, one step per request, while a small bar beside the area shows
// the page growing.
#include <cmath>

#include "capture/service_capture.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/journal.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "plateforme/defilement_possible.hpp"

namespace quillax {

namespace {

constexpr int LARGEUR_APERCU = 120;

// The area in the desktop's device pixels, from a rectangle of the picture of `ecran` (the
// display's bounds, the whole desktop's for 0), `largeurImage` pixels wide.
QRect zoneDuBureau(const QRectF& zone, const std::optional<QRect>& ecran, int largeurImage) {
  const QPoint origine = ecran ? ecran->topLeft() : QPoint(0, 0);
  const double e = ecran && ecran->width() > 0 && largeurImage > 0 ? double(largeurImage) / ecran->width() : 1.0;
  return QRect(origine.x() + arrondi(zone.left() / e), origine.y() + arrondi(zone.top() / e),
               arrondi(zone.width() / e), arrondi(zone.height() / e));
}

std::optional<QRect> bornesListees(std::int64_t id, const std::optional<InfosEcrans>& infos) {
  if (infos)
    for (const Ecran& e : infos->ecrans)
      if (e.id == id) return QRect(e.gauche, e.haut, e.largeur, e.hauteur);
  return std::nullopt;
}

}  // namespace

Tache<void> ServiceCapture::capturerDefilement() {
  if (_refuserSiOccupe()) co_return;
  // Said before the area is drawn, not after (the menus already say it).
  const DefilementPossible possible = defilementPossible();
  if (!possible.offert()) {
    journal(QStringLiteral("capture défilement: ") + possible.raison);
    _informerVisible(possible.raison);
    co_return;
  }
  Occupation occupation(occupe_);
  std::optional<std::int64_t> temporaire;
  std::optional<QString> session;
  std::unique_ptr<BarreDefilement> barre;
  bool visible = fenetre_.visible();
  std::exception_ptr echec;
  try {
    journal(QStringLiteral("capture défilement: début"));
    const std::optional<InfosEcrans> infos = co_await _lireEcrans();
    OptionsCapture options;
    options.ecran = _resoudreEcran(std::nullopt, infos);
    options.ephemere = true;
    const std::optional<QRect> bornes = _bornesEcran(options.ecran, infos);
    // Read while the window hides, as for an area capture.
    Tache<OptionsZone> lectureOptions = _lireOptionsZone();
    visible = co_await _cacherEtAttendre();
    const OptionsZone optionsZone = co_await lectureOptions;
    const Capture fond = co_await api_.capturer(QStringLiteral("plein"), retard, options);
    temporaire = fond.id;
    const QByteArray image = co_await api_.imageBytes(*temporaire);
    fenetre_.pleinEcran(bornes ? std::optional<QRect>(fenetre_.versLogique(*bornes)) : std::nullopt);
    _montrerFenetre();
    std::optional<QRectF> zone;
    if (Navigateur* navigateur = navigateurCle().navigateur())
      zone = co_await navigateur->empiler<QRectF>(ecrans_.selecteurZone(image, optionsZone));
    fenetre_.quitterPleinEcran();
    co_await api_.supprimer(*temporaire);
    temporaire.reset();
    if (!zone) {
      journal(QStringLiteral("capture défilement: annulée"));
      if (!visible) fenetre_.cacher();
      co_return;
    }

    // The page scrolls under the area: nothing of ours may stand over it.
    const QRect zoneBureau = zoneDuBureau(*zone, bornesListees(options.ecran, infos), fond.largeur);
    fenetre_.cacher();
    co_await horloge_.pause(ATTENTE_FENETRE_CACHEE);
    AvancementDefilement avancement = co_await api_.demarrerDefilement(zoneBureau, !possible.automatique);
    session = avancement.session;
    if (ecrans_.barreDefilement) barre = ecrans_.barreDefilement();
    if (barre) barre->montrer(fenetre_.versLogique(zoneBureau), possible.automatique);
    const auto choix = [&] { return barre ? barre->choix() : BarreDefilement::Choix::aucun; };
    const auto manuel = [&] { return !possible.automatique || (barre && barre->manuel()); };
    int hauteurMontree = avancement.hauteur;
    while (!avancement.fin && choix() == BarreDefilement::Choix::aucun) {
      avancement = co_await api_.etapeDefilement(*session, manuel());
      if (!barre) continue;
      // While the user scrolls most steps bring nothing: the thumbnail is asked only when the page grew.
      QImage apercu;
      if (avancement.hauteur != hauteurMontree) apercu = co_await api_.apercuDefilement(*session, LARGEUR_APERCU);
      hauteurMontree = avancement.hauteur;
      barre->avancer(avancement.hauteur, apercu);
    }
    const bool annulee = choix() == BarreDefilement::Choix::annuler;
    barre.reset();
    if (annulee) {
      const QString abandonnee = *session;
      session.reset();
      co_await api_.annulerDefilement(abandonnee);
      journal(QStringLiteral("capture défilement: annulée"));
      if (visible) _montrerFenetre();
      co_return;
    }
    const QString terminee = *session;
    session.reset();
    const FinDefilement fin = co_await api_.terminerDefilement(terminee);
    journal(QStringLiteral("capture défilement: %1x%2").arg(fin.capture.largeur).arg(fin.capture.hauteur));
    // A page that stopped early says why, over whatever the capture then opens.
    if (!fin.message.isEmpty()) _informerVisible(fin.message);
    co_await _apresCapture(fin.capture, visible || !fin.message.isEmpty(), occupation);
  } catch (...) {
    echec = std::current_exception();
  }
  if (!echec) co_return;
  barre.reset();
  fenetre_.quitterPleinEcran();
  _signalerEchec(echec);
  // What the engine still holds goes; an engine that is gone took it with it.
  try {
    if (session) co_await api_.annulerDefilement(*session);
    if (temporaire) co_await api_.supprimer(*temporaire);
  } catch (...) {
  }
}

}  // namespace quillax
