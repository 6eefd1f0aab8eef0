// Writes pictures of the editor, one object of each kind drawn over a desktop capture, in
// the light and the dark theme: apercus-editeur DOSSIER (default: apercus/ here).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <functional>

#include "annotations/crayon.hpp"
#include "annotations/outil.hpp"
#include "ecrans/editeur/barre_options.hpp"
#include "ecrans/editeur/dialogue_analyse.hpp"
#include "ecrans/editeur/feuille_ocr.hpp"
#include "moteur_editeur.hpp"
#include "theme_qt.hpp"

using namespace quillax;
using annotations::Outil;

namespace {

// Waits by running the event loop instead of sleeping, so timers, posted events and repaints go
// on. A call to processEvents comes back as soon as nothing is pending, so it is the clock that
// ends the wait.
void patienter(int ms) {
  QElapsedTimer minuteur;
  minuteur.start();
  while (minuteur.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Feeds the model directly, without mouse events, in image coordinates that reach x = 1800 and y =
// 780. The picture must be larger than that for the objects to show whole.
void dessiner(ModeleEditeur& modele) {
  const auto glisser = [&](Outil outil, QPointF de, QPointF a, QRgb couleur) {
    modele.choisirOutil(outil);
    modele.choisirCouleur(couleur);
    modele.debutGlisser(de, 8);
    // Starts at 1 because the press has already given the point at 0. With i = 20 a straight drag
    // lands on its end point.
    for (int i = 1; i <= 20; ++i) {
      // The pen gets a sine wave 30 high added to its straight path, so its stroke looks drawn by
      // hand. It ends about 16 above the given end point, since 30 * sin(10) is about -16.
      const QPointF p = de + (a - de) * (i / 20.0) + (outil == Outil::crayon ? QPointF(0, 30 * std::sin(i / 2.0)) : QPointF());
      modele.majGlisser(p, {});
    }
    modele.finGlisser();
  };
  glisser(Outil::crayon, {120, 160}, {520, 200}, paletteEditeur[0]);
  glisser(Outil::ligne, {120, 300}, {520, 300}, paletteEditeur[1]);
  glisser(Outil::fleche, {120, 520}, {480, 380}, paletteEditeur[0]);
  glisser(Outil::rectangle, {640, 120}, {980, 330}, paletteEditeur[1]);
  glisser(Outil::ellipse, {640, 400}, {980, 600}, paletteEditeur[3]);
  glisser(Outil::surligneur, {1100, 140}, {1700, 200}, paletteEditeur[2]);
  glisser(Outil::flou, {1100, 300}, {1450, 560}, paletteEditeur[0]);
  glisser(Outil::pixel, {1500, 300}, {1800, 560}, paletteEditeur[0]);
  modele.choisirCouleur(paletteEditeur[0]);
  modele.ajouterTexte({150, 700}, QStringLiteral("Texte d'annotation"));
  modele.choisirOutil(Outil::numero);
  modele.toucher({900, 780}, 8);
  modele.toucher({1000, 780}, 8);
  modele.choisirOutil(Outil::selection);
  // Selects the rectangle: the point lies 5 below its top edge at y = 120, within the 8 passed
  // along.
  modele.toucher({800, 125}, 8);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QDir dossier(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("apercus"));
  QDir().mkpath(dossier.path());
  // Declared before the engine, so it is set up first and torn down last.
  test::EnvironnementIsole isolement;
  test::MoteurEditeur moteur;
  const QImage fond(QStringLiteral(QUILLAX_FIXTURE_1080P));
  // A picture that cannot be read gives a null QImage. The generated one then takes its place, at
  // a size that still holds the coordinates used by dessiner.
  const Capture capture = moteur.importer(fond.isNull() ? test::imageEssai(1920, 1080) : fond);
  for (const auto& [nom, theme] : {std::pair{"clair", themeClair()}, std::pair{"sombre", themeSombre()}}) {
    appliquerTheme(theme);
    // The selection's controls, then at the smallest window the size slider and the crop's.
    const struct {
      QSize taille;
      const char* etat;
      std::function<void(ModeleEditeur&)> finir;
    } vues[] = {
        {{1200, 780}, "selection", [](ModeleEditeur&) {}},
        {{940, 620}, "selection", [](ModeleEditeur&) {}},
        {{940, 620}, "numero", [](ModeleEditeur& m) { m.choisirOutil(Outil::numero); }},
        {{940, 620}, "recadrage", [](ModeleEditeur& m) {
           // Choosing the crop tool drops the selection left by dessiner, and the drag leaves a
           // 1200 by 700 crop pending.
           m.choisirOutil(Outil::recadrage);
           m.debutGlisser({300, 200}, 8);
           m.majGlisser({1500, 900}, {});
           m.finGlisser();
         }},
    };
    for (const auto& vue : vues) {
      test::EditeurOuvert ouvert(capture, moteur.api(), vue.taille);
      dessiner(ouvert.editeur()->modele());
      vue.finir(ouvert.editeur()->modele());
      // The exact blur is made on a worker thread and reaches the canvas through the event loop,
      // so the grab has to come after a long wait.
      patienter(2500);
      // Theme, window size and state are all in the name, as in editeur-clair-940x620-numero.png,
      // so no view overwrites another.
      const QString fichier = dossier.filePath(QStringLiteral("editeur-%1-%2x%3-%4.png")
                                                   .arg(nom)
                                                   .arg(vue.taille.width())
                                                   .arg(vue.taille.height())
                                                   .arg(vue.etat));
      ouvert.navigateur().grab().save(fichier);
      qInfo("%s", qPrintable(fichier));
    }
    // The text recognition sheet and the analysis dialog.
    test::EditeurOuvert ouvert(capture, moteur.api(), {940, 620});
    new FeuilleOcr(ouvert.editeur(), QStringLiteral("Activities  Files  Terminal\nuser@host:~/src/capture$ ls -l\ntotal 260"),
                   {});
    patienter(300);
    const QString feuille = dossier.filePath(QStringLiteral("editeur-%1-ocr.png").arg(nom));
    ouvert.navigateur().grab().save(feuille);
    qInfo("%s", qPrintable(feuille));
    // Declared after the editor it is given, so it is destroyed first. It is shown without exec(),
    // which would block here, and grabbed by itself.
    _DialogueAnalyse analyse(capture.id, moteur.api(), ouvert.editeur());
    analyse.show();
    patienter(300);
    const QString dialogue = dossier.filePath(QStringLiteral("editeur-%1-analyse.png").arg(nom));
    analyse.grab().save(dialogue);
    qInfo("%s", qPrintable(dialogue));
  }
  return 0;
}
