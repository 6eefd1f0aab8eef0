#include "ecrans/editeur/dialogues_editeur.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "composants/boutons.hpp"
#include "taches_qt.hpp"
#include "theme.hpp"

namespace quillax {

namespace {

constexpr int ignorer = 2;
constexpr int enregistrer = 3;

// A dialog with its title in the serif face over `contenu`, and its buttons at the right.
QDialog* _dialogue(QWidget* parent, const QString& titre, QWidget* contenu, std::initializer_list<QPushButton*> boutons) {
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
    bouton->setAutoDefault(false);
    rangee->addWidget(bouton);
  }
  pile->addLayout(rangee);
  return dialogue;
}

}  // namespace

Tache<std::optional<QString>> _demanderTexte(QWidget* parent, std::optional<QString> initial) {
  auto* champ = new QPlainTextEdit(initial.value_or(QString()));
  champ->setPlaceholderText(QStringLiteral("Votre annotation"));
  champ->setTabChangesFocus(true);
  const int ligne = champ->fontMetrics().lineSpacing();
  champ->setMinimumWidth(360);
  champ->setFixedHeight(3 * ligne + 16);
  auto* annuler = bouton(Variante::texte, QStringLiteral("Annuler"));
  auto* valider = bouton(Variante::plein, QStringLiteral("Valider"));
  QPointer<QDialog> dialogue =
      _dialogue(parent, initial ? QStringLiteral("Modifier le texte") : QStringLiteral("Ajouter un texte"), champ,
                {annuler, valider});
  QObject::connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(valider, &QPushButton::clicked, dialogue, &QDialog::accept);
  for (const auto touche : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter})
    QObject::connect(new QShortcut(touche, champ), &QShortcut::activated, dialogue, &QDialog::accept);
  champ->moveCursor(QTextCursor::End);
  champ->setFocus();
  QPointer<QPlainTextEdit> garde(champ);
  Tache<int> attente = attendreDialogue(dialogue);
  const int code = co_await attente;
  std::optional<QString> texte;
  if (garde && code == QDialog::Accepted) texte = garde->toPlainText();
  if (dialogue) dialogue->deleteLater();
  co_return texte;
}

Tache<ReponseQuitter> demanderQuitter(QWidget* parent) {
  auto* texte = new QLabel(QStringLiteral("Voulez-vous enregistrer avant de quitter l'éditeur ?"));
  texte->setWordWrap(true);
  auto* rester = bouton(Variante::texte, QStringLiteral("Rester"));
  auto* quitter = bouton(Variante::texte, QStringLiteral("Quitter sans enregistrer"));
  auto* sauver = bouton(Variante::plein, QStringLiteral("Enregistrer"));
  QPointer<QDialog> dialogue =
      _dialogue(parent, QStringLiteral("Annotations non enregistrées"), texte, {rester, quitter, sauver});
  QObject::connect(rester, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(quitter, &QPushButton::clicked, dialogue, [d = dialogue.data()] { d->done(ignorer); });
  QObject::connect(sauver, &QPushButton::clicked, dialogue, [d = dialogue.data()] { d->done(enregistrer); });
  Tache<int> attente = attendreDialogue(dialogue);
  const int code = co_await attente;
  if (dialogue) dialogue->deleteLater();
  if (code == ignorer) co_return ReponseQuitter::ignorer;
  if (code == enregistrer) co_return ReponseQuitter::enregistrer;
  co_return ReponseQuitter::rester;
}

}  // namespace quillax
