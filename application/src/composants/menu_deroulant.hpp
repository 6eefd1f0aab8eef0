#pragma once

#include <QComboBox>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace quillax {

// The compact drop-down list, keyed by values of any type that compares equal: each item
// holds a label and its value, and a choice by the user hands that value on.
template <class T>
class MenuDeroulant : public QComboBox {
 public:
  explicit MenuDeroulant(QWidget* parent = nullptr) : QComboBox(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int indice) {
      if (surChoix_ && indice >= 0 && indice < static_cast<int>(valeurs_.size())) surChoix_(valeurs_[indice]);
    });
  }

  void ajouter(const QString& libelle, T valeur) {
    valeurs_.push_back(std::move(valeur));
    addItem(libelle);
  }
  void vider() {
    valeurs_.clear();
    clear();
  }
  // Shows the item holding `valeur`; false, and nothing changed, when none does.
  bool montrer(const T& valeur) {
    const auto trouve = std::find(valeurs_.begin(), valeurs_.end(), valeur);
    if (trouve == valeurs_.end()) return false;
    setCurrentIndex(static_cast<int>(trouve - valeurs_.begin()));
    return true;
  }
  std::optional<T> valeur() const {
    const int indice = currentIndex();
    if (indice < 0 || indice >= static_cast<int>(valeurs_.size())) return std::nullopt;
    return valeurs_[indice];
  }
  // Called with the value of each item the user picks, not when the program shows one.
  void surChoix(std::function<void(const T&)> suite) { surChoix_ = std::move(suite); }

 private:
  std::vector<T> valeurs_;
  std::function<void(const T&)> surChoix_;
};

}  // namespace quillax
