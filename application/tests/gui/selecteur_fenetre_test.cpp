#include <gtest/gtest.h>

#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "composants/bouton_icone.hpp"
#include "composants/grille_tuiles.hpp"
#include "composants/indicateur_progression.hpp"
#include "composants/texte_limite.hpp"
#include "ecrans/carte_fenetre.hpp"
#include "ecrans/dialogue_fenetres.hpp"
#include "ecrans/selecteur_fenetre.hpp"
#include "plateforme/reglages_systeme.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/serveur_test.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using Etat = CarteFenetre::EtatApercu;

const QString REGLAGES = QStringLiteral("Ouvrir les Réglages Système");
const QString AUCUNE = QStringLiteral("Aucune fenêtre visible détectée.");

std::string png(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets.toStdString();
}

// `nombre` windows with ids 1 to `nombre`; the second one's title is its application's name.
std::string liste(int nombre) {
  std::string json = R"({"fenetres":[)";
  for (int id = 1; id <= nombre; ++id) {
    const std::string application = "Application " + std::to_string(id);
    const std::string titre = id == 2 ? application : "Document " + std::to_string(id) + ".txt";
    json += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"titre":")" + titre +
            R"(","application":")" + application + R"(","largeur":1280,"hauteur":)" + std::to_string(700 + id) + "}";
  }
  return json + "]}";
}

// The child of `racine` of a class that has no meta-object of its own.
template <class T>
T* enfant(const QWidget* racine) {
  for (QWidget* widget : racine->findChildren<QWidget*>())
    if (auto* trouve = dynamic_cast<T*>(widget)) return trouve;
  return nullptr;
}

// An engine answering the listing and the previews as each test says, with a stand-in for
// the system's opener of addresses.
class SelecteurFenetre : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(env_.donnees());
    const fs::path script = outils_.chemin() / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$*\" > \"" << (outils_.chemin() / "trace").string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    parent_.resize(940, 620);
    parent_.show();
  }
  void TearDown() override { serveur_.arreter(); }

  void lister(int nombre, int statutApercus = 200, const std::string& corpsApercus = png(600, 400)) {
    serveur_.repondre("GET", "/api/fenetres", 200, liste(nombre));
    const std::string type = statutApercus == 200 ? "image/png" : "application/json";
    for (int id = 1; id <= nombre; ++id)
      serveur_.repondre("GET", "/api/fenetres/" + std::to_string(id) + "/apercu", statutApercus, corpsApercus, type);
  }
  // How many times each window's preview was asked for.
  std::map<int, int> demandesApercu() const {
    std::map<int, int> demandes;
    for (const auto& requete : serveur_.requetes())
      if (requete.chemin.ends_with("/apercu")) ++demandes[std::stoi(requete.chemin.substr(std::string("/api/fenetres/").size()))];
    return demandes;
  }
  int demandesListe() const {
    int n = 0;
    for (const auto& requete : serveur_.requetes()) n += requete.chemin == "/api/fenetres";
    return n;
  }
  std::unique_ptr<DialogueFenetres> ouvrir() {
    auto dialogue = std::make_unique<DialogueFenetres>(api_, &parent_);
    dialogue->show();
    return dialogue;
  }
  static QWidget* progression(const QWidget* dialogue) { return enfant<IndicateurProgression>(dialogue); }
  static void actualiser(const DialogueFenetres& dialogue) {
    for (BoutonIcone* bouton : dialogue.findChildren<BoutonIcone*>())
      if (bouton->toolTip() == QStringLiteral("Actualiser la liste")) QTest::mouseClick(bouton, Qt::LeftButton);
  }
  static QList<CarteFenetre*> cartes(const DialogueFenetres& dialogue) {
    QList<CarteFenetre*> resultat;
    for (QWidget* tuile : dialogue.grille()->tuiles()) resultat << static_cast<CarteFenetre*>(tuile);
    return resultat;
  }
  static bool grilleMontree(const DialogueFenetres& dialogue) {
    return QTest::qWaitFor([&] { return dialogue.grille()->isVisible(); }, 10000);
  }
  // Every card in view has its preview, or its failure.
  static bool apercusArrives(const DialogueFenetres& dialogue) {
    return QTest::qWaitFor(
        [&] {
          for (CarteFenetre* carte : cartes(dialogue))
            if (dialogue.grille()->enVue(carte) && (carte->etatApercu() == Etat::absent || carte->etatApercu() == Etat::attente))
              return false;
          return true;
        },
        10000);
  }
  static int enVue(const DialogueFenetres& dialogue) {
    int n = 0;
    for (CarteFenetre* carte : cartes(dialogue)) n += dialogue.grille()->enVue(carte);
    return n;
  }

  test::EnvironnementIsole env_;
  test::DossierTemporaire outils_;
  test::VariableTemporaire chemin_{"PATH", outils_.chemin().string() + ":" + std::getenv("PATH")};
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  QWidget parent_;
};

TEST_F(SelecteurFenetre, UneCarteParFenetreDansLOrdre) {
  lister(3);
  auto dialogue = ouvrir();
  EXPECT_TRUE(progression(dialogue.get())->isVisible()) << "chargement";
  ASSERT_TRUE(grilleMontree(*dialogue));
  ASSERT_TRUE(apercusArrives(*dialogue));
  const QList<CarteFenetre*> liste = cartes(*dialogue);
  ASSERT_EQ(liste.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(liste[i]->fenetre().id, i + 1);
    EXPECT_EQ(liste[i]->etatApercu(), Etat::image);
    EXPECT_EQ(liste[i]->height(), 204);
    EXPECT_LE(liste[i]->width(), 250);
    QStringList lignes;
    for (const QWidget* widget : liste[i]->findChildren<QWidget*>())
      if (auto* texte = dynamic_cast<const TexteLimite*>(widget); texte && texte->isVisibleTo(liste[i]))
        lignes << texte->texte();
    const QString application = QStringLiteral("Application %1").arg(i + 1);
    // The second window's title is its application: one line only.
    const QStringList attendues =
        i == 1 ? QStringList{application} : QStringList{application, QStringLiteral("Document %1.txt").arg(i + 1)};
    EXPECT_EQ(lignes, attendues);
  }
  EXPECT_EQ(liste[0]->y(), liste[1]->y()) << "côte à côte";
  EXPECT_EQ(liste[1]->x() - liste[0]->geometry().right() - 1, 10) << "10 d'écart";
  EXPECT_TRUE(test::textesVisibles(dialogue.get()).contains(QStringLiteral("Capturer une fenêtre")));
  EXPECT_FALSE(dialogue->texteRefus());
}

TEST_F(SelecteurFenetre, ListeVide) {
  lister(0);
  auto dialogue = ouvrir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::textesVisibles(dialogue.get()).contains(AUCUNE); }, 10000));
  EXPECT_FALSE(dialogue->grille()->isVisible());
  EXPECT_FALSE(progression(dialogue.get())->isVisible());
}

// Only a refusal for lack of permission brings the banner, once whatever the number of
// refused previews; any failed preview leaves the dim icon on its card.
TEST_F(SelecteurFenetre, BandeauDeRefusUneFois) {
  const struct {
    int statut;
    bool bandeau;
  } cas[] = {{403, true}, {404, false}, {500, false}};
  const QString refus = QStringLiteral("Quillax n'a pas l'autorisation d'enregistrer l'écran.");
  for (const auto& c : cas) {
    SCOPED_TRACE(c.statut);
    lister(6, c.statut, R"({"erreur":")" + refus.toStdString() + R"(","autorisation":false})");
    auto dialogue = ouvrir();
    ASSERT_TRUE(grilleMontree(*dialogue));
    ASSERT_TRUE(apercusArrives(*dialogue));
    ASSERT_GE(enVue(*dialogue), 2);
    for (CarteFenetre* carte : cartes(*dialogue))
      if (dialogue->grille()->enVue(carte)) {
        EXPECT_EQ(carte->etatApercu(), Etat::echec);
      }
    const QStringList textes = test::textesVisibles(dialogue.get());
    EXPECT_EQ(textes.count(refus), c.bandeau ? 1 : 0);
    EXPECT_EQ(textes.count(REGLAGES), c.bandeau ? 1 : 0);
    EXPECT_EQ(dialogue->texteRefus().has_value(), c.bandeau);
  }
}

TEST_F(SelecteurFenetre, BandeauOuvreLesReglagesEtPartALActualisation) {
  lister(2, 403, R"({"erreur":"Autorisation refusée."})");
  auto dialogue = ouvrir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::bouton(dialogue.get(), REGLAGES) != nullptr; }, 10000));
  dialogue->resize(560, 420);
  QCoreApplication::processEvents();
  EXPECT_EQ(test::textesRognes(dialogue.get()), "");
  QTest::mouseClick(test::bouton(dialogue.get(), REGLAGES), Qt::LeftButton);
  const fs::path trace = outils_.chemin() / "trace";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(trace) && fs::file_size(trace) > 0; }, 10000));
  std::ifstream flux(trace);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(flux), {}), ADRESSE_REGLAGES_ECRAN.toStdString());

  lister(2);
  actualiser(*dialogue);
  EXPECT_FALSE(dialogue->texteRefus());
  EXPECT_EQ(test::bouton(dialogue.get(), REGLAGES), nullptr);
  ASSERT_TRUE(grilleMontree(*dialogue));
  ASSERT_TRUE(apercusArrives(*dialogue));
  EXPECT_EQ(test::bouton(dialogue.get(), REGLAGES), nullptr);
}

TEST_F(SelecteurFenetre, EchecDeListePuisActualisation) {
  const struct {
    const char* nom;
    int statut;
    std::string corps;
    QString texte;
  } cas[] = {{"erreur du moteur", 500, R"({"erreur":"wmctrl introuvable."})", QStringLiteral("wmctrl introuvable.")},
             {"réponse illisible", 200, R"({"autre":[]})", QString()}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    serveur_.repondre("GET", "/api/fenetres", c.statut, c.corps);
    auto dialogue = ouvrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogue->erreurChargement().has_value(); }, 10000));
    if (!c.texte.isEmpty()) {
      EXPECT_EQ(*dialogue->erreurChargement(), c.texte);
    }
    EXPECT_FALSE(dialogue->erreurChargement()->isEmpty());
    EXPECT_TRUE(test::textesVisibles(dialogue.get()).contains(*dialogue->erreurChargement()));
    EXPECT_FALSE(dialogue->grille()->isVisible());

    const QString erreur = *dialogue->erreurChargement();
    for (int id = 1; id <= 2; ++id)
      serveur_.repondre("GET", "/api/fenetres/" + std::to_string(id) + "/apercu", 200, png(300, 200), "image/png");
    // The next listing waits until the test lets it go, so that the progress shows.
    std::mutex verrou;
    std::condition_variable signal;
    bool libre = false;
    serveur_.definir("GET", "/api/fenetres", [&](const httplib::Request&, httplib::Response& reponse) {
      std::unique_lock garde(verrou);
      signal.wait(garde, [&] { return libre; });
      reponse.set_content(liste(2), "application/json");
    });
    actualiser(*dialogue);
    EXPECT_TRUE(progression(dialogue.get())->isVisible());
    EXPECT_FALSE(dialogue->erreurChargement());
    EXPECT_FALSE(test::textesVisibles(dialogue.get()).contains(erreur));
    {
      std::lock_guard garde(verrou);
      libre = true;
    }
    signal.notify_all();
    ASSERT_TRUE(grilleMontree(*dialogue));
    EXPECT_EQ(cartes(*dialogue).size(), 2);
    EXPECT_FALSE(progression(dialogue.get())->isVisible());
  }
}

// A listing that a refresh has replaced is dropped when it answers at last.
TEST_F(SelecteurFenetre, ListeRemplaceeIgnoree) {
  lister(2);
  std::mutex verrou;
  std::condition_variable signal;
  bool libre = false;
  int reponses = 0;
  serveur_.definir("GET", "/api/fenetres", [&](const httplib::Request&, httplib::Response& reponse) {
    std::unique_lock garde(verrou);
    // The first listing waits for the test; the second answers at once.
    if (reponses++ == 0) {
      signal.wait(garde, [&] { return libre; });
      reponse.set_content(liste(5), "application/json");
    } else {
      reponse.set_content(liste(2), "application/json");
    }
  });
  auto dialogue = ouvrir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesListe() == 1; }, 10000));
  actualiser(*dialogue);
  ASSERT_TRUE(grilleMontree(*dialogue));
  EXPECT_EQ(cartes(*dialogue).size(), 2);
  {
    std::lock_guard garde(verrou);
    libre = true;
  }
  signal.notify_all();
  // A listing sent after the held one has been answered comes back after it.
  EXPECT_EQ(test::attendre(api_.fenetres()).size(), 2u);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogue->fenetres()->size(), 2u);
  EXPECT_EQ(cartes(*dialogue).size(), 2);
}

TEST_F(SelecteurFenetre, BordureAuSurvol) {
  lister(1);
  auto dialogue = ouvrir();
  ASSERT_TRUE(grilleMontree(*dialogue));
  CarteFenetre* carte = cartes(*dialogue).first();
  EXPECT_EQ(carte->cursor().shape(), Qt::PointingHandCursor);
  const QColor repos = carte->couleurBordure();
  EXPECT_NEAR(repos.alphaF(), 0.12, 0.01);
  QEnterEvent entree(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(carte, &entree);
  EXPECT_TRUE(carte->survolee());
  EXPECT_EQ(carte->couleurBordure(), carte->palette().color(QPalette::Highlight));
  const QImage survolee = carte->grab().toImage();
  EXPECT_EQ(survolee.pixelColor(carte->width() / 2, 1).rgb(), carte->palette().color(QPalette::Highlight).rgb())
      << "2 pixels d'accent";
  QEvent sortie(QEvent::Leave);
  QCoreApplication::sendEvent(carte, &sortie);
  EXPECT_FALSE(carte->survolee());
  EXPECT_EQ(carte->couleurBordure(), repos);
}

// Previews are asked for as their cards come into view, once per listing: scrolling back
// asks nothing again, a refresh asks again.
TEST_F(SelecteurFenetre, ApercusUneFoisParListe) {
  lister(30);
  auto dialogue = ouvrir();
  ASSERT_TRUE(grilleMontree(*dialogue));
  ASSERT_TRUE(apercusArrives(*dialogue));
  const int premiers = enVue(*dialogue);
  ASSERT_GT(premiers, 0);
  ASSERT_LT(premiers, 30);
  auto demandes = demandesApercu();
  EXPECT_EQ(static_cast<int>(demandes.size()), premiers);
  for (const auto& [id, nombre] : demandes) EXPECT_EQ(nombre, 1) << id;

  QScrollBar* defilement = dialogue->grille()->verticalScrollBar();
  defilement->setValue(defilement->maximum());
  ASSERT_TRUE(apercusArrives(*dialogue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesApercu().count(30) == 1; }, 10000));
  defilement->setValue(0);
  ASSERT_TRUE(apercusArrives(*dialogue));
  const int apresDefilement = static_cast<int>(demandesApercu().size());
  EXPECT_GT(apresDefilement, premiers);

  actualiser(*dialogue);
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesListe() == 2 && !cartes(*dialogue).isEmpty(); }, 10000));
  ASSERT_TRUE(apercusArrives(*dialogue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesApercu()[1] >= 2; }, 10000));
  demandes = demandesApercu();
  EXPECT_EQ(static_cast<int>(demandes.size()), apresDefilement);
  for (const auto& [id, nombre] : demandes) {
    // Seen at the top in both listings, or only after scrolling in the first.
    EXPECT_EQ(nombre, id <= premiers ? 2 : 1) << id;
  }
}

TEST_F(SelecteurFenetre, ReponseDuChoix) {
  enum class Geste { carte, annuler, echap, parentSupprime };
  const struct {
    const char* nom;
    Geste geste;
    std::optional<std::int64_t> choix;
  } cas[] = {{"carte", Geste::carte, 2}, {"Annuler", Geste::annuler, std::nullopt},
             {"Échap", Geste::echap, std::nullopt}, {"parent supprimé", Geste::parentSupprime, std::nullopt}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    lister(3);
    auto parent = std::make_unique<QWidget>();
    parent->show();
    Tache<std::optional<Fenetre>> tache = choisirFenetre(api_, parent.get());
    DialogueFenetres* dialogue = parent->findChild<DialogueFenetres*>();
    ASSERT_NE(dialogue, nullptr);
    ASSERT_TRUE(grilleMontree(*dialogue));
    switch (c.geste) {
      case Geste::carte: QTest::mouseClick(cartes(*dialogue)[1], Qt::LeftButton); break;
      case Geste::annuler: QTest::mouseClick(test::bouton(dialogue, QStringLiteral("Annuler")), Qt::LeftButton); break;
      case Geste::echap: QTest::keyClick(dialogue, Qt::Key_Escape); break;
      case Geste::parentSupprime: parent.reset(); break;
    }
    const std::optional<Fenetre> choix = test::attendre(tache);
    EXPECT_EQ(choix.has_value(), c.choix.has_value());
    if (choix && c.choix) {
      EXPECT_EQ(choix->id, *c.choix);
      EXPECT_EQ(choix->application, "Application 2");
    }
    if (parent) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return parent->findChild<DialogueFenetres*>() == nullptr; }, 10000));
    }
  }
}

}  // namespace
}  // namespace quillax
