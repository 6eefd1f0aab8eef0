/*
 * Builds the scrolling capture's control bar and works out where it stands. montrer settles the
 * mode, freezes the size, then computes the place from that size and shows the window. avancer
 * refreshes the height and the preview as the page grows. No signal tells of the user's decision:
 * buttons, keys and closing all end in choix_, for the owner to read through choix().
 */
#include "ecrans/defilement/barre_defilement.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "apparence/theme_qt.hpp"
#include "composants/boutons.hpp"
#include "plateforme/placement_sway.hpp"

namespace quillax {

namespace {

constexpr int MARGE = 12;
constexpr int ECART = 8;
constexpr QSize TAILLE_APERCU{120, 150};

}  // namespace

// Takes the first side with room for the bar and its gap: right, left, below, above.
// QRect::right() and bottom() are the last pixel inside, hence each + 1. On a screen 1920 wide
// from x 0 with a bar 144 wide, an area at 100 and 800 wide needs 900 + 8 + 144 = 1052, so x is
// 908; one at 1000 and 900 wide would need 2052, so the bar goes left, at 848.
QPoint placeBarre(const QRect& zone, QSize barre, const QRect& ecran) {
  // Along the other axis the bar lines up with the area's edge, held inside the screen; std::clamp
  // needs a bar no larger than the screen.
  const int haut = std::clamp(zone.top(), ecran.top(), ecran.bottom() + 1 - barre.height());
  const int gauche = std::clamp(zone.left(), ecran.left(), ecran.right() + 1 - barre.width());
  if (zone.right() + 1 + ECART + barre.width() <= ecran.right() + 1) return {zone.right() + 1 + ECART, haut};
  if (zone.left() - ECART - barre.width() >= ecran.left()) return {zone.left() - ECART - barre.width(), haut};
  if (zone.bottom() + 1 + ECART + barre.height() <= ecran.bottom() + 1) return {gauche, zone.bottom() + 1 + ECART};
  if (zone.top() - ECART - barre.height() >= ecran.top()) return {gauche, zone.top() - ECART - barre.height()};
  return ecran.topLeft();
}

FenetreDefilement::FenetreDefilement()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      hauteur_(new QLabel),
      apercu_(new QLabel),
      manuel_(new QCheckBox(QStringLiteral("Je fais défiler"))) {
  // Closing only hides the window, so choix() can still be read afterwards.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("Quillax · Défilement"));
  const Theme& theme = themeCourant();
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, theme.surfaceConteneur);
  setPalette(palette);

  auto* titre = new QLabel(QStringLiteral("Défilement"));
  titre->setFont(policeTitre(15));
  hauteur_->setFont(policeMono(12));
  hauteur_->setText(QStringLiteral("0 px"));
  apercu_->setFixedSize(TAILLE_APERCU);
  apercu_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  apercu_->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2;")
                             .arg(theme.surface.name(), theme.contourVariante.name()));
  QPushButton* terminer = bouton(Variante::plein, QStringLiteral("Terminer"));
  QPushButton* annuler = bouton(Variante::texte, QStringLiteral("Annuler"));
  terminer->setToolTip(QStringLiteral("Entrée"));
  annuler->setToolTip(QStringLiteral("Échap"));
  manuel_->setToolTip(QStringLiteral("Faites défiler la page vous-même: Quillax la capture à mesure"));
  // Enter and Escape stay the bar's: the box never keeps the focus.
  manuel_->setFocusPolicy(Qt::NoFocus);
  connect(terminer, &QPushButton::clicked, this, [this] { _choisir(Choix::terminer); });
  connect(annuler, &QPushButton::clicked, this, [this] { _choisir(Choix::annuler); });

  auto* boutons = new QHBoxLayout;
  boutons->setSpacing(ECART);
  boutons->addWidget(annuler);
  boutons->addWidget(terminer);
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(MARGE, MARGE, MARGE, MARGE);
  disposition->setSpacing(ECART);
  disposition->addWidget(titre);
  disposition->addWidget(hauteur_);
  disposition->addWidget(apercu_, 0, Qt::AlignHCenter);
  disposition->addWidget(manuel_);
  disposition->addLayout(boutons);
}

void FenetreDefilement::montrer(const QRect& zone, bool automatique) {
  if (!automatique) {
    // A disabled box keeps its check, so manuel() stays true for as long as the bar lives.
    manuel_->setChecked(true);
    manuel_->setEnabled(false);
    manuel_->setToolTip(QStringLiteral("Sur ce bureau Quillax ne peut pas faire défiler la page: faites-la défiler "
                                       "vous-même, il la capture à mesure"));
  }
  adjustSize();
  // Of a fixed size: a tiling compositor floats it rather than laying the user's windows out
  // again around it, the page's among them.
  setFixedSize(size());
  // screenAt gives null when the area's centre lies on no screen.
  QScreen* ecran = QGuiApplication::screenAt(zone.center());
  if (!ecran) ecran = QGuiApplication::primaryScreen();
  const QPoint place = placeBarre(zone, size(), ecran ? ecran->geometry() : zone);
  // A Wayland client cannot position its own top-level window, so move() would have no effect
  // there.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    placerParSway(windowTitle(), place);
  else
    move(place);
  show();
  raise();
  activateWindow();
}

void FenetreDefilement::avancer(int hauteur, const QImage& apercu) {
  hauteur_->setText(QLocale(QLocale::French).toString(hauteur) + QStringLiteral(" px"));
  if (apercu.isNull()) return;
  // The bottom of the page: where it grows.
  const QImage reduite = apercu.scaledToWidth(TAILLE_APERCU.width(), Qt::SmoothTransformation);
  // Keeps the last 150 rows at most: a 1200 x 6000 page shrinks to 120 x 600 and is cut from row
  // 450, while one shrunk to 100 rows gives 0 and is shown whole.
  const int haut = std::max(0, reduite.height() - TAILLE_APERCU.height());
  apercu_->setPixmap(QPixmap::fromImage(reduite.copy(0, haut, reduite.width(), reduite.height() - haut)));
}

bool FenetreDefilement::manuel() const { return manuel_->isChecked(); }

void FenetreDefilement::keyPressEvent(QKeyEvent* evenement) {
  if (evenement->key() == Qt::Key_Escape) return _choisir(Choix::annuler);
  if (evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter) return _choisir(Choix::terminer);
  QWidget::keyPressEvent(evenement);
}

void FenetreDefilement::closeEvent(QCloseEvent* evenement) {
  // Closed by the window system: the user wants out.
  if (choix_ == Choix::aucun) choix_ = Choix::annuler;
  QWidget::closeEvent(evenement);
}

// The first choice stands: a second click or key changes neither choix_ nor the text, and nothing
// sets it back to aucun, so one window serves one capture.
void FenetreDefilement::_choisir(Choix choix) {
  if (choix_ != Choix::aucun) return;
  choix_ = choix;
  hauteur_->setText(choix == Choix::terminer ? QStringLiteral("Assemblage…") : QStringLiteral("Annulation…"));
}

}  // namespace quillax
