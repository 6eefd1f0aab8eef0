#pragma once

#include <QLabel>

namespace quillax {

// A message on a faintly tinted background with a red stripe along its left edge.
class BlocMessage : public QLabel {
 public:
  explicit BlocMessage(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};

// A word-wrapped, centred and selectable text, for a page that stands in for missing content.
QLabel* texteCentre(const QString& texte = {});

// A page holding `contenu` in its middle. A word-wrapped text there gets the height of all its
// lines at any page width: an item aligned in a vertical box would get the height of its
// lines at the box's whole width, one line where it wraps onto two.
QWidget* pageCentree(QWidget* contenu);

}  // namespace quillax
