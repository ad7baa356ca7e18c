/*
 * Counts the live ConstrucaoSemTela guards instead of keeping a flag: when an inner guard ends, 2
 * falls to 1 and the mode stays on.
 */
#include "incoming_invoice/EditorSemTela.h"

#include <QWidget>

namespace nota_entrada {

namespace {
int construcoesSemTela = 0;
} // namespace

ConstrucaoSemTela::ConstrucaoSemTela() { ++construcoesSemTela; }
ConstrucaoSemTela::~ConstrucaoSemTela() { --construcoesSemTela; }
bool ConstruindoSemTela() { return construcoesSemTela > 0; }

bool SemTela(const QWidget& editor, bool construidaSemTela) { return construidaSemTela && !editor.isVisible(); }

} // namespace nota_entrada
