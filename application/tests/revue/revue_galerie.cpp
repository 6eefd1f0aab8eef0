// The gallery (empty, a dozen captures, a search finding nothing, the engine gone or
// restarting) and the settings, over the real engine.
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "bureau/icone_tray.hpp"
#include "ecrans/galerie/barre_capture.hpp"
#include "ecrans/galerie/bandeau_moteur.hpp"
#include "ecrans/galerie/champ_recherche.hpp"
#include "ecrans/reglages/reglages.hpp"
#include "revue/galerie_ouverte.hpp"
#include "revue/revue.hpp"
#include "support/attente.hpp"
#include "support/bibliotheque.hpp"

namespace quillax::revue {

namespace {

// The flattened picture of a capture of `taille` with one red frame drawn over it.
QByteArray annotee(QSize taille) {
  // For a capture of 800 by 500, the frame is inset by 120 at the sides and 90 above and below,
  // which leaves 560 by 320.
  QImage image(taille, QImage::Format_RGB32);
  image.fill(QColor(0x3A, 0x6E, 0x8F));
  QPainter peintre(&image);
  peintre.setPen(QPen(QColor(0xD4, 0x3A, 0x2F), 12));
  peintre.drawRect(QRect(QPoint(0, 0), taille).adjusted(120, 90, -120, -90));
  peintre.end();
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

// A dozen captures of different kinds, sizes and states: one pinned, one annotated.
void remplir(test::MoteurAuthentifie& moteur) {
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.moteur().port()));
  for (int i = 0; i < 11; ++i) {
    // The unsigned product wraps at 32 bits, then its low byte is replaced by FF: i = 0 gives
    // 000000FF and i = 1 gives 9E3779FF. The tints are thus spread out yet the same on every run.
    const auto teinte = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF00u) | 0xFFu;
    // The two remainders vary the shape: 1280x720 for i = 0, 800x500 for 1, 800x720 for 2,
    // 1280x500 for 3.
    const QSize taille(i % 3 == 0 ? 1280 : 800, i % 2 ? 500 : 720);
    const Json fiche = moteur.importer(test::unie(taille.width(), taille.height(), teinte));
    if (i == 4) moteur.post(test::chemin(fiche, "/epingler"), Json::object());
    // The annotation goes through the application's own client and is waited for, with a flattened
    // picture of the same size as the capture and an empty list of objects.
    if (i == 7) (void)test::attendre(api.annoter(fiche["id"].get<std::int64_t>(), annotee(taille), Json::array()));
  }
  // The twelfth capture. Its content is filled in below once the file is open; if it cannot be
  // opened, the library stays at eleven.
  httplib::MultipartFormDataItems parties{{"fichier", "", "bureau.png", "image/png"}};
  QFile bureau(QStringLiteral(QUILLAX_FIXTURES "/desktop-1080p.png"));
  if (bureau.open(QIODevice::ReadOnly)) {
    parties[0].content = bureau.readAll().toStdString();
    const auto reponse = moteur.post_multipart("/api/captures/importer", parties);
    // Its text, recognised by the engine by itself, gives its card the chip "texte".
    if (reponse && reponse->status == 201) {
      const std::string route = test::chemin(Json::parse(reponse->body));
      (void)QTest::qWaitFor([&] { return !test::json(moteur.get(route))["ocr_texte"].is_null(); }, 60000);
    }
  }
}

// The settings scrolled to their text recognition section.
void montrerSectionTexte(EcranReglages& reglages) {
  // The section is found by the exact wording of its label, so a change of that text must be made
  // here too. Without a match the page stays where it was.
  auto* defilement = reglages.findChild<QScrollArea*>();
  for (QLabel* libelle : reglages.findChildren<QLabel*>())
    if (libelle->text() == QStringLiteral("Reconnaître le texte de chaque capture"))
      defilement->ensureWidgetVisible(libelle, 0, 120);
}

// The tray's menu as it opens, with the engine's displays.
void photographierMenuTray(Revue& revue, int port) {
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(port));
  IconeTray tray(api);
  (void)test::attendre(tray.rafraichirMenu());
  QMenu* menu = tray.menu();
  if (!menu) return revue.manquer(QStringLiteral("menu-tray"));
  // The menu is never popped up here, so it has to be given its natural size before it is grabbed.
  menu->adjustSize();
  revue.photographier(*menu, QStringLiteral("menu-tray"));
}

void galerieEtReglages(Revue& revue, int port) {
  for (const auto& [taille, suffixe] : TAILLES) {
    // One gallery serves the whole series, so the order counts: the full listing first, then the
    // search that replaces it, then the settings stacked on top.
    Galerie g(port, taille);
    revue.photographier(*g.navigateur, QStringLiteral("galerie") + suffixe);
    ChampRecherche* champ = g.galerie->barreCapture()->champRecherche();
    champ->setText(QStringLiteral("facture"));
    // Emitting the signal directly starts the search without a key press.
    emit champ->recherche(champ->text());
    // The count is read before the event loop runs again, so the search's reply is still to come:
    // from 1 listing, this waits for the second.
    g.attendreListages(g.listages + 1);
    revue.photographier(*g.navigateur, QStringLiteral("galerie-sans-resultat") + suffixe);
    EcranReglages* reglages = g.ouvrirReglages();
    revue.photographier(*g.navigateur, QStringLiteral("reglages") + suffixe);
    montrerSectionTexte(*reglages);
    revue.photographier(*g.navigateur, QStringLiteral("reglages-texte") + suffixe);
    auto* defilement = reglages->findChild<QScrollArea*>();
    // The end of the page, whatever its height at this window size.
    defilement->verticalScrollBar()->setValue(defilement->verticalScrollBar()->maximum());
    revue.photographier(*g.navigateur, QStringLiteral("reglages-fin") + suffixe);
  }
}

}  // namespace

// The themes are gone through twice because the empty gallery must be pictured in both before
// `remplir`; nothing here removes captures afterwards.
void revueGalerie(Revue& revue, test::MoteurAuthentifie& moteur) {
  const int port = moteur.moteur().port();
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    for (const auto& [taille, suffixe] : TAILLES) {
      Galerie g(port, taille);
      revue.photographier(*g.navigateur, QStringLiteral("galerie-vide") + suffixe);
    }
  }
  remplir(moteur);
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    galerieEtReglages(revue, port);
    photographierMenuTray(revue, port);
  }
}

// Expects the engine on `port` to have ended already. The restart state is handed to the banner
// directly, as nothing here asks the gallery's `Backend` to start an engine.
void revueGalerieErreur(Revue& revue, int port) {
  for (const auto& [nom, theme] : THEMES) {
    revue.choisirTheme(nom, theme());
    for (const auto& [taille, suffixe] : TAILLES) {
      Galerie g(port, taille);
      revue.photographier(*g.navigateur, QStringLiteral("galerie-erreur") + suffixe);
      // The engine killed, its restart a second away.
      g.galerie->bandeauMoteur()->suivre(EtatRelance::enCours, Backend::texteRelance(-9, 1, 1));
      revue.photographier(*g.navigateur, QStringLiteral("galerie-relance") + suffixe);
    }
  }
}

}  // namespace quillax::revue
