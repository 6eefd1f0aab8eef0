/*
 * Builds a diagnostic report on a click, puts it on the clipboard and announces the result. While
 * the report is being built the button is disabled, so a second click cannot start another.
 * Success and failure take the same way out: a message is prepared, the button is restored and the
 * window's navigator shows it.
 */
#include "ecrans/commun/bouton_diagnostic.hpp"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

#include "composants/boutons.hpp"
#include "composants/icones.hpp"
#include "moteur/diagnostic.hpp"
#include "navigation/navigateur.hpp"

namespace quillax {

BoutonDiagnostic::BoutonDiagnostic(Contexte contexte, QWidget* parent) : QPushButton(parent), contexte_(contexte) {
  setCursor(Qt::PointingHandCursor);
  definirVariante(this, Variante::contour);
  connect(this, &QPushButton::clicked, this, [this] { _copier(); });
  redessiner();
}

void BoutonDiagnostic::redessiner() {
  setText(_copieEnCours ? QStringLiteral("Copie…") : QStringLiteral("Copier le diagnostic"));
  setEnabled(!_copieEnCours);
  setIcon(iconeCopier(palette().color(QPalette::ButtonText)));
}

void BoutonDiagnostic::changeEvent(QEvent* evenement) {
  QPushButton::changeEvent(evenement);
  // The icon is drawn in a colour taken from the palette, so it must be made again when the
  // palette changes.
  if (evenement->type() == QEvent::PaletteChange) setIcon(iconeCopier(palette().color(QPalette::ButtonText)));
}

Tache<void> BoutonDiagnostic::_copier() {
  QPointer<BoutonDiagnostic> garde(this);
  _copieEnCours = true;
  redessiner();
  QString message;
  try {
    const QString rapport = co_await construireDiagnostic(contexte_.api, contexte_.backend);
    QGuiApplication::clipboard()->setText(rapport);
    message = QStringLiteral("Diagnostic copié. Collez-le dans votre message d'aide.");
  } catch (...) {
    message = QStringLiteral("Diagnostic impossible à copier: ") + texteErreur(std::current_exception());
  }
  // The clipboard is already filled even if the button has gone; only the notification is lost.
  if (!garde) co_return;
  _copieEnCours = false;
  redessiner();
  if (Navigateur* navigateur = Navigateur::de(this)) {
    navigateur->informer(message);
  }
}

}  // namespace quillax
