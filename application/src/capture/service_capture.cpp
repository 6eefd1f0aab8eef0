#include "capture/service_capture.hpp"

#include <cmath>
#include <utility>

#include "capture/attente_bureau.hpp"
#include "moteur/copie_fenetre.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/journal.hpp"
#include "plateforme/controle_fenetre.hpp"

namespace quillax {

namespace {

// Where the desktop copies only from the focused window, its one sentence says all.
QString texteCopieImpossible(const QString& debut, std::exception_ptr echec) {
  const QString raison = texteErreur(echec);
  return raison == MESSAGE_COPIE_FENETRE ? raison : debut + raison;
}

bool estErreurMoteur(std::exception_ptr echec) {
  try {
    std::rethrow_exception(echec);
  } catch (const ApiException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

CompteurCaptures& captureAjoutee() {
  static CompteurCaptures compteur;
  return compteur;
}

int arrondi(double valeur) { return static_cast<int>(std::lround(valeur)); }

QString ligneZone(const QRectF& zone) {
  return QStringLiteral("capture zone: %1x%2 à %3,%4")
      .arg(arrondi(zone.right() - zone.left()))
      .arg(arrondi(zone.bottom() - zone.top()))
      .arg(arrondi(zone.left()))
      .arg(arrondi(zone.top()));
}

Occupation::Occupation(bool& occupe) : occupe_(&occupe) { occupe = true; }

Occupation::~Occupation() { liberer(); }

void Occupation::liberer() {
  if (occupe_) *occupe_ = false;
  occupe_ = nullptr;
}

ServiceCapture::ServiceCapture(ApiQuillax& api, ControleFenetre& fenetre, Horloge& horloge, EcransCapture ecrans)
    : api_(api), fenetre_(fenetre), horloge_(horloge), ecrans_(std::move(ecrans)) {}

Tache<std::optional<InfosEcrans>> ServiceCapture::_lireEcrans() {
  try {
    co_return co_await api_.infosEcrans();
  } catch (...) {
    co_return std::nullopt;
  }
}

std::int64_t ServiceCapture::_resoudreEcran(std::optional<int> ecran, const std::optional<InfosEcrans>& infos) const {
  const int valeur = ecran.value_or(ecranChoisi);
  if (valeur != -1) return valeur;
  return infos ? infos->ecranSouris : 1;
}

Tache<std::int64_t> ServiceCapture::_resoudreEcran(std::optional<int> ecran) {
  if (ecran.value_or(ecranChoisi) != -1) co_return _resoudreEcran(ecran, std::nullopt);
  const std::optional<InfosEcrans> infos = co_await _lireEcrans();
  co_return _resoudreEcran(ecran, infos);
}

std::optional<QRect> _bornesEcran(std::int64_t id, const std::optional<InfosEcrans>& infos) {
  if (id == 0 || !infos) return std::nullopt;
  for (const Ecran& e : infos->ecrans)
    if (e.id == id) return QRect(e.gauche, e.haut, e.largeur, e.hauteur);
  return std::nullopt;
}

Tache<bool> ServiceCapture::_cacherEtAttendre() {
  if (!fenetre_.visible()) co_return false;
  fenetre_.cacher();
  co_await horloge_.pause(ATTENTE_FENETRE_CACHEE);
  co_return true;
}

void ServiceCapture::_montrerFenetre() { fenetre_.montrer(); }

Tache<void> ServiceCapture::capturerPlein(std::optional<int> ecran) {
  if (_refuserSiOccupe()) co_return;
  Occupation occupation(occupe_);
  std::exception_ptr echec;
  try {
    OptionsCapture options;
    options.ecran = co_await _resoudreEcran(ecran);
    const bool visible = co_await _cacherEtAttendre();
    std::optional<AttenteBureau> question;
    question.emplace(horloge_, retard, [this](const QString& message) { _informer(message); });
    const Capture capture = co_await api_.capturer(QStringLiteral("plein"), retard, options);
    question.reset();
    co_await _apresCapture(capture, visible, occupation);
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) _signalerEchec(echec);
}

Tache<void> ServiceCapture::capturerFenetre() {
  if (_refuserSiOccupe()) co_return;
  Occupation occupation(occupe_);
  const bool visible = fenetre_.visible();
  std::exception_ptr echec;
  try {
    _montrerFenetre();
    Navigateur* navigateur = navigateurCle().navigateur();
    if (!navigateur) co_return;
    const std::optional<Fenetre> choisie = co_await ecrans_.choisirFenetre(api_, navigateur->window());
    if (!choisie) co_return;
    co_await _cacherEtAttendre();
    OptionsCapture options;
    options.fenetre = choisie->id;
    const Capture capture = co_await api_.capturer(QStringLiteral("fenetre"), retard, options);
    co_await _apresCapture(capture, visible, occupation);
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) _signalerEchec(echec);
}

Tache<void> ServiceCapture::capturerZone() {
  if (_refuserSiOccupe()) co_return;
  Occupation occupation(occupe_);
  std::optional<std::int64_t> temporaire;
  std::exception_ptr echec;
  try {
    journal(QStringLiteral("capture zone: début"));
    // One listing serves both the choice of the display and its bounds.
    std::optional<InfosEcrans> infos;
    if (ecranChoisi != 0) infos = co_await _lireEcrans();
    OptionsCapture options;
    options.ecran = _resoudreEcran(std::nullopt, infos);
    options.ephemere = true;
    const std::optional<QRect> bornes = _bornesEcran(options.ecran, infos);
    const bool visible = co_await _cacherEtAttendre();
    std::optional<AttenteBureau> question;
    question.emplace(horloge_, retard, [this](const QString& message) { _informer(message); });
    temporaire = (co_await api_.capturer(QStringLiteral("plein"), retard, options)).id;
    question.reset();
    const QByteArray image = co_await api_.imageBytes(*temporaire);

    std::optional<QRect> ecranLogique;
    std::optional<QRect> anciennesBornes;
    if (bornes) {
      ecranLogique = fenetre_.versLogique(*bornes);
      const std::optional<QRect> actuelles = fenetre_.bornes();
      if (actuelles && !ecranLogique->contains(actuelles->center())) {
        const QRect deplacee(ecranLogique->topLeft() + QPoint(DECALAGE_FENETRE, DECALAGE_FENETRE), actuelles->size());
        if (fenetre_.definirBornes(deplacee)) anciennesBornes = actuelles;
      }
    }
    // Straight to full screen, then in front with the focus: a hidden window is mapped once,
    // at its full-screen size, instead of painted at its own size first.
    fenetre_.pleinEcran(ecranLogique);
    _montrerFenetre();

    std::optional<QRectF> zone;
    if (Navigateur* navigateur = navigateurCle().navigateur())
      zone = co_await navigateur->empiler<QRectF>(ecrans_.selecteurZone(image));
    fenetre_.quitterPleinEcran();
    if (anciennesBornes) fenetre_.definirBornes(*anciennesBornes);
    journal(zone ? ligneZone(*zone) : QStringLiteral("capture zone: annulée"));
    if (!zone) {
      // Cancelled: the window goes back to how the user left it, in the tray included.
      if (!visible) fenetre_.cacher();
      co_await api_.supprimer(*temporaire);
      co_return;
    }
    const int x = arrondi(zone->left());
    const int y = arrondi(zone->top());
    const Capture capture = co_await api_.recadrer(*temporaire, x, y, arrondi(zone->right() - zone->left()),
                                                   arrondi(zone->bottom() - zone->top()));
    temporaire.reset();
    co_await _apresCapture(capture, visible, occupation);
  } catch (...) {
    echec = std::current_exception();
  }
  if (!echec) co_return;
  fenetre_.quitterPleinEcran();
  _signalerEchec(echec);
  // Only an engine error is sure to leave the engine able to delete; otherwise its purge of
  // temporary captures takes care of it.
  if (estErreurMoteur(echec) && temporaire) {
    try {
      co_await api_.supprimer(*temporaire);
    } catch (...) {
    }
  }
}

Tache<void> ServiceCapture::copierDerniere() {
  std::exception_ptr echec;
  try {
    const std::optional<Capture> derniere = co_await api_.derniere();
    if (!derniere) {
      _informerVisible(QStringLiteral("Aucune capture dans l'historique."));
      co_return;
    }
    co_await api_.copierPressePapiers(derniere->id);
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) _informerVisible(texteCopieImpossible(QStringLiteral("Copie impossible: "), echec));
}

bool ServiceCapture::_refuserSiOccupe() const {
  if (occupe_) journal(QStringLiteral("capture ignorée: ") + MESSAGE_CAPTURE_EN_COURS);
  return occupe_;
}

Tache<void> ServiceCapture::_apresCapture(Capture capture, bool visible, Occupation& occupation) {
  QString mode = QStringLiteral("editeur");
  if (!toujoursEditer) {
    try {
      const Reglages reglages = co_await api_.lireReglages();
      mode = reglages.value(QStringLiteral("apres_capture"), mode);
    } catch (...) {
    }
  }
  if (mode != QStringLiteral("copier")) {
    // Editing is not part of the workflow: another capture may start over this editor.
    occupation.liberer();
    _montrerFenetre();
    co_await _ouvrirEditeur(std::move(capture));
    co_return;
  }
  captureAjoutee().incrementer();
  std::exception_ptr echec;
  try {
    co_await api_.copierPressePapiers(capture.id);
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) {
    _informerVisible(texteCopieImpossible(QStringLiteral("Capture prise, mais copie impossible: "), echec));
  } else if (visible) {
    _montrerFenetre();
    _informer(QStringLiteral("Capture copiée au presse-papiers."));
  } else {
    fenetre_.cacher();
  }
}

Tache<void> ServiceCapture::_ouvrirEditeur(Capture capture) {
  captureAjoutee().incrementer();
  Navigateur* navigateur = navigateurCle().navigateur();
  if (!navigateur) co_return;
  co_await navigateur->empiler(ecrans_.editeur(capture, api_));
  api_.oublierVignette(capture.id);
  captureAjoutee().incrementer();
}

void ServiceCapture::_informer(const QString& message) {
  Navigateur* navigateur = navigateurCle().navigateur();
  if (!navigateur) return;
  navigateur->informer(message, message.size() > LONGUEUR_NOTIFICATION_COURTE ? DUREE_NOTIFICATION_LONGUE
                                                                              : DUREE_NOTIFICATION);
}

void ServiceCapture::_informerVisible(const QString& message) {
  _montrerFenetre();
  _informer(message);
}

void ServiceCapture::_signalerEchec(std::exception_ptr echec) {
  _montrerFenetre();
  _informer(estErreurMoteur(echec) ? texteErreur(echec) : QStringLiteral("Capture impossible: ") + texteErreur(echec));
}

}  // namespace quillax
