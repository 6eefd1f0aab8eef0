#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QRectF>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "capture/barre_defilement.hpp"
#include "capture/copie_par_fenetre.hpp"
#include "capture/options_zone.hpp"
#include "moteur/api.hpp"
#include "moteur/pixels_partages.hpp"
#include "moteur/modeles.hpp"
#include "noyau/horloge.hpp"
#include "noyau/tache.hpp"

class QWidget;

namespace quillax {

class ControleFenetre;
class CleNavigateur;

inline constexpr std::chrono::milliseconds ATTENTE_FENETRE_CACHEE{350};
inline constexpr int DECALAGE_FENETRE = 60;
inline constexpr int LONGUEUR_NOTIFICATION_COURTE = 90;
inline constexpr std::chrono::milliseconds DUREE_NOTIFICATION_LONGUE{10000};

// The application-wide change counter: every capture the library gains or changes through
// the capture service moves it on, and the gallery lists again.
class CompteurCaptures : public QObject {
  Q_OBJECT

 public:
  int valeur() const { return valeur_; }
  void incrementer() { emit change(++valeur_); }

 signals:
  void change(int valeur);

 private:
  int valeur_ = 0;
};

CompteurCaptures& captureAjoutee();

// The screens the workflows open, each given what it shows; tests put their own in place.
struct EcransCapture {
  // The area selector over the picture; answers a rectangle in picture pixels.
  std::function<QWidget*(ImageSelecteur image, OptionsZone options)> selecteurZone;
  // Hands the windows over the picture (picture pixels, topmost first) to a shown area selector.
  std::function<void(QWidget* selecteur, std::vector<QRect> fenetres)> fenetresZone;
  // The window picker shown over `parent`.
  std::function<Tache<std::optional<ChoixFenetre>>(ApiQuillax& api, QWidget* parent)> choisirFenetre;
  std::function<QWidget*(const Capture& capture, ApiQuillax& api)> editeur;
  // The scrolling capture's control bar.
  std::function<std::unique_ptr<BarreDefilement>()> barreDefilement;
};

// Why a capture asked while another one grabs or selects is not run.
inline const QString MESSAGE_CAPTURE_EN_COURS = QStringLiteral("une capture est déjà en cours: terminez-la puis réessayez.");

// Holds the one-workflow-at-a-time flag while a workflow grabs and selects, until it is
// released or the workflow ends, whatever way it ends.
class Occupation {
 public:
  explicit Occupation(bool& occupe);
  ~Occupation();
  Occupation(const Occupation&) = delete;
  Occupation& operator=(const Occupation&) = delete;
  // From here on another workflow may start; this one no longer touches the flag.
  void liberer();

 private:
  bool* occupe_;
};

// Runs the display, area and window captures and the copy of the last capture: gets the
// window out of the way and back, chooses the display, and decides what a new capture
// becomes. One grab and selection at a time (a request meeting one is dropped); the editor a
// capture opens does not hold the others back. None lets a failure escape.
class ServiceCapture {
 public:
  ServiceCapture(ApiQuillax& api, ControleFenetre& fenetre, Horloge& horloge, EcransCapture ecrans);

  // A new capture opens the editor whatever the settings say.
  bool toujoursEditer = false;
  // -1 the display under the pointer, 0 the whole desktop, n the display with that id.
  int ecranChoisi = -1;
  // Seconds the engine waits before grabbing.
  int retard = 0;
  // The area selector snaps to the windows that the engine lists (X11 only: elsewhere their
  // bounds are not those of the picture).
  bool accrocherAuxFenetres = false;

  // A grab or a selection runs: a capture asked now would be dropped.
  bool occupe() const { return occupe_; }

  Tache<void> capturerZone();
  Tache<void> capturerPlein(std::optional<int> ecran = std::nullopt);
  Tache<void> capturerFenetre();
  // An area chosen on a still picture, then scrolled by the engine and stitched into one page.
  Tache<void> capturerDefilement();
  Tache<void> copierDerniere();
  // The area selector over a temporary capture, then the text of the selected area to the
  // clipboard as plain text; the temporary capture is deleted, the library keeps nothing.
  Tache<void> copierTexteZone();

  // Tells the user something without showing the window (the tray's message); unset, the
  // notification bar shows it once the window is shown again.
  std::function<void(const QString& message)> notifierHorsFenetre;

  // The copy the desktop serves only to the focused window.
  CopieParLaFenetre copieParLaFenetre;

 private:
  // The engine's displays, or nothing when it cannot say.
  Tache<std::optional<InfosEcrans>> _lireEcrans();
  Tache<std::int64_t> _resoudreEcran(std::optional<int> ecran = std::nullopt);
  std::int64_t _resoudreEcran(std::optional<int> ecran, const std::optional<InfosEcrans>& infos) const;
  Tache<bool> _cacherEtAttendre();
  void _montrerFenetre();
  // Logs and tells the drop of a request that meets a running workflow; yes when it must be dropped.
  bool _refuserSiOccupe();
  // The area selector's settings; the defaults when they cannot be read.
  // The engine's capture of a display, the desktop's permission question watched meanwhile.
  Tache<Capture> _capturerPlein(const OptionsCapture& options, int retardSaisie);
  // Where an area selection ended: whether the window was visible before it, and the
  // rectangle chosen in picture pixels (nothing when cancelled).
  struct ZoneChoisie {
    bool visible = false;
    std::optional<QRectF> zone;
  };
  // Grabs the display as a temporary capture, with the engine waiting `retardSaisie` seconds,
  // and shows the area selector over it, full screen on that display. `temporaire` holds the
  // temporary capture from the moment the engine has stored it, so that a failure can delete it.
  Tache<ZoneChoisie> _choisirZone(int retardSaisie, std::optional<std::int64_t>& temporaire);
  Tache<OptionsZone> _lireOptionsZone();
  // The selector's picture of a temporary capture: its shared pixels, or its PNG.
  Tache<ImageSelecteur> _imageSaisie(const Capture& saisie);
  // The windows listed beside the grab, handed to the selector once it is shown: the first
  // frame does not wait for them. The picture shows the desktop's `bornes`, `image` pixels large.
  Tache<std::vector<FenetreDansLImage>> _fournirFenetres(QPointer<QWidget> selecteur, Tache<std::vector<Fenetre>> liste,
                                                         QRect bornes, QSize image);
  // The window picker's step on the frozen desktop: the window clicked, or nothing on Escape.
  Tache<std::optional<Fenetre>> _fenetreSurLeBureau();
  // Full screen on the display at `bornes` (desktop units), the window moved there first if it
  // lies elsewhere; gives the bounds to restore afterwards.
  std::optional<QRect> _pleinEcranSur(const std::optional<QRect>& bornes);
  void _quitterPleinEcran(const std::optional<QRect>& anciennesBornes);
  Tache<std::vector<Fenetre>> _listerFenetres();
  // `avis` is told with what becomes of the capture.
  Tache<void> _apresCapture(Capture capture, bool visible, Occupation& occupation,
                            std::optional<QString> avis = std::nullopt);
  Tache<void> _ouvrirEditeur(Capture capture);
  void _informer(const QString& message);
  void _informerVisible(const QString& message);
  void _signalerEchec(std::exception_ptr echec);

  ApiQuillax& api_;
  ControleFenetre& fenetre_;
  Horloge& horloge_;
  EcransCapture ecrans_;
  bool occupe_ = false;
};

inline const QString MESSAGE_AUCUN_TEXTE = QStringLiteral("Aucun texte détecté dans cette zone.");
// The notice of a text copied: its first words.
QString annonceTexteCopie(const QString& texte);

// What to tell when the engine grabbed another display than `demande`, which does not exist;
// nothing when it grabbed that one or does not say.
std::optional<QString> avisEcranRemplace(std::int64_t demande, const Capture& capture);

// The area capture's log line for a selected rectangle: "capture zone: 700x450 à 150,150".
QString ligneZone(const QRectF& zone);
// The bounds of display `id` in the listing, in device pixels; nothing for the whole desktop
// (0) or a display not listed.
std::optional<QRect> _bornesEcran(std::int64_t id, const std::optional<InfosEcrans>& infos);
// Half-way values go away from zero, as the engine's crop expects.
int arrondi(double valeur);

}  // namespace quillax
