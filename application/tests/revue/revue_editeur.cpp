// The editor over a desktop capture: one object of each kind, the number tool's options, a
// crop under way, the recognised text's sheet, the analysis dialog and the question asked when
// leaving with unsaved objects.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <functional>

#include "annotations/outil.hpp"
#include "ecrans/editeur/barre_options.hpp"
#include "ecrans/editeur/dialogue_analyse.hpp"
#include "ecrans/editeur/feuille_ocr.hpp"
#include "editeur/moteur_editeur.hpp"
#include "revue/revue.hpp"
#include "support/attente.hpp"
#include "support/serveur_test.hpp"

namespace quillax::revue {

namespace {

using annotations::Outil;

// Positions are in the picture's own coordinates, not the window's: x reaches 1800 while the
// largest window is 1200 wide. The same calls therefore serve every window size.
void dessiner(ModeleEditeur& modele) {
  // Replays a whole drag: press, twenty moves, release. The tool and colour are chosen before the
  // press.
  const auto glisser = [&](Outil outil, QPointF de, QPointF a, QRgb couleur) {
    modele.choisirOutil(outil);
    modele.choisirCouleur(couleur);
    modele.debutGlisser(de, 8);
    for (int i = 1; i <= 20; ++i) {
      // Step i lies i/20 of the way from `de` to `a`, so the last one lands on `a`. The pencil
      // adds a wave of up to 30 units in height: its stroke towards (520, 200) ends at i = 20 with
      // 30 * sin(10), about -16, hence near (520, 184).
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
  // The point is 5 units below the top edge of the rectangle drawn from (640, 120) to (980, 330),
  // so the tap aims at that object. The selection tool stays active for whatever the caller does
  // next.
  modele.toucher({800, 125}, 8);
}

// Drags out an area of 1200 by 700 and stops there. Nothing confirms the crop, so the picture
// shows it still pending.
void recadrer(ModeleEditeur& modele) {
  modele.choisirOutil(Outil::recadrage);
  modele.debutGlisser({300, 200}, 8);
  modele.majGlisser({1500, 900}, {});
  modele.finGlisser();
}

// The visible dialog of kind `D` over `editeur`, waited for.
template <class D>
D* dialogue(QWidget* editeur) {
  // Null when no such dialog came: each caller tests for it. The pause lets a dialog that did come
  // be painted.
  D* trouve = test::dialogueOuvert<D>(editeur);
  if (trouve) patienter(300);
  return trouve;
}

void objets(Revue& revue, const Capture& capture, ApiQuillax& api) {
  // One row per picture: the window's size, the suffix of the picture's name, and a last step run
  // after the objects are drawn. The tool chosen in that step is the one active in the picture.
  const struct {
    QSize taille;
    const char* etat;
    std::function<void(ModeleEditeur&)> finir;
  } vues[] = {
      {GRANDE, "", [](ModeleEditeur&) {}},
      {PETITE, "-petite", [](ModeleEditeur&) {}},
      {PETITE, "-numero-petite", [](ModeleEditeur& m) { m.choisirOutil(Outil::numero); }},
      {PETITE, "-flou-petite", [](ModeleEditeur& m) { m.choisirOutil(Outil::flou); }},
      {GRANDE, "-recadrage", recadrer},
      {PETITE, "-recadrage-petite", recadrer},
  };
  for (const auto& vue : vues) {
    // A new editor for each row, so that neither the objects nor the tool of one view carry over
    // to the next.
    test::EditeurOuvert ouvert(capture, api, vue.taille);
    dessiner(ouvert.editeur()->modele());
    vue.finir(ouvert.editeur()->modele());
    patienter(1500);
    revue.photographier(ouvert.navigateur(), QStringLiteral("editeur") + QString::fromUtf8(vue.etat));
  }
}

// Zoomed to 400 % on the drawn objects: the zoom control, the scroll bars, the pixels enlarged.
void zoom(Revue& revue, const Capture& capture, ApiQuillax& api) {
  for (const auto& [taille, suffixe] : TAILLES) {
    test::EditeurOuvert ouvert(capture, api, taille);
    dessiner(ouvert.editeur()->modele());
    CanvasEditeur* canvas = ouvert.editeur()->canvas();
    canvas->centPourCent();
    // Steps multiply the scale, so reaching 4 from 1 takes log(4) / log(step) of them: a step of 2
    // would need exactly 2. The count may be fractional, and it holds only from 100 %, which is
    // why the line above comes first.
    canvas->zoomerPas(std::log(4.0) / std::log(VueEditeur::PAS_ZOOM));
    // Between the pencil stroke, around y = 180, and the straight line at y = 300, so that both
    // are near the middle of the enlarged view.
    canvas->centrerSur(QPointF(300, 250));
    patienter(1500);
    revue.photographier(ouvert.navigateur(), QStringLiteral("editeur-zoom") + suffixe);
  }
}

void quitter(Revue& revue, const Capture& capture, ApiQuillax& api) {
  test::EditeurOuvert ouvert(capture, api, GRANDE);
  dessiner(ouvert.editeur()->modele());
  // Leaving waits for the answer to the question, so the task is kept while the dialog is
  // pictured. Rejecting the dialog then lets it end, and that end is awaited before the editor is
  // destroyed.
  Tache<void> sortie = ouvert.editeur()->_quitter();
  QDialog* question = dialogue<QDialog>(ouvert.editeur());
  if (!question) return revue.manquer(QStringLiteral("editeur-quitter"));
  // Taken from the X server: the dialog is a window of its own, which a grab of the editor's
  // window would leave out.
  revue.photographierEcran(ouvert.navigateur(), QStringLiteral("editeur-quitter"));
  question->reject();
  (void)test::attendreQue([&] { return sortie.terminee(); }, 5000);
}

void ocr(Revue& revue, const Capture& capture, ApiQuillax& api) {
  for (const auto& [taille, suffixe] : TAILLES) {
    test::EditeurOuvert ouvert(capture, api, taille);
    Tache<void> lecture = ouvert.editeur()->actions()._lancerOcr();
    // The sheet appears only once the recognition has produced it, hence the long limit. Its
    // arrival among the editor's children is the signal to take the picture.
    if (!test::attendreQue([&] { return ouvert.editeur()->findChild<FeuilleOcr*>() != nullptr; }, 60000))
      return revue.manquer(QStringLiteral("editeur-ocr") + suffixe);
    revue.photographier(ouvert.navigateur(), QStringLiteral("editeur-ocr") + suffixe);
  }
}

// Its result once the analysis has ended, as `nom`.
void photographierAnalyse(Revue& revue, test::EditeurOuvert& ouvert, _DialogueAnalyse& fenetre, const QString& nom) {
  // Runs the analysis in a dialog already open, so it can be called again on the same one. An
  // answer and a failure both end the wait; the picture shows whichever came.
  fenetre.champ()->setText(QStringLiteral("Que montre cette capture ?"));
  fenetre.boutonAnalyser()->click();
  if (!test::attendreQue([&] { return !fenetre.analyseEnCours(); }, 60000)) return revue.manquer(nom);
  revue.photographierEcran(ouvert.navigateur(), nom);
}

void analyse(Revue& revue, const Capture& capture, ApiQuillax& api) {
  // The settings as they were found. Each pass changes only the model server's address in a copy,
  // and the originals are written back after the last size.
  const Reglages avant = test::attendre(api.lireReglages());
  for (const auto& [taille, suffixe] : TAILLES) {
    // A stand-in model server with a few lines of answer, then none at all.
    test::ServeurTest ollama;
    // The reply is a JSON object whose `response` field holds the text to show.
    ollama.repondre("POST", "/api/generate", 200,
                    Json{{"response",
                          "Un bureau avec une fenêtre de navigateur ouverte sur une page de documentation, un "
                          "terminal à droite et une barre des tâches en bas. Le titre de la page est lisible."}}
                        .dump());
    Reglages reglages = avant;
    reglages[QStringLiteral("ollama_url")] = ollama.adresse();
    (void)test::attendre(api.ecrireReglages(reglages));
    test::EditeurOuvert ouvert(capture, api, taille);
    Tache<void> action = ouvert.editeur()->actions()._lancerAnalyse();
    auto* fenetre = dialogue<_DialogueAnalyse>(ouvert.editeur());
    if (!fenetre) return revue.manquer(QStringLiteral("editeur-analyse") + suffixe);
    revue.photographierEcran(ouvert.navigateur(), QStringLiteral("editeur-analyse") + suffixe);
    photographierAnalyse(revue, ouvert, *fenetre, QStringLiteral("editeur-analyse-reponse") + suffixe);
    // With the server stopped, the second analysis in the same dialog has nobody to answer it,
    // which gives the error picture.
    ollama.arreter();
    photographierAnalyse(revue, ouvert, *fenetre, QStringLiteral("editeur-analyse-erreur") + suffixe);
    fenetre->reject();
    (void)test::attendreQue([&] { return action.terminee(); }, 5000);
  }
  (void)test::attendre(api.ecrireReglages(avant));
}

}  // namespace

// A page four screens high, as a scrolling capture makes: at the view's width, from its top.
void pageHaute(Revue& revue, const Capture& capture, ApiQuillax& api) {
  for (const auto& [taille, suffixe] : TAILLES) {
    test::EditeurOuvert ouvert(capture, api, taille);
    patienter(300);
    revue.photographier(ouvert.navigateur(), QStringLiteral("editeur-page-haute") + suffixe);
  }
}

// A page too tall to keep its whole scaled copy, painted in bands: scrolled to its middle.
void pageTresHaute(Revue& revue, const Capture& capture, ApiQuillax& api) {
  for (const auto& [taille, suffixe] : TAILLES) {
    test::EditeurOuvert ouvert(capture, api, taille);
    auto* vue = ouvert.editeur()->findChild<QScrollArea*>();
    if (!vue) return revue.manquer(QStringLiteral("editeur-page-tres-haute") + suffixe);
    (void)test::attendreQue([&] { return vue->verticalScrollBar()->maximum() > 0; }, 5000);
    // The wait above matters here: until the page is laid out the maximum is 0, and half of it
    // would leave the view at the top. With a maximum of 9000 the view goes to 4500.
    vue->verticalScrollBar()->setValue(vue->verticalScrollBar()->maximum() / 2);
    patienter(300);
    revue.photographier(ouvert.navigateur(), QStringLiteral("editeur-page-tres-haute") + suffixe);
  }
}

// Stacks `ecrans` copies of the desktop picture into one page and imports it through a temporary
// file. From a picture 1080 pixels high, 4 copies make a page of 4320 and 24 copies one of 25920.
Capture importerPageHaute(ApiQuillax& api, int ecrans) {
  const QImage bureau(QStringLiteral(QUILLAX_FIXTURES "/desktop-1080p.png"));
  QImage page(bureau.width(), bureau.height() * ecrans, QImage::Format_RGB32);
  QPainter peintre(&page);
  for (int i = 0; i < ecrans; ++i) peintre.drawImage(0, i * bureau.height(), bureau);
  // Drawing must be over before the image is saved.
  peintre.end();
  const QString chemin = QDir::temp().filePath(QStringLiteral("quillax-revue-page-haute.png"));
  page.save(chemin);
  Capture capture = test::attendre(api.importerFichier(chemin));
  // The file goes only after the import has been waited for, since the import reads it.
  QFile::remove(chemin);
  // Shown as the scrolling capture it stands for: the editor's title follows the mode.
  capture.mode = QStringLiteral("defilement");
  // Only this local copy is relabelled; no request is sent, so the engine keeps its own record.
  capture.ecran = QStringLiteral("Défilement · Navigateur");
  return capture;
}

void revueEditeur(Revue& revue, int port) {
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(port));
  // The three captures are imported once, before the themes, and every editor below opens on one
  // of them.
  const Capture capture = test::attendre(api.importerFichier(QStringLiteral(QUILLAX_FIXTURES "/desktop-1080p.png")));
  const Capture haute = importerPageHaute(api, 4);
  const Capture tresHaute = importerPageHaute(api, 24);
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    objets(revue, capture, api);
    zoom(revue, capture, api);
    quitter(revue, capture, api);
    ocr(revue, capture, api);
    analyse(revue, capture, api);
    pageHaute(revue, haute, api);
    pageTresHaute(revue, tresHaute, api);
  }
}

}  // namespace quillax::revue
