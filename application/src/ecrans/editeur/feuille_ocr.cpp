/*
 * Shows the text read from a capture in a sheet at the bottom of its parent, over a dark veil that
 * covers the rest. The constructor fills the sheet, sizes the widget to the parent and shows it;
 * from then on the event filter follows the parent's resizes and the drags of the handle, both
 * ending in _placer(). Closing destroys the widget, whether it comes from copying, Escape or a
 * press on the veil.
 */
#include "ecrans/editeur/feuille_ocr.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "ecrans/editeur/dialogues_editeur.hpp"

namespace quillax {

namespace {

// The gap left beside and below the sheet, and kept free above it at full height.
constexpr int marge = 20;
// Starting share of the available height: a widget 820 pixels high gives (820 - 20) * 0.55 = 440.
constexpr double partDepart = 0.55;

}  // namespace

FeuilleOcr::FeuilleOcr(QWidget* parent, const ResultatOcr& resultat)
    : QWidget(parent), feuille_(new QWidget(this)), poignee_(new QWidget), contenu_(new QTextEdit) {
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  feuille_->setAutoFillBackground(true);

  poignee_->setFixedSize(40, 4);
  poignee_->setCursor(Qt::SizeVerCursor);
  poignee_->setAutoFillBackground(true);
  poignee_->setBackgroundRole(QPalette::Mid);
  poignee_->installEventFilter(this);

  const QString& texte = resultat.texte;
  auto* titre = new QLabel(QStringLiteral("Texte extrait (OCR)"));
  titre->setFont(policeTitre(18, QFont::DemiBold));
  auto* entete = new QHBoxLayout;
  entete->addWidget(titre, 1);
  if (!texte.isEmpty()) {
    copier_ = bouton(Variante::contour, QStringLiteral("Copier le texte"));
    entete->addWidget(copier_);
    // The text is captured by value, as `resultat` belongs to the caller and may be gone at the
    // click.
    connect(copier_, &QPushButton::clicked, this, [this, texte] {
      QGuiApplication::clipboard()->setText(texte);
      emit texteCopie();
      close();
    });
  }

  // The extracted text comes first, then the engine's own message, then a default sentence, so the
  // sheet is never blank.
  const QString montre = !texte.isEmpty()            ? texte
                         : !resultat.message.isEmpty() ? resultat.message
                                                       : QStringLiteral("Aucun texte détecté dans cette capture.");
  contenu_->setFont(texte.isEmpty() ? policeInterface(13) : policeMono(13));
  contenu_->setReadOnly(true);
  contenu_->setFrameShape(QFrame::NoFrame);
  contenu_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  contenu_->setPlainText(montre);
  definirInterligne(contenu_, 150);

  auto* pile = new QVBoxLayout(feuille_);
  pile->setContentsMargins(20, 8, 20, 20);
  pile->setSpacing(0);
  pile->addWidget(poignee_, 0, Qt::AlignHCenter);
  pile->addSpacing(12);
  pile->addLayout(entete);
  pile->addSpacing(12);
  pile->addWidget(contenu_, 1);
  if (resultat.avertissement) {
    avertissement_ = new QLabel(*resultat.avertissement);
    avertissement_->setWordWrap(true);
    avertissement_->setFont(policeInterface(12));
    avertissement_->setForegroundRole(QPalette::PlaceholderText);
    avertissement_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pile->addSpacing(8);
    pile->addWidget(avertissement_);
  }

  if (parent) {
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  // Computed after setGeometry(), since it depends on the height just taken from the parent.
  hauteur_ = int((height() - marge) * partDepart);
  _placer();
  // A child added to a visible parent stays hidden until shown. Raising puts it above its
  // siblings, and the focus lets Escape reach keyPressEvent().
  show();
  raise();
  setFocus();
}

void FeuilleOcr::_placer() {
  const int disponible = std::max(0, height() - marge);
  // The lower bound is reduced too, because std::clamp needs it not to exceed the upper one: a
  // height of 100 leaves 80, so the range is 80 to 80 instead of 120 to 80.
  hauteur_ = std::clamp(hauteur_, std::min(120, disponible), disponible);
  feuille_->setGeometry(marge, height() - marge - hauteur_, std::max(0, width() - 2 * marge), hauteur_);
}

bool FeuilleOcr::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == parent() && evenement->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    _placer();
  } else if (objet == poignee_) {
    auto* souris = static_cast<QMouseEvent*>(evenement);
    switch (evenement->type()) {
      case QEvent::MouseButtonPress:
        // Pointer position plus height stays constant during a drag. A press at 500 with a height
        // of 440 stores 940; moving up to 450 then gives 490.
        departGlisse_ = int(souris->globalPosition().y()) + hauteur_;
        return true;
      case QEvent::MouseMove:
        // A negative value means that no drag is under way.
        if (departGlisse_ < 0) break;
        hauteur_ = departGlisse_ - int(souris->globalPosition().y());
        _placer();
        return true;
      case QEvent::MouseButtonRelease:
        departGlisse_ = -1;
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(objet, evenement);
}

void FeuilleOcr::mousePressEvent(QMouseEvent* evenement) {
  // Presses that the sheet's children leave unhandled arrive here as well, hence the test on its
  // geometry.
  if (!feuille_->geometry().contains(evenement->position().toPoint())) close();
}

void FeuilleOcr::keyPressEvent(QKeyEvent* evenement) {
  if (evenement->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(evenement);
}

void FeuilleOcr::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.fillRect(rect(), QColor(0, 0, 0, 90));
}

}  // namespace quillax
