#pragma once

#include <QColor>
#include <QIcon>

namespace quillax {

// Icons drawn at any size in one colour.
QIcon iconeErreur(const QColor& couleur);
QIcon iconeCopier(const QColor& couleur);

}  // namespace quillax
