// A long run of the capture workflows with the gallery shown, on a real engine under its own
// Xvfb: 300 captures, display and area in turn, "editeur" and "copier" in turn, half of the
// editor runs annotated and saved, a third of the captures deleted from their gallery card.
// The library starts full (200 imported captures, the history's limit) and the thumbnail
// cache filled, so that both programs hold what they will hold for good before the first
// point. Prints, for this process and the engine, resident memory, descriptors and threads
// after 20 captures and after 300, then the data folder's files against the library's records.
//   bench-longue-duree [CAPTURES]     300 by default; a shorter run for repeated tries
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "bibliotheque/sqlite.hpp"
#include "capture/service_capture.hpp"
#include "composants/bouton_icone.hpp"
#include "composants/grille_tuiles.hpp"
#include "coquille/composition.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/galerie/actions_survol.hpp"
#include "ecrans/galerie/carte_capture.hpp"
#include "ecrans/galerie/contenu_galerie.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "memoire.hpp"
#include "moteur/erreurs.hpp"
#include "moteur/superviseur.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/attente.hpp"
#include "support/bibliotheque.hpp"
#include "support/xvfb.hpp"

namespace {

using namespace quillax;
namespace fs = std::filesystem;

constexpr int CAPTURES_PAR_DEFAUT = 300;
constexpr int PREMIER_POINT = 20;
constexpr int BIBLIOTHEQUE_PLEINE = 200;
constexpr int LIMITE_MS = 30000;

struct Releve {
  long residentKo = 0;
  long descripteurs = 0;
  long fils = 0;
};

long entrees(const fs::path& dossier) {
  return std::distance(fs::directory_iterator(dossier), fs::directory_iterator());
}

Releve relever(pid_t pid) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  Releve r;
  QFile statut(QString::fromStdString((proc / "status").string()));
  statut.open(QIODevice::ReadOnly);
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) r.residentKo = ligne.mid(6).trimmed().split(' ').first().toLong();
  r.descripteurs = entrees(proc / "fd");
  r.fils = entrees(proc / "task");
  return r;
}

void attendreQue(const std::function<bool()>& condition, const char* quoi) {
  if (!QTest::qWaitFor(condition, LIMITE_MS)) throw std::runtime_error(quoi);
}

struct Banc {
  test::MoteurAuthentifie moteur;
  ApiQuillax api{QStringLiteral("http://127.0.0.1:%1").arg(moteur.moteur().port())};
  Backend backend{api, {&horlogeSysteme(), [] { return QStringList{}; }}};
  QWidget fenetre;
  FenetreQt controle{fenetre};
  ServiceCapture service{api, controle, horlogeSysteme(), ecransCaptureReels()};
  EcranGalerie* galerie = new EcranGalerie({api, backend, service, controle});
  Navigateur* navigateur = new Navigateur(galerie);
  int editions = 0;

  Banc() {
    if (!moteur.moteur().attendre_pret()) throw std::runtime_error("le moteur ne répond pas");
    (new QVBoxLayout(&fenetre))->addWidget(navigateur);
    navigateurCle().attacher(navigateur);
    fenetre.resize(1200, 780);
    fenetre.show();
  }
  // The screens go before the service and client they use.
  ~Banc() {
    navigateurCle().attacher(nullptr);
    delete navigateur;
  }

  CarteCapture* carte(std::int64_t id) const {
    for (CarteCapture* c : galerie->cartes())
      if (c->capture().id == id) return c;
    return nullptr;
  }
  template <class E>
  E* page() const {
    return qobject_cast<E*>(navigateur->pageCourante());
  }

  // The library at its limit, the gallery scrolled through so that every card holds its
  // thumbnail, and the client's thumbnail cache full; the imports run the engine's image
  // library through as many operations as its cache holds.
  void remplir() {
    for (int i = 0; i < BIBLIOTHEQUE_PLEINE; ++i) moteur.importer(test::motif(1280, 800));
    test::attendre(galerie->_rafraichir());
    GrilleTuiles* grille = galerie->contenu()->grille();
    QScrollBar* barre = grille->verticalScrollBar();
    for (int position = 0;; position += barre->pageStep()) {
      barre->setValue(position);
      attendreQue(
          [&] {
            for (CarteCapture* c : galerie->cartes())
              if (grille->enVue(c) && c->etatVignette() != CarteCapture::EtatVignette::image) return false;
            return true;
          },
          "vignettes absentes");
      if (position >= barre->maximum()) break;
    }
    barre->setValue(0);
  }
  void attendreVignettes() {
    attendreQue(
        [&] {
          for (CarteCapture* c : galerie->cartes())
            if (c->etatVignette() == CarteCapture::EtatVignette::attente) return false;
          return true;
        },
        "vignettes en route");
  }

  void capturer(int rang) {
    const bool zone = rang % 2 == 1;
    const bool editeur = (rang / 2) % 2 == 0;
    try {
      moteur.put("/api/reglages", Json{{"apres_capture", editeur ? "editeur" : "copier"}});
      Tache<void> capture = zone ? service.capturerZone() : service.capturerPlein();
      if (zone) {
        attendreQue([&] { return page<EcranSelecteurZone>() != nullptr; }, "pas de sélecteur");
        navigateur->fermer(page<EcranSelecteurZone>(), QRectF(40 + rang % 100, 30, 400, 300));
      }
      if (editeur) editer();
      test::attendre(capture, std::chrono::milliseconds(LIMITE_MS));
      if (rang % 3 == 2) supprimerLaDerniere();
    } catch (...) {
      // Which capture, and which road, when one fails.
      throw std::runtime_error(QStringLiteral("capture %1 (%2, %3): %4")
                                   .arg(rang + 1)
                                   .arg(zone ? QStringLiteral("zone") : QStringLiteral("plein"),
                                        editeur ? QStringLiteral("éditeur") : QStringLiteral("copie"),
                                        texteErreur(std::current_exception()))
                                   .toStdString());
    }
  }

  void editer() {
    EcranEditeur* e = nullptr;
    attendreQue([&] { return (e = page<EcranEditeur>()) && e->charge(); }, "pas d'éditeur");
    if (editions++ % 2 == 0) {
      annotations::ListeAnnotations objets;
      objets.push_back(std::make_unique<annotations::Forme>(QRectF(20, 20, 200, 120), QStringLiteral("rectangle")));
      objets.push_back(std::make_unique<annotations::Ligne>(QPointF(300, 40), QPointF(120, 180), true));
      objets.push_back(std::make_unique<annotations::Masque>(QRectF(60, 150, 160, 80), false));
      e->modele().ajouter(std::move(objets));
      if (!test::attendre(e->_enregistrer(), std::chrono::milliseconds(LIMITE_MS)))
        throw std::runtime_error("enregistrement refusé");
    }
    Tache<void> retour = e->_quitter();
    test::attendre(retour);
  }

  // Through the delete button the card shows under the pointer, once the gallery shows the
  // new capture.
  void supprimerLaDerniere() {
    const std::int64_t id = test::attendre(api.derniere())->id;
    attendreQue([&] { return carte(id) != nullptr; }, "carte absente");
    QEnterEvent entree(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(carte(id), &entree);
    carte(id)->actionsSurvol()->boutonSupprimer()->click();
    attendreQue([&] { return carte(id) == nullptr; }, "carte restée");
  }

  // Lets the screens finish what they owe (listings, thumbnails, widgets to delete) and the
  // engine close its idle connections, after 5 s, with their threads and their sockets here.
  void reposer() {
    attendreQue([&] { return service.occupe() == false && navigateur->profondeur() == 1; }, "écran resté ouvert");
    test::attendre(galerie->_rafraichir());
    attendreVignettes();
    QTest::qWait(7000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// The engine names every file of a capture in its record: the source "captures/<uuid>.png",
// the annotated "captures/<uuid>_annote.png" and the thumbnail "vignettes/<uuid>.png" (none is
// written for a temporary capture).
void comparerFichiersEtFiches(Banc& banc) {
  const fs::path donnees = banc.moteur.isole().donnees();
  std::set<std::string> fichiers, nommes;
  for (const char* dossier : {"captures", "vignettes"})
    for (const auto& f : fs::directory_iterator(donnees / dossier))
      fichiers.insert(fs::relative(f.path(), donnees).generic_string());
  sqlite::Connexion base(donnees / "quillax.db");
  sqlite::Requete fiches(base, "SELECT fichier, fichier_annote, vignette, ephemere FROM captures");
  long nombre = 0, temporaires = 0;
  while (fiches.ligne()) {
    ++nombre;
    const bool ephemere = fiches.entier("ephemere") != 0;
    temporaires += ephemere;
    nommes.insert(fiches.texte("fichier"));
    if (auto annote = fiches.texte_ou_nul("fichier_annote")) nommes.insert(*annote);
    if (auto vignette = fiches.texte_ou_nul("vignette"); vignette && !ephemere) nommes.insert(*vignette);
  }
  const long listees = test::json(banc.moteur.get("/api/captures?limite=5000"))["captures"].size();
  long sansFiche = 0, sansFichier = 0;
  for (const auto& f : fichiers)
    if (!nommes.contains(f)) ++sansFiche, std::printf("  fichier sans fiche: %s\n", f.c_str());
  for (const auto& f : nommes)
    if (!fichiers.contains(f)) ++sansFichier, std::printf("  fiche sans fichier: %s\n", f.c_str());
  std::printf("fiches %ld (listées %ld, temporaires %ld), fichiers %zu, sans fiche %ld, sans fichier %ld\n",
              nombre, listees, temporaires, fichiers.size(), sansFiche, sansFichier);
}

void afficher(const char* quoi, const Releve& a, const Releve& b) {
  std::printf("%-11s rss %7.1f -> %7.1f Mo (%+6.1f)   fd %3ld -> %3ld   fils %3ld -> %3ld\n", quoi,
              a.residentKo / 1024.0, b.residentKo / 1024.0, (b.residentKo - a.residentKo) / 1024.0, a.descripteurs,
              b.descripteurs, a.fils, b.fils);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // As the application does first.
  rendre_grands_blocs();
  test::Xvfb xvfb;
  test::VariableTemporaire plateforme("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  const int captures = argc > 1 ? std::max(1, std::atoi(argv[1])) : CAPTURES_PAR_DEFAUT;
  try {
    Banc banc;
    banc.remplir();
    std::printf("bibliothèque pleine: %zu captures, cache de vignettes %.1f Mo\n", banc.galerie->captures()->size(),
                banc.api.cacheVignettes().octets() / 1048576.0);
    const pid_t moteur = banc.moteur.moteur().pid();
    Releve app20, moteur20;
    for (int rang = 0; rang < captures; ++rang) {
      banc.capturer(rang);
      if ((rang + 1) % 50 == 0) std::fprintf(stderr, "%d captures\n", rang + 1);
      if (rang + 1 != std::min(PREMIER_POINT, captures)) continue;
      banc.reposer();
      app20 = relever(getpid());
      moteur20 = relever(moteur);
    }
    banc.reposer();
    std::printf("après %d et %d captures (%d éditions):\n", std::min(PREMIER_POINT, captures), captures,
                banc.editions);
    afficher("application", app20, relever(getpid()));
    afficher("moteur", moteur20, relever(moteur));
    comparerFichiersEtFiches(banc);
  } catch (...) {
    std::fprintf(stderr, "Échec: %s\n", qPrintable(texteErreur(std::current_exception())));
    return 1;
  }
  return 0;
}
