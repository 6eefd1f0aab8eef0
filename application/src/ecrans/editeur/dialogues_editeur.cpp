/*
 * Asks the editor's questions in dialogs and hands the answers back through coroutines. A question
 * builds its widgets, has _dialogue lay them out (the export one uses a QFileDialog instead),
 * suspends on attendreDialogue, then turns the exit code into its own answer type. The parent can
 * be destroyed during that wait and take the dialog with it, so dialogs are held in a QPointer and
 * tested before they are touched again. definirInterligne stands apart: it formats a text at once,
 * without waiting.
 */
#include "ecrans/editeur/dialogues_editeur.hpp"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

namespace {

// Exit codes for QDialog::done(). They start at 2 because QDialog already uses 0 for Rejected and
// 1 for Accepted.
constexpr int ignorer = 2;
constexpr int enregistrer = 3;

// A dialog with its title in the serif face over `contenu`, and its buttons at the right.
QDialog* _dialogue(QWidget* parent, const QString& titre, QWidget* contenu, std::initializer_list<QPushButton*> boutons) {
  // The dialog ends up owning the title, the content and the buttons, since adding them to its
  // layouts reparents them; deleting the dialog frees them all.
  auto* dialogue = new QDialog(parent);
  dialogue->setWindowTitle(titre);
  auto* pile = new QVBoxLayout(dialogue);
  pile->setContentsMargins(24, 20, 24, 18);
  pile->setSpacing(16);
  auto* entete = new QLabel(titre);
  entete->setFont(policeTitre(20, QFont::DemiBold));
  pile->addWidget(entete);
  pile->addWidget(contenu);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(8);
  rangee->addStretch(1);
  for (QPushButton* bouton : boutons) {
    // Push buttons in a QDialog are auto-default, so a plain Enter could press one of them; turned
    // off, an answer takes a deliberate click or a declared shortcut.
    bouton->setAutoDefault(false);
    rangee->addWidget(bouton);
  }
  pile->addLayout(rangee);
  return dialogue;
}

}  // namespace

// An empty text is still an answer: "Valider" on an empty field gives an optional holding an empty
// string, while cancelling gives no value. In the same way, an `initial` that is present but empty
// still selects the "Modifier" title.
Tache<std::optional<QString>> _demanderTexte(QWidget* parent, std::optional<QString> initial) {
  auto* champ = new QPlainTextEdit(initial.value_or(QString()));
  champ->setPlaceholderText(QStringLiteral("Votre annotation"));
  // Without this, Tab would insert a tab character and the keyboard could not reach the buttons.
  champ->setTabChangesFocus(true);
  const int ligne = champ->fontMetrics().lineSpacing();
  champ->setMinimumWidth(360);
  // Room for three lines plus 16 pixels: a line spacing of 18 gives a height of 70.
  champ->setFixedHeight(3 * ligne + 16);
  auto* annuler = bouton(Variante::texte, QStringLiteral("Annuler"));
  auto* valider = bouton(Variante::plein, QStringLiteral("Valider"));
  QPointer<QDialog> dialogue =
      _dialogue(parent, initial ? QStringLiteral("Modifier le texte") : QStringLiteral("Ajouter un texte"), champ,
                {annuler, valider});
  QObject::connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(valider, &QPushButton::clicked, dialogue, &QDialog::accept);
  // Return and the keypad's Enter are two different keys for Qt. Ctrl is required because a plain
  // Enter starts a new line in this field.
  for (const auto touche : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter})
    QObject::connect(new QShortcut(touche, champ), &QShortcut::activated, dialogue, &QDialog::accept);
  champ->moveCursor(QTextCursor::End);
  champ->setFocus();
  // The field gets its own guard, as it dies with the dialog and its text is read after the wait.
  QPointer<QPlainTextEdit> garde(champ);
  Tache<int> attente = attendreDialogue(dialogue);
  const int code = co_await attente;
  std::optional<QString> texte;
  if (garde && code == QDialog::Accepted) texte = garde->toPlainText();
  // Deletion is deferred because the coroutine may be resumed from inside one of the dialog's own
  // signals.
  if (dialogue) dialogue->deleteLater();
  co_return texte;
}

Tache<ReponseQuitter> demanderQuitter(QWidget* parent, Depart depart) {
  const bool application = depart == Depart::application;
  auto* texte = new QLabel(application ? QStringLiteral("Voulez-vous enregistrer avant de quitter Quillax ?")
                                       : QStringLiteral("Voulez-vous enregistrer avant de quitter l'éditeur ?"));
  texte->setWordWrap(true);
  auto* rester = bouton(Variante::texte, application ? QStringLiteral("Annuler") : QStringLiteral("Rester"));
  auto* quitter = bouton(Variante::texte, QStringLiteral("Quitter sans enregistrer"));
  auto* sauver = bouton(Variante::plein, QStringLiteral("Enregistrer"));
  QPointer<QDialog> dialogue =
      _dialogue(parent, QStringLiteral("Annotations non enregistrées"), texte, {rester, quitter, sauver});
  QObject::connect(rester, &QPushButton::clicked, dialogue, &QDialog::reject);
  // The captured raw pointer cannot dangle: the dialog is also the connection's context, so the
  // connection ends with it.
  QObject::connect(quitter, &QPushButton::clicked, dialogue, [d = dialogue.data()] { d->done(ignorer); });
  QObject::connect(sauver, &QPushButton::clicked, dialogue, [d = dialogue.data()] { d->done(enregistrer); });
  Tache<int> attente = attendreDialogue(dialogue);
  const int code = co_await attente;
  if (dialogue) dialogue->deleteLater();
  if (code == ignorer) co_return ReponseQuitter::ignorer;
  if (code == enregistrer) co_return ReponseQuitter::enregistrer;
  // Rejected lands here, whether from the first button or from Escape, so dismissing the question
  // neither discards nor saves anything.
  co_return ReponseQuitter::rester;
}

void definirInterligne(QTextEdit* texte, int pourcent) {
  // Only blocks already in the document are formatted, so the text must be set before this call. A
  // `pourcent` of 150 gives lines one and a half times their normal height.
  QTextCursor curseur(texte->document());
  curseur.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setLineHeight(pourcent, QTextBlockFormat::ProportionalHeight);
  curseur.mergeBlockFormat(format);
}

Tache<bool> demanderSuppression(QWidget* parent) {
  auto* texte = new QLabel(QStringLiteral("Le fichier et ses annotations seront effacés."));
  texte->setWordWrap(true);
  auto* annuler = bouton(Variante::texte, QStringLiteral("Annuler"));
  auto* supprimer = bouton(Variante::plein, QStringLiteral("Supprimer"));
  supprimer->setStyleSheet(QStringLiteral("QPushButton { background-color: #C02E1D; border-color: #C02E1D; color: white; }"));
  QPointer<QDialog> dialogue =
      _dialogue(parent, QStringLiteral("Supprimer cette capture ?"), texte, {annuler, supprimer});
  QObject::connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(supprimer, &QPushButton::clicked, dialogue, &QDialog::accept);
  Tache<int> attente = attendreDialogue(dialogue);
  const int code = co_await attente;
  if (dialogue) dialogue->deleteLater();
  co_return code == QDialog::Accepted;
}

Tache<std::optional<QString>> demanderCheminExport(QWidget* parent, const QString& nom, const QString& type,
                                                   const QString& dossier) {
  QPointer<QFileDialog> dialogue = new QFileDialog(parent, QStringLiteral("Exporter"));
  dialogue->setAcceptMode(QFileDialog::AcceptSave);
  dialogue->setFileMode(QFileDialog::AnyFile);
  // A `type` of "png" gives the filter "PNG (*.png)"; the default suffix then completes a name
  // typed without an extension, "capture" becoming "capture.png".
  dialogue->setNameFilter(QStringLiteral("%1 (*.%2)").arg(type.toUpper(), type));
  dialogue->setDefaultSuffix(type);
  dialogue->setDirectory(dossier);
  dialogue->selectFile(nom);
  Tache<int> attente = attendreDialogue(dialogue);
  const int code = co_await attente;
  std::optional<QString> chemin;
  // The list is tested before front(), which is undefined on an empty list.
  if (dialogue && code == QDialog::Accepted && !dialogue->selectedFiles().isEmpty())
    chemin = dialogue->selectedFiles().front();
  if (dialogue) dialogue->deleteLater();
  co_return chemin;
}

}  // namespace quillax
