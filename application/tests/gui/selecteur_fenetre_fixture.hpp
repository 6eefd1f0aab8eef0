/*
 * Serves the window picker's tests with an HTTP server run by the test itself, plus helpers to
 * open the dialog, wait for it and count what it asked for. A test registers answers with
 * `lister`, opens the dialog with `ouvrir`, then waits with `grilleMontree` and `apercusArrives`,
 * in that order. The waiting helpers run the event loop for up to ten seconds and return false on
 * timeout, so their result has to be asserted. `vanne_` lets a test hold an answer back; teardown
 * opens it before stopping the server.
 */
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>

#include "composants/bouton_icone.hpp"
#include "composants/grille_tuiles.hpp"
#include "composants/indicateur_progression.hpp"
#include "composants/texte_limite.hpp"
#include "ecrans/selecteur_fenetre/carte_fenetre.hpp"
#include "ecrans/selecteur_fenetre/dialogue_fenetres.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/serveur_test.hpp"
#include "support/vanne.hpp"
#include "support/widgets.hpp"

// The picker against a small engine of the test's own.
namespace quillax::test {

using Etat = CarteFenetre::EtatApercu;

// Both texts are compared with what the dialog shows, so they have to follow its wording to the
// letter.
inline const QString REGLAGES = QStringLiteral("Ouvrir les Réglages Système");
inline const QString AUCUNE = QStringLiteral("Aucune fenêtre visible détectée.");

inline std::string png(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(QColor(40, 120, 200));
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets.toStdString();
}

// `nombre` windows with ids 1 to `nombre`; the second one's title is its application's name.
inline std::string liste(int nombre) {
  std::string json = R"({"fenetres":[)";
  for (int id = 1; id <= nombre; ++id) {
    const std::string application = "Application " + std::to_string(id);
    const std::string titre = id == 2 ? application : "Document " + std::to_string(id) + ".txt";
    // The height differs per window (701, 702 and so on), so no two entries are alike. Nothing is
    // escaped: the titles built here hold no quote or backslash.
    json += (id > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"titre":")" + titre +
            R"(","application":")" + application + R"(","largeur":1280,"hauteur":)" + std::to_string(700 + id) + "}";
  }
  return json + "]}";
}

// The child of `racine` of a class that has no meta-object of its own.
template <class T>
T* enfant(const QWidget* racine) {
  // `findChildren<T*>` needs a meta-object, so all widgets are listed and tried with
  // `dynamic_cast`. The first match wins; null means there is none.
  for (QWidget* widget : racine->findChildren<QWidget*>())
    if (auto* trouve = dynamic_cast<T*>(widget)) return trouve;
  return nullptr;
}

// An engine answering the listing and the previews as each test says, with a stand-in for
// the system's opener of addresses.
class SelecteurFenetre : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(env_.donnees());
    const std::filesystem::path script = outils_.chemin() / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$*\" > \"" << (outils_.chemin() / "trace").string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    parent_.resize(940, 620);
    parent_.show();
  }
  void TearDown() override {
    // A request handler may still be waiting at the gate, for instance after a failed assertion;
    // it is let go before the server is asked to stop.
    vanne_.ouvrir();
    serveur_.arreter();
  }

  // Any preview status other than 200 is sent as JSON, so a test passing an error status also
  // passes a JSON body for it. With `nombre` 0 the listing is empty and no preview is registered.
  void lister(int nombre, int statutApercus = 200, const std::string& corpsApercus = png(600, 400)) {
    serveur_.repondre("GET", "/api/fenetres", 200, liste(nombre));
    const std::string type = statutApercus == 200 ? "image/png" : "application/json";
    for (int id = 1; id <= nombre; ++id)
      serveur_.repondre("GET", "/api/fenetres/" + std::to_string(id) + "/apercu", statutApercus, corpsApercus, type);
  }
  // How many times each window's preview was asked for.
  std::map<int, int> demandesApercu() const {
    std::map<int, int> demandes;
    // After the prefix is cut off, "7/apercu" remains, and `stoi` stops at the slash and gives 7.
    for (const auto& requete : serveur_.requetes())
      if (requete.chemin.ends_with("/apercu")) ++demandes[std::stoi(requete.chemin.substr(std::string("/api/fenetres/").size()))];
    return demandes;
  }
  int demandesListe() const {
    int n = 0;
    // Compared whole, so the preview paths, which begin the same way, are not counted.
    for (const auto& requete : serveur_.requetes()) n += requete.chemin == "/api/fenetres";
    return n;
  }
  std::unique_ptr<DialogueFenetres> ouvrir() {
    // The pointer owns the dialog although it has a parent. It is destroyed at the end of the test
    // body, before `parent_`, and Qt then takes it off its parent's list.
    auto dialogue = std::make_unique<DialogueFenetres>(api_, &parent_);
    dialogue->show();
    return dialogue;
  }
  static QWidget* progression(const QWidget* dialogue) { return enfant<IndicateurProgression>(dialogue); }
  static void actualiser(const DialogueFenetres& dialogue) {
    // The button is recognised by its tooltip alone; if that wording changes, nothing is clicked
    // and no error is raised here.
    for (BoutonIcone* bouton : dialogue.findChildren<BoutonIcone*>())
      if (bouton->toolTip() == QStringLiteral("Actualiser la liste")) QTest::mouseClick(bouton, Qt::LeftButton);
  }
  static QList<CarteFenetre*> cartes(const DialogueFenetres& dialogue) {
    QList<CarteFenetre*> resultat;
    // The cast is unchecked and relies on the grid holding nothing but window cards.
    for (QWidget* tuile : dialogue.grille()->tuiles()) resultat << static_cast<CarteFenetre*>(tuile);
    return resultat;
  }
  static bool grilleMontree(const DialogueFenetres& dialogue) {
    return QTest::qWaitFor([&] { return dialogue.grille()->isVisible(); }, 10000);
  }
  // Every card in view has its preview, or its failure.
  static bool apercusArrives(const DialogueFenetres& dialogue) {
    // Cards out of view are ignored, and a grid without cards passes at once, so the grid has to
    // be awaited first.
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

  EnvironnementIsole env_;
  DossierTemporaire outils_;
  // Member order counts: `chemin_` is built from `outils_`, and `api_` from the address of
  // `serveur_`. The temporary folder comes first in PATH, so its `xdg-open` is found before the
  // system's.
  VariableTemporaire chemin_{"PATH", outils_.chemin().string() + ":" + std::getenv("PATH")};
  ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  QWidget parent_;
  Vanne vanne_;
};

}  // namespace quillax::test
