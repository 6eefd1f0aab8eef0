#include "ecrans/galerie/carte_capture.hpp"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "apparence/theme.hpp"
#include "apparence/theme_qt.hpp"
#include "composants/chip_technique.hpp"
#include "composants/icones.hpp"
#include "ecrans/galerie/actions_survol.hpp"
#include "ecrans/galerie/date_lisible.hpp"
#include "moteur/api.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

namespace {

constexpr int RAYON = 10;
constexpr int RETRAIT = 6;
constexpr int COTE_BADGE = 22;
constexpr int COTE_ICONE_CASSEE = 40;
constexpr int MARGE_COTES = 10;
constexpr int MARGE_PIED = 8;
constexpr int ECART_PIED = 5;
constexpr int ECART_PUCES = 4;
const QString LIBELLE_ANNOTEE = QStringLiteral("annotée");

}  // namespace

QString libelleMode(const QString& mode) {
  if (mode == QLatin1String("plein")) return QStringLiteral("Plein écran");
  if (mode == QLatin1String("zone")) return QStringLiteral("Zone");
  if (mode == QLatin1String("fenetre")) return QStringLiteral("Fenêtre");
  if (mode == QLatin1String("defilement")) return QStringLiteral("Défilement");
  if (mode == QLatin1String("import")) return QStringLiteral("Import");
  return mode;
}

CarteCapture::CarteCapture(Capture capture, ApiQuillax& api, ActionsCarte actions, QWidget* parent)
    : QWidget(parent), capture_(std::move(capture)), api_(api), actionsCarte_(std::move(actions)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
}

QStringList CarteCapture::puces() const {
  QStringList textes{libelleMode(capture_.mode), QStringLiteral("%1x%2").arg(capture_.largeur).arg(capture_.hauteur)};
  // A narrow card drops the size first, then from the end (pucesVisibles).
  if (capture_.annote) textes << LIBELLE_ANNOTEE;
  if (capture_.texteReconnu()) textes << QStringLiteral("texte");
  return textes;
}

QStringList CarteCapture::pucesVisibles() const {
  const int place = width() - 2 * MARGE_COTES;
  const auto largeur = [](const QStringList& textes) {
    int total = -ECART_PUCES;
    for (const QString& puce : textes) total += ChipTechnique::taille(puce).width() + ECART_PUCES;
    return total;
  };
  QStringList textes = puces();
  if (textes.size() > 2 && largeur(textes) > place) textes.removeAt(1);
  while (!textes.isEmpty() && largeur(textes) > place) textes.removeLast();
  return textes;
}

QString CarteCapture::texteDate() const {
  // Made on the first paint or tooltip only: local time conversions are slow, and most cards
  // of a long list are never seen.
  if (!texteDate_) {
    texteDate_ = dateLisible(capture_.creeLe);
    if (!capture_.ecran.isEmpty()) *texteDate_ += QStringLiteral(" · ") + capture_.ecran;
  }
  return *texteDate_;
}

bool CarteCapture::event(QEvent* evenement) {
  if (evenement->type() == QEvent::ToolTip) setToolTip(texteDate());
  return QWidget::event(evenement);
}

void CarteCapture::definirCapture(const Capture& capture) {
  if (capture == capture_) return;
  const bool imageChangee = capture.largeur != capture_.largeur || capture.hauteur != capture_.hauteur ||
                            capture.annote != capture_.annote || capture.annotations != capture_.annotations;
  capture_ = capture;
  texteDate_.reset();
  if (actions_) actions_->definirCapture(capture_);
  if (imageChangee) oublierVignette();
  update();
}

void CarteCapture::oublierVignette() { perimee_ = true; }

CarteCapture::EtatVignette CarteCapture::etatVignette() const { return etat_; }

void CarteCapture::chargerVignette() {
  if (enCours_) return;
  if (etat_ != EtatVignette::absente && !perimee_) return;
  perimee_ = false;
  enCours_ = true;
  // The picture shown stays until the new one has come.
  if (etat_ == EtatVignette::absente) etat_ = EtatVignette::attente;
  _chargerVignette();
}

Tache<void> CarteCapture::_chargerVignette() {
  QPointer<CarteCapture> garde(this);
  QImage image;
  try {
    image = co_await api_.vignette(capture_.id);
  } catch (...) {
    // The broken-picture icon says it; the card still works.
  }
  if (!garde) co_return;
  // Scaled on a worker: a grid filling from the cache would otherwise scale every picture in
  // view within one turn of the event loop.
  const QSize taille = zoneVignette().size() * devicePixelRatioF();
  QImage mise;
  if (!image.isNull() && !taille.isEmpty()) {
    const Tache<QImage> reduction = enArrierePlan([image, taille] {
      return image.scaled(taille, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    });
    mise = co_await reduction;
    if (!garde) co_return;
  }
  enCours_ = false;
  montrer(!image.isNull(), mise);
  // Forgotten while on its way: what came may be the picture as it was.
  if (perimee_) chargerVignette();
}

QColor CarteCapture::couleurBordure() const {
  return survolee_ ? palette().color(QPalette::Highlight) : attenuee(palette().color(QPalette::WindowText), 0.12);
}

void CarteCapture::montrer(bool recue, const QImage& mise) {
  etat_ = recue ? EtatVignette::image : EtatVignette::echec;
  mise_ = mise.isNull() ? QPixmap() : QPixmap::fromImage(mise);
  mise_.setDevicePixelRatio(devicePixelRatioF());
  update();
}

QRect CarteCapture::zoneVignette() const {
  const int pied = MARGE_PIED * 2 + ChipTechnique::taille(QStringLiteral("0")).height() + ECART_PIED +
                   QFontMetrics(policeInterface(11)).height();
  return QRect(0, 0, width(), std::max(0, height() - pied));
}

void CarteCapture::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  const QColor texte = palette().color(QPalette::WindowText);
  // The border is the outer shape filled under the inset face: filling is several times
  // cheaper than stroking a rounded path, and a grid paints a score of cards at once.
  const qreal bord = survolee_ ? 1.5 : 1;
  QPainterPath exterieur;
  exterieur.addRoundedRect(QRectF(rect()), RAYON, RAYON);
  QPainterPath face;
  face.addRoundedRect(QRectF(rect()).adjusted(bord, bord, -bord, -bord), RAYON - bord, RAYON - bord);
  peintre.fillPath(exterieur, couleurBordure());
  peintre.fillPath(face, palette().color(QPalette::Window));
  peintre.save();
  peintre.setClipPath(face);
  peindreVignette(peintre, texte);
  peintre.restore();
  peindrePied(peintre, texte);
}

void CarteCapture::peindreVignette(QPainter& peintre, const QColor& texte) {
  const QRect zone = zoneVignette();
  peintre.fillRect(zone, attenuee(texte, 0.05));
  if (etat_ == EtatVignette::image && !mise_.isNull()) {
    // The picture fills the area and is cut at its edges, as photo galleries do; after a
    // resize, the kept copy is stretched until it is fetched again at the new size.
    const QSizeF logique = QSizeF(mise_.size()) / mise_.devicePixelRatio();
    const QSizeF cible = logique.scaled(QSizeF(zone.size()), Qt::KeepAspectRatioByExpanding);
    QRectF ou(QPointF(0, 0), cible);
    ou.moveCenter(QRectF(zone).center());
    peintre.setRenderHint(QPainter::SmoothPixmapTransform);
    peintre.save();
    peintre.setClipRect(zone, Qt::IntersectClip);
    peintre.drawPixmap(ou, mise_, QRectF(mise_.rect()));
    peintre.restore();
  } else if (etat_ == EtatVignette::echec) {
    QRect cible(0, 0, COTE_ICONE_CASSEE, COTE_ICONE_CASSEE);
    cible.moveCenter(zone.center());
    iconeImageCassee(attenuee(texte, 0.35)).paint(&peintre, cible);
  }
  if (capture_.epingle) {
    const QRectF badge(RETRAIT, RETRAIT, COTE_BADGE, COTE_BADGE);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(palette().color(QPalette::Highlight));
    peintre.drawRoundedRect(badge, 5, 5);
    iconeEpinglePleine(Qt::white).paint(&peintre, badge.adjusted(4, 4, -4, -4).toRect());
  }
}

void CarteCapture::peindrePied(QPainter& peintre, const QColor& texte) {
  const QRect zone = zoneVignette();
  int x = MARGE_COTES;
  const int y = zone.bottom() + 1 + MARGE_PIED;
  const QColor fondPuce = attenuee(texte, 0.07);
  const QColor fondAnnotee = attenuee(palette().color(QPalette::Highlight), 0.18);
  const QStringList textes = pucesVisibles();
  int hauteurPuces = 0;
  for (const QString& puce : textes) {
    const QSize taille = ChipTechnique::taille(puce);
    ChipTechnique::peindre(peintre, QRect(QPoint(x, y), taille), puce,
                           puce == LIBELLE_ANNOTEE && capture_.annote ? fondAnnotee : fondPuce, attenuee(texte, 0.75));
    x += taille.width() + ECART_PUCES;
    hauteurPuces = taille.height();
  }
  const QFont police = policeInterface(11);
  const QFontMetrics mesure(police);
  const QRect ligne(MARGE_COTES, y + hauteurPuces + ECART_PIED, width() - 2 * MARGE_COTES, mesure.height());
  peintre.setFont(police);
  peintre.setPen(palette().color(QPalette::PlaceholderText));
  peintre.drawText(ligne, Qt::AlignLeft | Qt::AlignVCenter, mesure.elidedText(texteDate(), Qt::ElideRight, ligne.width()));
}

void CarteCapture::survoler(bool survolee) {
  survolee_ = survolee;
  if (survolee && !actions_) {
    actions_ = new ActionsSurvol(api_, actionsCarte_, this);
    actions_->definirCapture(capture_);
    placerActions();
    actions_->show();
  } else if (!survolee && actions_) {
    // Made again at the next hover: kept on every card once seen, the strips and their styled
    // buttons grew the application by megabytes over a long session.
    actions_->deleteLater();
    actions_ = nullptr;
  }
  if (survolee) {
    auto* ombre = new QGraphicsDropShadowEffect;
    ombre->setBlurRadius(18);
    ombre->setOffset(0, 3);
    ombre->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(ombre);
  } else {
    setGraphicsEffect(nullptr);
  }
  update();
}

void CarteCapture::placerActions() {
  if (!actions_) return;
  actions_->adjustSize();
  actions_->move(width() - RETRAIT - actions_->width(), RETRAIT);
  actions_->raise();
}

void CarteCapture::enterEvent(QEnterEvent* evenement) {
  QWidget::enterEvent(evenement);
  survoler(true);
}

void CarteCapture::leaveEvent(QEvent* evenement) {
  QWidget::leaveEvent(evenement);
  survoler(false);
}

void CarteCapture::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  placerActions();
  // A size far from the kept copy's: the thumbnail is made again from the source, which the
  // client's cache most often still holds.
  const bool loin = mise_.isNull() || std::abs(mise_.width() / mise_.devicePixelRatio() - zoneVignette().width()) > 24;
  if (etat_ == EtatVignette::image && loin && !zoneVignette().isEmpty()) {
    oublierVignette();
    chargerVignette();
  }
}

void CarteCapture::mouseReleaseEvent(QMouseEvent* evenement) {
  if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()))
    actionsCarte_.ouvrir(capture_);
}

}  // namespace quillax
