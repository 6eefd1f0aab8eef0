#pragma once

#include <QRect>
#include <QStringList>
#include <optional>

#include "plateforme/controle_fenetre.hpp"

namespace quillax::test {

// A window that only remembers what was done to it, for the capture workflows' logic on
// the offscreen platform. Device and logical pixels are the same unless `ratio` says.
class FausseFenetre : public ControleFenetre {
 public:
  bool visible() const override { return visible_; }
  void cacher() override {
    visible_ = false;
    actions << QStringLiteral("cacher");
  }
  void montrer() override {
    visible_ = true;
    actions << QStringLiteral("montrer");
  }
  std::optional<QRect> bornes() const override { return cadre; }
  bool definirBornes(const QRect& bornes) override {
    cadre = bornes;
    actions << QStringLiteral("bornes %1,%2").arg(bornes.x()).arg(bornes.y());
    return true;
  }
  void pleinEcran(std::optional<QRect> ecran) override {
    pleinEcranSur = ecran.value_or(QRect());
    actions << QStringLiteral("plein écran");
  }
  void quitterPleinEcran() override { actions << QStringLiteral("fin plein écran"); }
  QRect versLogique(const QRect& natif) const override {
    return quillax::versLogique(natif, {{natif, ratio}});
  }

  bool visible_ = true;
  QRect cadre{100, 100, 1200, 780};
  double ratio = 1.0;
  std::optional<QRect> pleinEcranSur;
  QStringList actions;
};

}  // namespace quillax::test
