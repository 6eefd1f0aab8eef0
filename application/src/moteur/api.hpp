#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QRect>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "moteur/cache_vignettes.hpp"
#include "moteur/defilement.hpp"
#include "moteur/erreurs.hpp"
#include "moteur/modeles.hpp"
#include "noyau/dossier_donnees.hpp"
#include "noyau/tache.hpp"

class QHttpMultiPart;

namespace quillax {

struct OptionsCapture {
  std::int64_t ecran = 1;
  std::int64_t fenetre = 0;
  bool ephemere = false;
};

// How long each call may wait for its answer: the longest the engine may legitimately take on
// its route, plus 10 s. A capture waits its delay on top of its own limit.
struct LimitesApi {
  std::chrono::milliseconds ordinaire = std::chrono::seconds(30);
  // The engine waits up to 120 s for the user's answer to the desktop's own question (Wayland).
  std::chrono::milliseconds capture = std::chrono::seconds(150);
  // Text recognition has no bound of its own in the engine: a 4K screen full of text took 30 s
  // on a loaded two-core machine.
  std::chrono::milliseconds reconnaissance = std::chrono::seconds(120);
  std::chrono::milliseconds analyse = std::chrono::seconds(190);
  std::chrono::milliseconds televersement = std::chrono::seconds(70);
};

using Reglages = QMap<QString, QString>;
using Entetes = QList<QPair<QByteArray, QByteArray>>;

// The application's one client of the engine: every call is asynchronous, on a connection
// of its own (`Connection: close`), never retried.
class ApiQuillax : public QObject {
  Q_OBJECT

 public:
  static inline const QString adresseParDefaut = QStringLiteral("http://127.0.0.1:5097");

  explicit ApiQuillax(QString adresse = adresseParDefaut, LimitesApi limites = {}, QObject* parent = nullptr);

  QString lireJeton(bool forcer = false);

  // While a reason is set, every call but the health check and the token probe fails at once
  // with it, as an ApiException without status: the supervisor sets it while the engine is
  // being restarted or has been given up.
  void definirIndisponible(std::optional<QString> raison) { indisponible_ = std::move(raison); }
  const std::optional<QString>& indisponible() const { return indisponible_; }
  // The requests sent and not answered yet (nor failed).
  int echangesEnCours() const { return echangesEnCours_; }

  // Absent when nothing healthy answers within 900 ms; never fails.
  Tache<std::optional<Json>> sante();
  // Whether the engine answering refuses the token of the data folder (an authenticated call
  // answered 401); false for any other answer or none. Never fails.
  Tache<bool> jetonRefuse();
  // Whether some program accepts connections on the engine's address, whatever it speaks;
  // false when none does within 900 ms. Never fails.
  Tache<bool> portEcoute();
  Tache<std::optional<bool>> autorisationEcran();
  Tache<std::optional<bool>> demanderAutorisationEcran();
  // Has the desktop forget the user's refusal of screenshots, so that it asks again: true
  // when one was forgotten, false when none was kept.
  Tache<bool> oublierRefusCapture();
  Tache<InfosEcrans> infosEcrans();
  Tache<std::vector<Ecran>> ecrans();
  Tache<std::vector<Fenetre>> fenetres();
  Tache<QByteArray> apercuFenetre(std::int64_t id);
  Tache<Reglages> lireReglages();
  Tache<Reglages> ecrireReglages(Reglages reglages);
  Tache<Capture> capturer(QString mode, int delai, OptionsCapture options = {});
  Tache<Capture> importerFichier(QString fichier);
  Tache<std::vector<Capture>> lister(int limite = 200, QString q = {});
  // Absent when the library is empty.
  Tache<std::optional<Capture>> derniere();
  Tache<QByteArray> imageBytes(std::int64_t id, bool brute = false);
  Tache<Capture> epingler(std::int64_t id);
  Tache<void> supprimer(std::int64_t id);
  Tache<Capture> recadrer(std::int64_t id, int x, int y, int largeur, int hauteur);
  Tache<Capture> annoter(std::int64_t id, QByteArray png, Json annotations);
  Tache<QString> exporter(std::int64_t id, std::optional<QString> format = {}, std::optional<QString> chemin = {});
  // Where the desktop serves no clipboard to the engine, through the application's own
  // window when it has the focus (MESSAGE_COPIE_FENETRE otherwise).
  Tache<void> copierPressePapiers(std::int64_t id);
  Tache<Json> ocr(std::int64_t id);
  // The text of an area of the capture, in picture pixels; not stored in its record.
  Tache<ResultatOcr> ocrZone(std::int64_t id, QRect zone);
  Tache<Json> analyser(std::int64_t id, QString question);
  Tache<Json> cirrano(std::int64_t id);

  // The scrolling capture's session: started on an area of the desktop in device pixels, one
  // step at a time, its thumbnail, then finished into a capture or cancelled.
  // `manuel`: the user scrolls, the engine only grabs.
  Tache<AvancementDefilement> demarrerDefilement(QRect zone, bool manuel);
  Tache<AvancementDefilement> etapeDefilement(QString session, bool manuel);
  Tache<QImage> apercuDefilement(QString session, int largeur);
  Tache<FinDefilement> terminerDefilement(QString session);
  Tache<void> annulerDefilement(QString session);

  QString urlVignette(std::int64_t id) const;
  // The thumbnail, from the cache, else fetched with the token and decoded off the interface
  // thread; callers asking while it is on its way share that one request.
  Tache<QImage> vignette(std::int64_t id);
  // Forgets the kept thumbnail, and any on its way, so that the next call fetches it anew.
  void oublierVignette(std::int64_t id);
  const CacheVignettes& cacheVignettes() const { return vignettes_; }

 private:
  struct Reponse {
    std::optional<int> statut;
    QByteArray corps;
    QString erreurReseau;
    // The network layer's own words and the route, for the log.
    QString detail;
  };

  Entetes _entetes(bool json = false);
  // Fails with the reason while the engine is unavailable.
  void _verifierDisponible() const;
  // One exchange, cut after `limite`; it fails at once while the engine is unavailable.
  Tache<Reponse> _envoyer(const QString& chemin, const QByteArray& verbe, const Entetes& entetes,
                          std::chrono::milliseconds limite, QByteArray corps = {},
                          QHttpMultiPart* parties = nullptr);
  // The same exchange, whatever the engine's availability.
  Tache<Reponse> _echanger(const QString& chemin, const QByteArray& verbe, const Entetes& entetes,
                           std::chrono::milliseconds limite, QByteArray corps, QHttpMultiPart* parties);
  Tache<Json> _get(QString chemin);
  Tache<Json> _post(QString chemin, Json corps = Json::object(), std::optional<std::chrono::milliseconds> limite = {});
  Tache<Json> _put(Reglages reglages);
  Json _decoder(const Reponse& reponse);
  Tache<Reponse> _telecharger(QString chemin);
  Tache<QImage> _chargerVignette(std::int64_t id);

  struct VignetteEnVol {
    quint64 numero;
    Tache<QImage> tache;
  };

  QString adresse_;
  LimitesApi limites_;
  std::optional<QString> _jeton;
  std::optional<QString> indisponible_;
  int echangesEnCours_ = 0;
  QNetworkAccessManager reseau_;
  CacheVignettes vignettes_;
  QHash<std::int64_t, VignetteEnVol> vignettesEnVol_;
  quint64 numeroVignette_ = 0;
};

// The application-wide client, talking to the engine's fixed address.
ApiQuillax& api();

}  // namespace quillax
