// Renders the application's screens in both themes to PNG files, against a real engine with
// a prepared library, for review: revue-ecrans FOLDER.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <csignal>
#include <iostream>
#include <memory>

#include "backend.hpp"
#include "composants/grille_tuiles.hpp"
#include "ecrans/barre_capture.hpp"
#include "ecrans/carte_capture.hpp"
#include "ecrans/champ_recherche.hpp"
#include "ecrans/contenu_galerie.hpp"
#include "ecrans/galerie.hpp"
#include "ecrans/reglages.hpp"
#include "navigateur.hpp"
#include "service_capture.hpp"
#include "support/bibliotheque.hpp"
#include "support/fausse_fenetre.hpp"
#include "theme.hpp"
#include "theme_qt.hpp"

namespace {

using namespace quillax;

const QSize GRANDE{1280, 820};
const QSize PETITE{640, 560};

class Revue {
 public:
  explicit Revue(QString dossier) : dossier_(std::move(dossier)) {}

  void photographier(QWidget& ecran, const QString& nom) {
    QTest::qWait(300);
    const QString chemin = dossier_ + '/' + nom + QStringLiteral(".png");
    if (!ecran.grab().save(chemin)) std::cerr << "impossible d'écrire " << chemin.toStdString() << std::endl;
    std::cout << chemin.toStdString() << std::endl;
  }

 private:
  QString dossier_;
};

// A gallery over the engine at `port`, in its own page stack.
struct Galerie {
  explicit Galerie(int port, QSize taille)
      : api(QStringLiteral("http://127.0.0.1:%1").arg(port)) {
    galerie = new EcranGalerie({api, backend, capture, fenetre});
    navigateur = std::make_unique<Navigateur>(galerie);
    QObject::connect(galerie, &EcranGalerie::rafraichie, [this] { ++listages; });
    navigateur->resize(taille);
    navigateur->show();
    attendreListages(1);
  }
  void attendreListages(int n) {
    (void)QTest::qWaitFor([&] { return listages >= n; }, 15000);
    (void)QTest::qWaitFor([&] {
      for (CarteCapture* carte : galerie->cartes())
        if (galerie->contenu()->grille()->enVue(carte) && carte->etatVignette() == CarteCapture::EtatVignette::attente)
          return false;
      return true;
    }, 15000);
  }

  ApiQuillax api;
  Backend backend{api, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre;
  ServiceCapture capture{api, fenetre};
  EcranGalerie* galerie;
  std::unique_ptr<Navigateur> navigateur;
  int listages = 0;
};

// A dozen captures of different kinds, sizes and states.
void remplir(test::MoteurAuthentifie& moteur) {
  const QString fixtures = QStringLiteral(QUILLAX_FIXTURES);
  for (int i = 0; i < 11; ++i) {
    const auto teinte = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF00u) | 0xFFu;
    const Json fiche = moteur.importer(test::unie(i % 3 == 0 ? 1280 : 800, i % 2 ? 500 : 720, teinte));
    if (i == 4) moteur.post(test::chemin(fiche, "/epingler"), Json::object());
  }
  httplib::MultipartFormDataItems parties{{"fichier", "", "bureau.png", "image/png"}};
  QFile bureau(fixtures + QStringLiteral("/desktop-1080p.png"));
  bureau.open(QIODevice::ReadOnly);
  parties[0].content = bureau.readAll().toStdString();
  moteur.post_multipart("/api/captures/importer", parties);
}

void revueGalerieVide(Revue& revue, int port, const QString& theme) {
  Galerie g(port, GRANDE);
  revue.photographier(*g.navigateur, theme + QStringLiteral("-galerie-vide"));
}

void revueTheme(Revue& revue, int port, const QString& theme) {
  {
    Galerie g(port, GRANDE);
    revue.photographier(*g.navigateur, theme + QStringLiteral("-galerie"));
    ChampRecherche* champ = g.galerie->barreCapture()->champRecherche();
    champ->setText(QStringLiteral("facture"));
    emit champ->recherche(champ->text());
    g.attendreListages(g.listages + 1);
    revue.photographier(*g.navigateur, theme + QStringLiteral("-galerie-sans-resultat"));
  }
  {
    Galerie g(port, PETITE);
    revue.photographier(*g.navigateur, theme + QStringLiteral("-galerie-petite"));
    auto* reglages = new EcranReglages({g.api, g.backend, g.capture, g.fenetre});
    g.navigateur->empiler(reglages);
    QTest::qWait(800);
    revue.photographier(*g.navigateur, theme + QStringLiteral("-reglages-petit"));
  }
  {
    Galerie g(port, GRANDE);
    auto* reglages = new EcranReglages({g.api, g.backend, g.capture, g.fenetre});
    g.navigateur->empiler(reglages);
    QTest::qWait(800);
    revue.photographier(*g.navigateur, theme + QStringLiteral("-reglages"));
    auto* defilement = reglages->findChild<QScrollArea*>();
    defilement->verticalScrollBar()->setValue(defilement->verticalScrollBar()->maximum());
    revue.photographier(*g.navigateur, theme + QStringLiteral("-reglages-fin"));
  }
}

const std::pair<QString, Theme (*)()> THEMES[] = {{QStringLiteral("clair"), themeClair}, {QStringLiteral("sombre"), themeSombre}};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: revue-ecrans DOSSIER" << std::endl;
    return 2;
  }
  QApplication application(argc, argv);
  const QString dossier = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(dossier);
  Revue revue(dossier);
  // One engine: the client reads the token of the one data folder.
  test::MoteurAuthentifie moteur;
  if (!moteur.moteur().attendre_pret()) {
    std::cerr << "Le moteur ne répond pas." << std::endl;
    return 1;
  }
  const int port = moteur.moteur().port();
  for (const auto& [nom, theme] : THEMES) {
    appliquerTheme(theme());
    revueGalerieVide(revue, port, nom);
  }
  remplir(moteur);
  for (const auto& [nom, theme] : THEMES) {
    appliquerTheme(theme());
    revueTheme(revue, port, nom);
  }
  // Last: the engine goes, the gallery says so.
  ::kill(moteur.moteur().pid(), SIGKILL);
  (void)moteur.moteur().attendre_fin(std::chrono::seconds(5));
  for (const auto& [nom, theme] : THEMES) {
    appliquerTheme(theme());
    Galerie g(port, GRANDE);
    revue.photographier(*g.navigateur, nom + QStringLiteral("-galerie-erreur"));
  }
  return 0;
}
