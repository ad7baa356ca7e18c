/*
 * Supplies the settings and translated questions of the variant-5 editor and leaves saving,
 * deleting and locking to TF_DetailGridComum. The flags from variante5() reach the base
 * constructor and are read again later by its click, show and close handlers. A title click sorts
 * the grid's own query.
 */
#include "shell/C_DetailGrid5.h"

#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Language.h"

namespace {

VarianteDetalhe variante5()
{
    VarianteDetalhe v;
    v.dicaNovo = QStringLiteral("Gravar e inserir um registro");
    v.dicaGrava = QStringLiteral("Gravar e fechar a tela");
    v.dicaSair = QStringLiteral("Fechar a janela");
    v.separadoresBarra = true;
    v.atalhoModifica = QKeySequence(Qt::Key_Return);
    // Moves the pending exit out of gravaRegistro and into the click and close handlers, so a
    // direct call to Grava does not run it.
    v.saidaPendenteNasAcoes = true;
    v.saidaDeQualquerControle = true;
    v.consultaRestauraEstado = true;
    v.tabelaAntesDosDireitos = true;
    v.primeiroCampoAtivo = true;
    return v;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner, const QString& name) : TF_DetailGridComum(owner, name, variante5())
{
    setCaption(QStringLiteral("F_DetailGrid5"));
    siLang_F_DetailGrid5 = new platform::ui::LanguageTable(this, QStringLiteral("siLang_F_DetailGrid5"));
    // Index 0 is read by ExcluiRegistro and index 1 by perguntaGravar; the numbers must stay in
    // step.
    siLang_F_DetailGrid5->setString(0, QStringLiteral("Deseja excluir registro?"),
                                    QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"));
    siLang_F_DetailGrid5->setString(1, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                    QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

// Without the question, Retorno stands in for the answer. Its default None deletes nothing, so a
// silent delete needs Yes passed explicitly.
void TF_DetailGrid5::ExcluiRegistro(platform::db::Query& MTable, bool Pergunta, platform::ui::ModalResult Retorno)
{
    excluiRegistro(MTable, [&] {
        return Pergunta ? platform::ui::dialogs().confirm(siLang_F_DetailGrid5->string(0), platform::ui::Buttons::YesNo)
                        : Retorno;
    });
}

void TF_DetailGrid5::Novo()
{
    MainTable()->insert();
}

void TF_DetailGrid5::Grava()
{
    gravaRegistro();
}

void TF_DetailGrid5::CliqueTitulo(platform::ui::GridColumn& Column)
{
    if (platform::db::Query* q = ConsultaDaGrade(Column.grid()))
        OrdenaPeloTitulo5(*q, Column.fieldName, RegraMarcadorWhere::SemMarcadorOrdem);
}

QString TF_DetailGrid5::perguntaGravar() const
{
    return siLang_F_DetailGrid5->string(1);
}
