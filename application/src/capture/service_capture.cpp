/*
 * Runs the capture workflows as coroutines: choose a display or window, hide the application, have
 * the engine grab, let the user select where needed, then hand the result to _apresCapture, which
 * opens the editor or copies. Each capture workflow first calls _refuserSiOccupe and then holds
 * occupe_ through an Occupation. Area selections work on a temporary capture that has to be
 * cropped or deleted afterwards, on failure too where the engine can still answer. Failures are
 * stored in an exception_ptr and told after the handler, so that they end as a message to the
 * user.
 */
#include "capture/service_capture.hpp"

#include <QClipboard>
#include <QGuiApplication>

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

// An exception_ptr shows its type only when rethrown. It must not be null here: the callers test
// it first.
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

// QRectF's right() is left plus width, without the minus one of QRect, so the differences are the
// true size: left 150 and width 700 give right 850 and print 700.
QString ligneZone(const QRectF& zone) {
  return QStringLiteral("capture zone: %1x%2 à %3,%4")
      .arg(arrondi(zone.right() - zone.left()))
      .arg(arrondi(zone.bottom() - zone.top()))
      .arg(arrondi(zone.left()))
      .arg(arrondi(zone.top()));
}

// Display 3 asked for and display 1 grabbed gives "L'écran 3 n'existe pas: l'écran 1 a été
// capturé."
std::optional<QString> avisEcranRemplace(std::int64_t demande, const Capture& capture) {
  if (!capture.ecranSaisi || *capture.ecranSaisi == demande) return std::nullopt;
  return QStringLiteral("L'écran %1 n'existe pas: l'écran %2 a été capturé.").arg(demande).arg(*capture.ecranSaisi);
}

// Sets the flag without looking at it. The workflows call _refuserSiOccupe just before, with no
// co_await in between, so no other workflow can start from the event loop between the test and the
// set.
Occupation::Occupation(bool& occupe) : occupe_(&occupe) { occupe = true; }

Occupation::~Occupation() { liberer(); }

// Forgetting the pointer matters as much as clearing the flag: the destructor calls this again,
// and by then the flag may belong to a workflow started since.
void Occupation::liberer() {
  if (occupe_) *occupe_ = false;
  occupe_ = nullptr;
}

ServiceCapture::ServiceCapture(ApiQuillax& api, ControleFenetre& fenetre, Horloge& horloge, EcransCapture ecrans)
    : accrocherAuxFenetres(QGuiApplication::platformName() == QLatin1String("xcb")),
      copieParLaFenetre(api, fenetre, horloge, [this](const QString& message) { _informer(message); }),
      api_(api),
      fenetre_(fenetre),
      horloge_(horloge),
      ecrans_(std::move(ecrans)) {}

Tache<std::optional<InfosEcrans>> ServiceCapture::_lireEcrans() {
  try {
    co_return co_await api_.infosEcrans();
  } catch (...) {
    co_return std::nullopt;
  }
}

// An explicit request wins over ecranChoisi; -1 from either means the display under the pointer.
// When the listing failed that display is unknown, and display 1 is taken.
std::int64_t ServiceCapture::_resoudreEcran(std::optional<int> ecran, const std::optional<InfosEcrans>& infos) const {
  const int valeur = ecran.value_or(ecranChoisi);
  if (valeur != -1) return valeur;
  return infos ? infos->ecranSouris : 1;
}

// The displays are listed just for -1, the one value that needs them; with a fixed id the other
// overload does not look at the listing.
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

// Gives whether the window was visible before, which the workflows need later to put it back. The
// pause leaves the desktop time to take the window off the screen before the grab; a window
// already hidden costs no wait.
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
    const Capture capture = co_await _capturerPlein(options, retard);
    // options.ecran still holds the display that was asked for, so it can be compared with the one
    // the engine reports.
    const std::optional<QString> avis = avisEcranRemplace(options.ecran, capture);
    if (avis) journal(QStringLiteral("capture plein: ") + *avis);
    co_await _apresCapture(capture, visible, occupation, avis);
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) _signalerEchec(echec);
}

Tache<void> ServiceCapture::capturerFenetre() {
  if (_refuserSiOccupe()) co_return;
  Occupation occupation(occupe_);
  // Read before _montrerFenetre, which would make the answer yes in every case; the value given by
  // the later _cacherEtAttendre is dropped for the same reason.
  const bool visible = fenetre_.visible();
  std::exception_ptr echec;
  try {
    _montrerFenetre();
    Navigateur* navigateur = navigateurCle().navigateur();
    if (!navigateur) co_return;
    std::optional<Fenetre> choisie;
    // From the list, or clicked on the desktop; Escape there goes back to the list.
    while (!choisie) {
      const std::optional<ChoixFenetre> choix = co_await ecrans_.choisirFenetre(api_, navigateur->window());
      // Three answers are possible: nothing ends the workflow, a ChoixFenetre with a window ends
      // the loop, and a ChoixFenetre without one moves on to the click on the desktop.
      if (!choix) co_return;
      choisie = choix->fenetre;
      if (!choisie) choisie = co_await _fenetreSurLeBureau();
      if (!choisie) _montrerFenetre();
    }
    // Hidden before the desktop's own dialog too: the "current window" it offers is the
    // focused one, which must then be the user's.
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
  // Declared outside the try so that the code after the handler still knows which temporary
  // capture to delete.
  std::optional<std::int64_t> temporaire;
  std::exception_ptr echec;
  try {
    journal(QStringLiteral("capture zone: début"));
    const auto [visible, zone] = co_await _choisirZone(retard, temporaire);
    journal(zone ? ligneZone(*zone) : QStringLiteral("capture zone: annulée"));
    if (!zone) {
      // Cancelled: the window goes back to how the user left it, in the tray included.
      if (!visible) fenetre_.cacher();
      // temporaire is set whenever _choisirZone returns, cancelled or not: it stores the id right
      // after the grab, and an earlier failure throws.
      co_await api_.supprimer(*temporaire);
      co_return;
    }
    const int x = arrondi(zone->left());
    const int y = arrondi(zone->top());
    // The size is rounded from the exact difference, not from rounded edges: left 10.5 and right
    // 110.4 give x 11 and a width of 100 (from 99.9), where rounding both edges would give 99.
    const Capture capture = co_await api_.recadrer(*temporaire, x, y, arrondi(zone->right() - zone->left()),
                                                   arrondi(zone->bottom() - zone->top()));
    // The crop is done: from here a failure in _apresCapture must no longer delete the capture.
    temporaire.reset();
    co_await _apresCapture(capture, visible, occupation);
  } catch (...) {
    // A co_await is not allowed inside a handler, and the clean-up below needs one, so the failure
    // is kept for later.
    echec = std::current_exception();
  }
  if (!echec) co_return;
  // A failure between _pleinEcranSur and _quitterPleinEcran in _choisirZone skips the latter,
  // which would leave the window full screen.
  fenetre_.quitterPleinEcran();
  _signalerEchec(echec);
  // Only an engine error is sure to leave the engine able to delete; otherwise its purge of
  // temporary captures takes care of it.
  if (estErreurMoteur(echec) && temporaire) {
    // The user has already been told of the first failure; a second one while deleting adds
    // nothing and must not escape.
    try {
      co_await api_.supprimer(*temporaire);
    } catch (...) {
    }
  }
}

Tache<Capture> ServiceCapture::_capturerPlein(const OptionsCapture& options, int retardSaisie) {
  // Under Wayland the desktop may ask the user first: said if the answer is slow to come.
  const AttenteBureau question(horloge_, retardSaisie, [this](const QString& message) { _informer(message); });
  // Awaited here rather than handed back as a task: question has to live until the engine answers,
  // and it ends with this coroutine.
  co_return co_await api_.capturer(QStringLiteral("plein"), retardSaisie, options);
}

// The order of steps counts: the window is hidden before the grab, and goes full screen again
// after the picture is in hand, so that it does not appear in its own capture.
Tache<ServiceCapture::ZoneChoisie> ServiceCapture::_choisirZone(int retardSaisie,
                                                                std::optional<std::int64_t>& temporaire) {
  // One listing serves both the choice of the display and its bounds.
  std::optional<InfosEcrans> infos;
  // The whole desktop (0) has neither a pointer display to find nor bounds to look up. A fixed id
  // still needs the listing for its bounds; if that fails, the grab goes on without them.
  if (ecranChoisi != 0) infos = co_await _lireEcrans();
  OptionsCapture options;
  options.ecran = _resoudreEcran(std::nullopt, infos);
  options.ephemere = true;
  options.pixelsPartages = true;
  const std::optional<QRect> bornes = _bornesEcran(options.ecran, infos);
  // The selector's settings are read while the window hides and the engine grabs, off the
  // road to the selector's first frame.
  Tache<OptionsZone> lectureOptions = _lireOptionsZone();
  const bool visible = co_await _cacherEtAttendre();
  // Read during the wait for the window to hide.
  const OptionsZone optionsZone = co_await lectureOptions;
  // Listed with the window hidden, beside the grab.
  std::optional<Tache<std::vector<Fenetre>>> listeFenetres;
  // Started here and awaited in _fournirFenetres, so that listing takes no time of its own before
  // the grab.
  if (optionsZone.ajuster && accrocherAuxFenetres) listeFenetres.emplace(_listerFenetres());
  const Capture saisie = co_await _capturerPlein(options, retardSaisie);
  temporaire = saisie.id;
  const ImageSelecteur image = co_await _imageSaisie(saisie);
  const std::optional<QRect> anciennesBornes = _pleinEcranSur(bornes);
  std::optional<QRectF> zone;
  // Without a navigator no selector can be shown: zone stays empty and the callers treat it as a
  // cancelled selection.
  if (Navigateur* navigateur = navigateurCle().navigateur()) {
    QWidget* selecteur = ecrans_.selecteurZone(image, optionsZone);
    // The whole desktop's picture starts at the desktop's origin.
    const QRect montree = bornes ? *bornes : QRect(QPoint(0, 0), QSize(saisie.largeur, saisie.hauteur));
    // A single display whose bounds are unknown gets no windows, since they could not be placed on
    // its picture. The whole desktop needs no listed bounds: its picture's size at the origin
    // serves.
    if (listeFenetres && (bornes || options.ecran == 0))
      _fournirFenetres(selecteur, std::move(*listeFenetres), montree, QSize(saisie.largeur, saisie.hauteur));
    zone = co_await navigateur->empiler<QRectF>(selecteur);
  }
  _quitterPleinEcran(anciennesBornes);
  co_return ZoneChoisie{visible, zone};
}

// Pixels that cannot be opened are no failure: a null pointer from ouvrir falls through to the
// PNG.
Tache<ImageSelecteur> ServiceCapture::_imageSaisie(const Capture& saisie) {
  // Opened, and so unlinked, before anything else can fail.
  if (saisie.pixels)
    if (std::shared_ptr<PixelsPartages> pixels = PixelsPartages::ouvrir(*saisie.pixels)) co_return pixels;
  // Without them, the engine writes the PNG when it is asked for it.
  co_return co_await api_.imageBytes(saisie.id);
}

// Lets no failure to read the settings out, so that awaiting it in _choisirZone cannot stop a
// capture. Values other than "1", and a missing setting, leave the adjustment off.
Tache<OptionsZone> ServiceCapture::_lireOptionsZone() {
  OptionsZone options;
  try {
    const Reglages reglages = co_await api_.lireReglages();
    options.ajuster = reglages.value(QStringLiteral("ajuster_selection")) == QStringLiteral("1");
  } catch (...) {
    // The selection then ends with its drag, as it does by default.
    journal(QStringLiteral("capture zone: réglages illisibles, sélection sans ajustement: ") +
            texteErreur(std::current_exception()));
  }
  co_return options;
}

Tache<std::vector<Fenetre>> ServiceCapture::_listerFenetres() {
  try {
    co_return co_await api_.fenetres();
  } catch (...) {
    // The selection works without them.
    journal(QStringLiteral("capture zone: fenêtres illisibles, sélection sans accroche: ") +
            texteErreur(std::current_exception()));
  }
  co_return std::vector<Fenetre>{};
}

// The selector may be closed before the list arrives; the QPointer is then null and nothing is
// handed over. The parameters are taken by value because the coroutine outlives the call that
// started it. The placed windows are returned in any case, for _fenetreSurLeBureau to find the one
// clicked.
Tache<std::vector<FenetreDansLImage>> ServiceCapture::_fournirFenetres(QPointer<QWidget> selecteur,
                                                                       Tache<std::vector<Fenetre>> liste, QRect bornes,
                                                                       QSize image) {
  std::vector<FenetreDansLImage> placees = fenetresDansLImage(co_await liste, bornes, image);
  if (selecteur && ecrans_.fenetresZone) ecrans_.fenetresZone(selecteur, rectangles(placees));
  co_return placees;
}

std::optional<QRect> ServiceCapture::_pleinEcranSur(const std::optional<QRect>& bornes) {
  std::optional<QRect> ecranLogique;
  std::optional<QRect> anciennesBornes;
  if (bornes) {
    // The listing is in device pixels and the window works in logical ones, so the bounds are
    // converted before they are compared.
    ecranLogique = fenetre_.versLogique(*bornes);
    const std::optional<QRect> actuelles = fenetre_.bornes();
    // The window's centre decides which display it is on. With the display at 1920,0 and an
    // 800x600 window at 100,100, the centre lies outside, so the window moves to 1980,60 and keeps
    // its size.
    if (actuelles && !ecranLogique->contains(actuelles->center())) {
      const QRect deplacee(ecranLogique->topLeft() + QPoint(DECALAGE_FENETRE, DECALAGE_FENETRE), actuelles->size());
      // Kept just when the move succeeded: an empty result tells _quitterPleinEcran that there is
      // nothing to restore.
      if (fenetre_.definirBornes(deplacee)) anciennesBornes = actuelles;
    }
  }
  // Straight to full screen, then in front with the focus: a hidden window is mapped once,
  // at its full-screen size, instead of painted at its own size first.
  fenetre_.pleinEcran(ecranLogique);
  _montrerFenetre();
  return anciennesBornes;
}

// Undoes _pleinEcranSur in reverse: full screen is left first, then the old bounds are set on a
// normal window.
void ServiceCapture::_quitterPleinEcran(const std::optional<QRect>& anciennesBornes) {
  fenetre_.quitterPleinEcran();
  if (anciennesBornes) fenetre_.definirBornes(*anciennesBornes);
}

// Shows a frozen picture of the desktop and turns the rectangle clicked on it back into a window.
// The temporary capture is deleted on success, Escape and failure alike before the result or the
// failure goes to capturerFenetre.
Tache<std::optional<Fenetre>> ServiceCapture::_fenetreSurLeBureau() {
  journal(QStringLiteral("capture fenêtre: choix sur le bureau"));
  std::optional<InfosEcrans> infos;
  if (ecranChoisi != 0) infos = co_await _lireEcrans();
  OptionsCapture options;
  options.ecran = _resoudreEcran(std::nullopt, infos);
  options.ephemere = true;
  const std::optional<QRect> bornes = _bornesEcran(options.ecran, infos);
  co_await _cacherEtAttendre();
  Tache<std::vector<Fenetre>> liste = _listerFenetres();
  // No delay here: this grab just serves to choose, and capturerFenetre applies the user's delay
  // to the real one.
  const Capture saisie = co_await api_.capturer(QStringLiteral("plein"), 0, options);
  std::optional<QRectF> cliquee;
  std::vector<FenetreDansLImage> placees;
  std::exception_ptr echec;
  try {
    const QByteArray image = co_await api_.imageBytes(saisie.id);
    const std::optional<QRect> anciennesBornes = _pleinEcranSur(bornes);
    if (Navigateur* navigateur = navigateurCle().navigateur()) {
      QWidget* selecteur = ecrans_.selecteurZone(image, OptionsZone{.ajuster = false, .cliquerFenetre = true});
      const QSize taille(saisie.largeur, saisie.hauteur);
      Tache<std::vector<FenetreDansLImage>> fournies =
          _fournirFenetres(selecteur, std::move(liste), bornes ? *bornes : QRect(QPoint(0, 0), taille), taille);
      cliquee = co_await navigateur->empiler<QRectF>(selecteur);
      // A click needs the outline, which came with the list.
      if (cliquee) placees = co_await fournies;
    }
    _quitterPleinEcran(anciennesBornes);
  } catch (...) {
    // Held back until the temporary capture has been deleted, then rethrown for capturerFenetre to
    // tell.
    echec = std::current_exception();
  }
  try {
    co_await api_.supprimer(saisie.id);
  } catch (...) {
    // The engine's purge of temporary captures takes it at its next start.
  }
  if (echec) {
    fenetre_.quitterPleinEcran();
    std::rethrow_exception(echec);
  }
  // Escape: the loop in capturerFenetre shows the list again.
  if (!cliquee) co_return std::nullopt;
  // The topmost window with these bounds is the one the selector outlined.
  for (const FenetreDansLImage& f : placees)
    if (QRectF(f.rectangle) == *cliquee) co_return f.fenetre;
  co_return std::nullopt;
}

// Line breaks and runs of spaces become single spaces first, so the notice stays on one line. 60
// characters are shown whole; of 61, the first 60 are kept, without a space at the cut, and the
// ellipsis is added.
QString annonceTexteCopie(const QString& texte) {
  constexpr int LONGUEUR = 60;
  QString debut = texte.simplified();
  if (debut.size() > LONGUEUR) debut = debut.left(LONGUEUR).trimmed() + QStringLiteral("…");
  return QStringLiteral("Texte copié: « %1 »").arg(debut);
}

Tache<void> ServiceCapture::copierTexteZone() {
  if (_refuserSiOccupe()) co_return;
  Occupation occupation(occupe_);
  std::optional<std::int64_t> temporaire;
  std::exception_ptr echec;
  bool visible = true;
  try {
    journal(QStringLiteral("texte d'une zone: début"));
    // The text is read at once: the user's delay is for captures.
    const ZoneChoisie choix = co_await _choisirZone(0, temporaire);
    const std::optional<QRectF>& zone = choix.zone;
    visible = choix.visible;
    // The selector had to show the window; one that was in the tray goes back there before the
    // text is read, whether or not an area was chosen.
    if (!visible) fenetre_.cacher();
    std::optional<ResultatOcr> lu;
    if (zone) {
      // section drops the prefix of the area capture: "capture zone: 700x450 à 150,150" leaves
      // "700x450 à 150,150".
      journal(QStringLiteral("texte d'une zone: ") + ligneZone(*zone).section(QStringLiteral(": "), 1));
      const QRect rectangle(arrondi(zone->left()), arrondi(zone->top()), arrondi(zone->right() - zone->left()),
                            arrondi(zone->bottom() - zone->top()));
      lu = co_await api_.ocrZone(*temporaire, rectangle);
    }
    // Reached after a cancelled selection as well as after a reading. The reset that follows keeps
    // the failure path from deleting the capture twice.
    co_await api_.supprimer(*temporaire);
    temporaire.reset();
    if (!lu) co_return;
    // The engine's own message is told with the window brought up, even if it was hidden, and the
    // clipboard is left alone.
    if (!lu->disponible || !lu->message.isEmpty()) {
      _informerVisible(lu->message);
      co_return;
    }
    QString annonce = MESSAGE_AUCUN_TEXTE;
    // An empty text leaves the clipboard as it was.
    if (!lu->texte.isEmpty()) {
      QGuiApplication::clipboard()->setText(lu->texte);
      annonce = annonceTexteCopie(lu->texte);
    }
    journal(QStringLiteral("texte d'une zone: ") + annonce);
    if (visible || !notifierHorsFenetre) _informer(annonce);
    else notifierHorsFenetre(annonce);
  } catch (...) {
    echec = std::current_exception();
  }
  if (!echec) co_return;
  fenetre_.quitterPleinEcran();
  _montrerFenetre();
  _informer(QStringLiteral("Texte impossible à lire: ") + texteErreur(echec));
  if (estErreurMoteur(echec) && temporaire) {
    try {
      co_await api_.supprimer(*temporaire);
    } catch (...) {
    }
  }
}

// Takes no Occupation, as it neither grabs nor selects: it can run beside a capture.
Tache<void> ServiceCapture::copierDerniere() {
  std::exception_ptr echec;
  try {
    const std::optional<Capture> derniere = co_await api_.derniere();
    if (!derniere) {
      _informerVisible(QStringLiteral("Aucune capture dans l'historique."));
      co_return;
    }
    // Carries the id out of the handler, where the copy through the window could not be awaited.
    std::optional<std::int64_t> parLaFenetre;
    try {
      co_await api_.copierPressePapiers(derniere->id);
    } catch (const CopieSansFenetre&) {
      parLaFenetre = derniere->id;
    }
    if (parLaFenetre) {
      const bool visible = fenetre_.visible();
      const CopieParLaFenetre::Issue issue = co_await copieParLaFenetre.copierOuProposer(*parLaFenetre, visible);
      // With the window hidden, the offer made by copieParLaFenetre is all the user is told.
      if (issue == CopieParLaFenetre::Issue::proposee && visible) _informer(MESSAGE_COPIE_A_AFFICHER);
    }
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) _informerVisible(texteCopieImpossible(QStringLiteral("Copie impossible: "), echec));
}

bool ServiceCapture::_refuserSiOccupe() {
  if (!occupe_) return false;
  journal(QStringLiteral("capture ignorée: ") + MESSAGE_CAPTURE_EN_COURS);
  // The constant starts in lower case because it ends the log line above; on its own it needs a
  // capital.
  QString phrase = MESSAGE_CAPTURE_EN_COURS;
  phrase[0] = phrase[0].toUpper();
  // The full-screen selector covers the window's notification bar: the desktop's
  // notification reaches the user over it, where there is one.
  if (notifierHorsFenetre) {
    notifierHorsFenetre(phrase);
  } else {
    _informer(phrase);
  }
  return true;
}

// Decides what becomes of a new capture. `visible` is the window's state before the workflow, and
// with "copier" it also decides where the user is told. `occupation` belongs to the caller and is
// released early for the editor alone.
Tache<void> ServiceCapture::_apresCapture(Capture capture, bool visible, Occupation& occupation,
                                          std::optional<QString> avis) {
  QString mode = QStringLiteral("editeur");
  if (!toujoursEditer) {
    // A failed reading or a missing setting leaves the mode at "editeur"; so does toujoursEditer,
    // which skips the reading.
    try {
      const Reglages reglages = co_await api_.lireReglages();
      mode = reglages.value(QStringLiteral("apres_capture"), mode);
    } catch (...) {
    }
  }
  // The notice comes first in whatever the user is told.
  const auto avecAvis = [&avis](const QString& message) { return avis ? *avis + ' ' + message : message; };
  if (mode != QStringLiteral("copier")) {
    // Editing is not part of the workflow: another capture may start over this editor.
    occupation.liberer();
    _montrerFenetre();
    if (avis) _informer(*avis);
    co_await _ouvrirEditeur(std::move(capture));
    co_return;
  }
  // Counted before the copy: the capture exists even if copying it fails.
  captureAjoutee().incrementer();
  std::exception_ptr echec;
  auto issue = CopieParLaFenetre::Issue::copiee;
  try {
    bool parLaFenetre = false;
    try {
      co_await api_.copierPressePapiers(capture.id);
    } catch (const CopieSansFenetre&) {
      parLaFenetre = true;
    }
    if (parLaFenetre) issue = co_await copieParLaFenetre.copierOuProposer(capture.id, visible);
  } catch (...) {
    echec = std::current_exception();
  }
  if (echec) {
    // A failure brings the window up even if it was hidden before the capture.
    _informerVisible(avecAvis(texteCopieImpossible(QStringLiteral("Capture prise, mais copie impossible: "), echec)));
  } else if (visible && issue == CopieParLaFenetre::Issue::proposee) {
    // No need to show the window here: with `visible` set, copierOuProposer has already done so.
    _informer(avecAvis(MESSAGE_COPIE_A_AFFICHER));
  } else if (visible) {
    _montrerFenetre();
    _informer(avecAvis(MESSAGE_CAPTURE_COPIEE));
  } else {
    // Hidden, the window stays so (a copy it has to make is offered by the desktop's
    // notification) and says nothing: the desktop's notification does, where there is one.
    fenetre_.cacher();
    if (avis && notifierHorsFenetre)
      notifierHorsFenetre(*avis);
    else if (avis)
      _informer(*avis);
  }
}

// The counter moves twice: at once for the new capture, and again when the editor closes, since
// the capture may have changed in it. The thumbnail is forgotten before the second move, because a
// listener may list again as soon as the signal is sent.
Tache<void> ServiceCapture::_ouvrirEditeur(Capture capture) {
  captureAjoutee().incrementer();
  Navigateur* navigateur = navigateurCle().navigateur();
  if (!navigateur) co_return;
  co_await navigateur->empiler(ecrans_.editeur(capture, api_));
  api_.oublierVignette(capture.id);
  captureAjoutee().incrementer();
}

// Without a navigator the message is dropped. A text of 90 characters gets the usual time, one of
// 91 the longer one.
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

// An engine error is told in its own words; other failures get a prefix that says what failed.
// `echec` must not be null.
void ServiceCapture::_signalerEchec(std::exception_ptr echec) {
  _montrerFenetre();
  _informer(estErreurMoteur(echec) ? texteErreur(echec) : QStringLiteral("Capture impossible: ") + texteErreur(echec));
}

}  // namespace quillax
