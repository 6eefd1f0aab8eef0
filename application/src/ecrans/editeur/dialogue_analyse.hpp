#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "noyau/tache.hpp"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace quillax {

class ApiQuillax;

// Questions about one capture to the local model, through the engine. Each "Analyser" (or
// the field's Enter) replaces the answer; a failure is the answer's text.
class _DialogueAnalyse : public QDialog {
  Q_OBJECT

 public:
  _DialogueAnalyse(std::int64_t id, ApiQuillax& api, QWidget* parent = nullptr);

  QLineEdit* champ() const { return _question; }
  QPushButton* boutonAnalyser() const { return analyser_; }
  QPushButton* boutonCopier() const { return copier_; }
  const std::optional<QString>& reponse() const { return _reponse; }
  bool analyseEnCours() const { return _analyseEnCours; }

  Tache<void> _analyser();

 private:
  void _suivre();

  std::int64_t id_;
  ApiQuillax& api_;
  QLineEdit* _question;
  std::optional<QString> _reponse;
  bool _analyseEnCours = false;
  QStackedWidget* zone_;
  QTextEdit* texteReponse_;
  QPushButton* copier_;
  QPushButton* analyser_;
};

}  // namespace quillax
