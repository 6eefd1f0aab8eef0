// One session of the real executable and engine driven only through the X server, as a
// user would: an area capture by the global shortcut over a known word, an arrow and a blur
// drawn in the editor, saved, its text recognised, the card found again by a search and
// exported, then quit from the tray. Places come from window geometry, the layout and what
// the screen shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDirIterator>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>
#include <algorithm>

#include "capture/bureau_x11.hpp"
#include "moteur/api.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/ecran_x11.hpp"
#include "support/quillax_reel.hpp"
#include "support/trayer.hpp"
#include "support/xvfb.hpp"

namespace quillax {
namespace {

using test::outil;
using test::QuillaxReel;

constexpr int LIMITE_MS = 30000;
const QString MOT = QStringLiteral("QUILLAX");

// Where things stand in the main window, from its top left corner (its content, without
// the window manager's frame).
constexpr int OUTILS_X = 23;           // the tool bar's column, 46 wide
constexpr int PREMIER_OUTIL_Y = 125;   // under the title and options bars
constexpr int PAS_OUTIL = 38;          // a 34 box and 2 above and below
constexpr int SEPARATEUR_OUTILS = 13;  // before the masks
constexpr int OUTIL_FLECHE = 3;
constexpr int OUTIL_FLOU = 9;
const QPoint RETOUR_EDITEUR(23, 27);  // the title bar's back button
constexpr int AUTRES_ACTIONS_DEPUIS_DROITE = 24;
const QPoint CHAMP_RECHERCHE(1000, 82);  // in the gallery's capture bar

// The frame's green, also where a thumbnail blends it (the palette's green disc is darker).
bool vert(QColor c) { return c.green() > 150 && c.green() - std::max(c.red(), c.blue()) > 100; }

// The known word, big and black on white, inside a green frame that tells where the
// captured picture lies once it is shown again.
struct FenetreMot {
  static constexpr int LARGEUR = 800;
  static constexpr int HAUTEUR = 420;

  explicit FenetreMot(const QString& dossier) : chemin(dossier + QStringLiteral("/mot.png")) {
    QImage image(LARGEUR, HAUTEUR, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter peintre(&image);
    peintre.setPen(QPen(QColor(0, 200, 0), 8));
    peintre.drawRect(20, 20, LARGEUR - 40, HAUTEUR - 40);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setBold(true);
    police.setPixelSize(130);
    peintre.setFont(police);
    peintre.setPen(Qt::black);
    peintre.drawText(QRect(20, 30, LARGEUR - 40, 180), Qt::AlignCenter, MOT);
    // Something for the blur to blur, in the lower right quarter.
    for (int x = 440; x < 760; x += 12) peintre.fillRect(x, 250, 5, 130, QColor(90, 90, 90));
    peintre.end();
    image.save(chemin);
    pid = test::xvfbCourant().lancer({"display", "-geometry", "+200+150", chemin.toStdString()});
  }
  ~FenetreMot() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  FenetreMot(const FenetreMot&) = delete;
  FenetreMot& operator=(const FenetreMot&) = delete;

  // Its content on the screen, once shown.
  std::optional<QRect> place() const {
    const std::string id =
        outil({"bash", "-c", "xdotool search --onlyvisible --name '^ImageMagick: mot.png$' || true"});
    if (id.empty()) return std::nullopt;
    const test::PlaceFenetre ou = test::place_xwininfo(std::stoll(id));
    return QRect(ou.gauche, ou.haut, LARGEUR, HAUTEUR);
  }

  QString chemin;
  pid_t pid = -1;
};

// The main window's content on the screen (the tray icon bears its name too, outside the
// window manager's care).
QRect fenetrePrincipale() {
  for (const QString& id : test::fenetresQuillax())
    if (!test::horsGestionnaireX11(id)) return test::placeX11(id);
  return {};
}

bool pleinEcran() {
  return outil({"bash", "-c", "xprop -name Quillax _NET_WM_STATE 2>/dev/null || true"})
             .find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

// Pressed, moved in steps, released: a drag as a hand makes it.
void glisser(QPoint de, QPoint a) {
  std::vector<std::string> commande{"xdotool",   "mousemove", std::to_string(de.x()), std::to_string(de.y()),
                                    "mousedown", "1"};
  for (int pas = 1; pas <= 8; ++pas) {
    const QPoint p = de + (a - de) * pas / 8;
    for (const std::string& mot : {std::string("sleep"), std::string("0.04"), std::string("mousemove"),
                                   std::to_string(p.x()), std::to_string(p.y())})
      commande.push_back(mot);
  }
  for (const char* mot : {"sleep", "0.1", "mouseup", "1"}) commande.emplace_back(mot);
  outil(commande);
}

// A point at these fractions of a rectangle.
QPoint dans(const QRect& cadre, double fx, double fy) {
  return cadre.topLeft() + QPoint(int(cadre.width() * fx), int(cadre.height() * fy));
}

// The text Tesseract reads in this part of the screen, enlarged first: interface text is small.
QString texteLu(const QImage& ecran, const QRect& zone, const QString& dossier) {
  const QString chemin = dossier + QStringLiteral("/zone.png");
  ecran.copy(zone).scaled(zone.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(chemin);
  return QString::fromStdString(outil({"tesseract", chemin.toStdString(), "-", "-l", "fra"}));
}

std::optional<QString> fichierExporte(const QString& maison) {
  QDirIterator fichiers(maison, {QStringLiteral("quillax_*.png")}, QDir::Files, QDirIterator::Subdirectories);
  if (!fichiers.hasNext()) return std::nullopt;
  return fichiers.next();
}

class Session : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(test::attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre";
    trayer_ = test::lancerTrayer();
  }
  void TearDown() override {
    kill(trayer_, SIGKILL);
    waitpid(trayer_, nullptr, 0);
  }

  // The green frame of the captured picture wherever a screen shows it (a thumbnail crops
  // it to its top and bottom lines).
  std::optional<QRect> cadreVert() {
    const QImage ecran = test::ecranX11(quillax_.maison());
    QRect cadre;
    qsizetype pixels = 0;
    for (int y = 0; y < ecran.height(); ++y)
      for (int x = 0; x < ecran.width(); ++x)
        if (vert(ecran.pixelColor(x, y))) {
          cadre |= QRect(x, y, 1, 1);
          ++pixels;
        }
    if (pixels < 200) return std::nullopt;
    return cadre;
  }
  // Presses the tool bar's button and waits until it shows as the current tool.
  void choisirOutil(int rang) {
    const QRect fenetre = fenetrePrincipale();
    const QPoint bouton = fenetre.topLeft() + QPoint(OUTILS_X, PREMIER_OUTIL_Y + rang * PAS_OUTIL +
                                                                   (rang >= OUTIL_FLOU ? SEPARATEUR_OUTILS : 0));
    test::cliquerX11(bouton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const QImage ecran = test::ecranX11(quillax_.maison());
          // Inside its box but beside its icon, against the bar's own colour.
          return ecran.pixelColor(bouton - QPoint(14, 0)) != ecran.pixelColor(fenetre.left() + 3, bouton.y());
        },
        LIMITE_MS))
        << "outil " << rang;
  }
  std::vector<Capture> captures() { return test::attendre(api_.lister()); }

  ApiQuillax api_;
  pid_t trayer_ = -1;
  QuillaxReel quillax_;
};

TEST_F(Session, CaptureAnnoteeReconnueRetrouveeExporteePuisQuitter) {
  FenetreMot mot(quillax_.maison());
  std::optional<QRect> place;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (place = mot.place()).has_value(); }, LIMITE_MS));
  ASSERT_TRUE(quillax_.demarrer()) << quillax_.journal().toStdString();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return quillax_.journal().contains(QStringLiteral("\"GET /api/captures")); }, LIMITE_MS))
      << "la galerie a listé la bibliothèque";

  // Alt+Super+2, then a drag over the word inside the area selector.
  outil({"xdotool", "key", "super+alt+2"});
  const QPoint surLeCadre = place->topLeft() + QPoint(21, 100);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return pleinEcran() && test::ecranX11(quillax_.maison()).pixelColor(surLeCadre).green() > 60; }, LIMITE_MS))
      << "le sélecteur montre l'écran\n"
      << quillax_.journal().toStdString();
  glisser(place->topLeft() + QPoint(10, 10),
          place->topLeft() + QPoint(FenetreMot::LARGEUR - 10, FenetreMot::HAUTEUR - 10));

  // The editor shows the picture: an arrow and a blur in its lower half, away from the word.
  std::optional<QRect> image;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !pleinEcran() && (image = cadreVert()) && image->width() > 500; }, LIMITE_MS))
      << "l'éditeur s'ouvre\n"
      << quillax_.journal().toStdString();
  ASSERT_NO_FATAL_FAILURE(choisirOutil(OUTIL_FLECHE));
  glisser(dans(*image, 0.1, 0.9), dans(*image, 0.4, 0.7));
  ASSERT_NO_FATAL_FAILURE(choisirOutil(OUTIL_FLOU));
  glisser(dans(*image, 0.55, 0.6), dans(*image, 0.92, 0.92));
  outil({"xdotool", "key", "ctrl+s"});
  std::optional<Capture> capture;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<Capture> liste = captures();
        if (liste.size() == 1 && liste.front().annote) capture = liste.front();
        return capture.has_value();
      },
      LIMITE_MS))
      << "Ctrl+S enregistre";
  QStringList genres;
  for (const QJsonValue objet : QJsonDocument::fromJson(capture->annotations.value_or("").toUtf8()).array())
    genres << objet.toObject().value(QStringLiteral("type")).toString();
  EXPECT_EQ(genres.join(' ').toStdString(), "fleche flou");

  // "Extraire le texte (OCR)", the first item of the actions menu; its sheet comes over the
  // picture and dims it, then Escape sends it away.
  const QRect fenetre = fenetrePrincipale();
  const QStringList fenetres = test::fenetresQuillax();
  test::cliquerX11(fenetre.topLeft() + QPoint(fenetre.width() - AUTRES_ACTIONS_DEPUIS_DROITE, RETOUR_EDITEUR.y()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::menuApparu(fenetres).has_value(); }, LIMITE_MS)) << "le menu s'ouvre";
  outil({"xdotool", "key", "Down", "Return"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::attendre(api_.lister(200, MOT)).size() == 1; }, LIMITE_MS))
      << "le texte reconnu rend la capture trouvable";
  ASSERT_TRUE(QTest::qWaitFor([&] { return cadreVert() != image; }, LIMITE_MS)) << "la feuille du texte reconnu paraît";
  outil({"xdotool", "key", "Escape"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cadreVert() == image; }, LIMITE_MS)) << "la feuille part";
  test::cliquerX11(fenetre.topLeft() + RETOUR_EDITEUR);

  // Back in the gallery: the card's thumbnail, and "annotée" in its footer.
  std::optional<QRect> vignette;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (vignette = cadreVert()) && vignette->width() < 400; }, LIMITE_MS))
      << "la galerie montre la carte";
  const QRect pied(vignette->left(), vignette->bottom() + 2, vignette->width(), 50);
  QString lu;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return (lu = texteLu(test::ecranX11(quillax_.maison()), pied, quillax_.maison())).contains("annotée"); },
      LIMITE_MS))
      << lu.toStdString();

  // A search for another word leaves nothing; a search for the word brings the card back.
  test::cliquerX11(fenetre.topLeft() + CHAMP_RECHERCHE);
  outil({"xdotool", "type", "--delay", "30", "ZYXWV"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cadreVert(); }, LIMITE_MS)) << "aucune carte ne répond";
  outil({"xdotool", "key", "ctrl+a"});
  outil({"xdotool", "type", "--delay", "30", MOT.toStdString()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return cadreVert() == vignette; }, LIMITE_MS)) << "la recherche la trouve";

  // Over the card its actions stand in a strip at the top right, 6 pixels in; the second is
  // "Exporter". The card's border changes too: the search stays inside it.
  const QRect bandeau = QRect(vignette->left(), vignette->top(), vignette->width(), 45).adjusted(4, 4, -4, 0);
  const QImage avant = test::ecranX11(quillax_.maison());
  outil({"xdotool", "mousemove", std::to_string(vignette->center().x()), std::to_string(vignette->center().y())});
  QRect actions;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QImage apres = test::ecranX11(quillax_.maison());
        actions = QRect();
        for (int y = bandeau.top(); y <= bandeau.bottom(); ++y)
          for (int x = bandeau.left(); x <= bandeau.right(); ++x)
            if (apres.pixelColor(x, y) != avant.pixelColor(x, y)) actions |= QRect(x, y, 1, 1);
        return actions.width() > 60;
      },
      LIMITE_MS))
      << "les actions de la carte paraissent au survol";
  test::cliquerX11(QPoint(actions.left() + actions.width() * 3 / 8, actions.center().y()));
  std::optional<QString> exporte;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (exporte = fichierExporte(quillax_.maison())).has_value(); }, LIMITE_MS))
      << "un fichier exporté";
  // The engine's flattened picture, read before the engine goes; the arrow and the blur are in it.
  const QImage aplatie = QImage::fromData(test::attendre(api_.imageBytes(capture->id)), "PNG");
  const QImage brute = QImage::fromData(test::attendre(api_.imageBytes(capture->id, true)), "PNG");
  EXPECT_NE(aplatie.convertToFormat(QImage::Format_RGB32), brute.convertToFormat(QImage::Format_RGB32));

  EXPECT_TRUE(quillax_.quitterParLeTray()) << quillax_.journal().toStdString();
  EXPECT_TRUE(quillax_.moteursPartis()) << "aucun moteur ne reste";

  // The export re-encodes: the pixels must be the same all the same.
  QImage fichier;
  ASSERT_TRUE(QTest::qWaitFor([&] { return fichier.load(*exporte, "PNG"); }, LIMITE_MS)) << exporte->toStdString();
  ASSERT_FALSE(aplatie.isNull());
  EXPECT_EQ(fichier.size(), aplatie.size());
  EXPECT_TRUE(fichier.convertToFormat(QImage::Format_ARGB32) == aplatie.convertToFormat(QImage::Format_ARGB32))
      << "l'export montre l'image aplatie";
}

}  // namespace
}  // namespace quillax
