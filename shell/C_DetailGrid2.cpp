/*
 * Supplies the hints, shortcut and questions of one editor variant and leaves the work to
 * TF_DetailGridComum. The settings from variante2() go into the base constructor, which builds the
 * bar and menus from them, while Novo, Grava and ExcluiRegistro pass on to the shared protocol.
 */
#include "shell/C_DetailGrid2.h"

#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"

namespace {

VarianteDetalhe variante2()
{
    VarianteDetalhe v;
    v.dicaNovo = QStringLiteral("Grava e insere um novo registro");
    v.dicaGrava = QStringLiteral("Grava e fecha a tela");
    v.dicaSair = QStringLiteral("Fechar a tela");
    v.separadorAntesSair = true;
    v.atalhoModifica = QKeySequence(Qt::ALT | Qt::Key_Return);
    return v;
}

} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* owner, const QString& name) : TF_DetailGridComum(owner, name, variante2())
{
    new platform::ui::LanguageTable(this, QStringLiteral("siLang_F_DetailGrid2"));
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

void TF_DetailGrid2::ExcluiRegistro(platform::db::Query& MTable)
{
    // Passed as a function because the base calls it only after the delete right is checked.
    excluiRegistro(MTable, [] {
        return platform::ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"), platform::ui::Buttons::YesNo);
    });
}

void TF_DetailGrid2::Novo()
{
    MainTable()->insert();
}

void TF_DetailGrid2::Grava()
{
    gravaRegistro();
}

QString TF_DetailGrid2::perguntaGravar() const
{
    return QStringLiteral("Dados alterados. Deseja gravar o registro?");
}
