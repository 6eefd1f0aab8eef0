#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QPainter;

namespace quillax {

// A small label chip: the text in the monospace face at 11, the text colour at 75 %, on a
// block of radius 4 with margins of 6 and 2; without a colour of its own the block is the
// text colour at 7 %.
class ChipTechnique : public QWidget {
 public:
  explicit ChipTechnique(const QString& texte, std::optional<QColor> fond = std::nullopt, QWidget* parent = nullptr);

  void definirTexte(const QString& texte);
  QString texte() const { return texte_; }
  QColor couleurFond() const;
  QColor couleurTexte() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // For widgets that draw many chips themselves rather than holding one widget each.
  static QFont police();
  static QSize taille(const QString& texte);
  static void peindre(QPainter& peintre, const QRect& cadre, const QString& texte, const QColor& fond,
                      const QColor& couleurTexte);

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  QString texte_;
  std::optional<QColor> fond_;
};

}  // namespace quillax
