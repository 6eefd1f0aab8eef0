#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;

namespace quillax {

class ApiQuillax;

// What the engine's analysis result tells when it is not an answer (the model server out of
// reach, the model missing, an empty answer): a sentence that says what to do; nothing for an
// answer.
std::optional<QString> erreurAnalyse(const Json& resultat);

// Questions about one capture to the local model, through the engine. Each "Analyser" (or
// the field's Enter) replaces the answer; a failure shows as an error, never as an answer to
// copy.
class _DialogueAnalyse : public QDialog {
  Q_OBJECT

 public:
  _DialogueAnalyse(std::int64_t id, ApiQuillax& api, QWidget* parent = nullptr);

  QLineEdit* champ() const { return _question; }
  QPushButton* boutonAnalyser() const { return analyser_; }
  QPushButton* boutonCopier() const { return copier_; }
  const std::optional<QString>& reponse() const { return _reponse; }
  const std::optional<QString>& erreur() const { return erreur_; }
  QLabel* blocErreur() const { return texteErreur_; }
  bool analyseEnCours() const { return _analyseEnCours; }

  Tache<void> _analyser();

 private:
  void _suivre();

  std::int64_t id_;
  ApiQuillax& api_;
  QLineEdit* _question;
  std::optional<QString> _reponse;
  std::optional<QString> erreur_;
  bool _analyseEnCours = false;
  QStackedWidget* zone_;
  QTextEdit* texteReponse_;
  QLabel* texteErreur_;
  QPushButton* copier_;
  QPushButton* analyser_;
};

}  // namespace quillax
