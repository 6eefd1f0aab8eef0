#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <string>

#include "composants/texte_limite.hpp"

namespace quillax::test {

// The texts a user sees in `racine`: labels, buttons and cut texts shown within it.
inline QStringList textesVisibles(const QWidget* racine) {
  QStringList textes;
  for (const QLabel* label : racine->findChildren<QLabel*>())
    if (label->isVisibleTo(racine) && !label->text().isEmpty()) textes << label->text();
  for (const QAbstractButton* bouton : racine->findChildren<QAbstractButton*>())
    if (bouton->isVisibleTo(racine)) textes << bouton->text();
  // Not a QObject of its own kind: findChildren cannot tell it apart.
  for (const QWidget* widget : racine->findChildren<QWidget*>())
    if (const auto* texte = dynamic_cast<const TexteLimite*>(widget);
        texte && texte->isVisibleTo(racine) && !texte->texte().isEmpty())
      textes << texte->texte();
  return textes;
}

// What the layout cut, one text a line: wrapped labels lower than their text needs,
// buttons lower than their hint or sticking out of their parent.
inline std::string textesRognes(const QWidget* racine) {
  QStringList rognes;
  for (const QLabel* label : racine->findChildren<QLabel*>())
    if (label->isVisibleTo(racine) && label->wordWrap() && label->height() < label->heightForWidth(label->width()))
      rognes << label->text();
  for (const QAbstractButton* bouton : racine->findChildren<QAbstractButton*>())
    if (bouton->isVisibleTo(racine) && (bouton->height() < bouton->sizeHint().height() ||
                                        !bouton->parentWidget()->rect().contains(bouton->geometry())))
      rognes << bouton->text();
  return rognes.join('\n').toStdString();
}

// The button showing `texte` within `racine`, or null.
template <class Bouton = QAbstractButton>
Bouton* bouton(const QWidget* racine, const QString& texte) {
  for (Bouton* b : racine->findChildren<Bouton*>())
    if (b->text() == texte) return b;
  return nullptr;
}

}  // namespace quillax::test
