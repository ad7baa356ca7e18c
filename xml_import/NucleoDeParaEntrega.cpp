// What the core gives a window whose invoice the editor does not close at the import (the
// second window): the hand-over of the new invoice, the refusal of a category changed after
// the mapping, and the wording of a failed save.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"

#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/NumEdit.h"

using namespace platform;

void NucleoDePara::abreNotaGerada(double sequencial)
{
    // The list window the user works in is prepared again as when it is shown, then put on
    // the new invoice under the company chosen in it (0: all), where the editor opens for the
    // user. A company there that does not hold the invoice would leave the list on nothing:
    // the invoice's own company then. An unseen import (the Multi-CTe batch) opens nothing
    // and leaves the list's tab and filters as the user has them.
    double empresa = CodigoEmpresa;
    if (F_Nota_Entrada_Novo && !Unseen()) {
        F_Nota_Entrada_Novo->FormShow();
        const double escolhida = F_Nota_Entrada_Novo->EmpresaSelecionada();
        if (escolhida == 0 || escolhida == CodigoEmpresa)
            empresa = escolhida;
    }
    abreNotaNaLista(sequencial, empresa);
    TF_Nota_Entrada_Detalhe_Novo* editor = editorNotas();
    if (!editor)
        return;
    nota_entrada::DispensaBoletimOcorrencia(*editor);
    nota_entrada::DefineNotaImportada(*editor, sequencial);
    // The party fields the editor shows follow the new invoice's category, read by its key.
    db::Query q(QStringLiteral("SELECT NVL(C.DEVOLUCAO, 0) FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C"
                               " ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                               " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S"));
    q.paramByName(QStringLiteral("S")).setAsFloat(sequencial);
    q.open();
    nota_entrada::HabilitaFornecedorOuCliente(*editor, q.isEmpty() ? 0 : int(q.field(0).asInteger()));
}

QString NucleoDePara::categoriaMudadaAposMapeamento() const
{
    const double categoria = ctl->edt_CategoriaEntrada->Value();
    if (m_old_Categoria == 0 || categoria == 0 || categoria == m_old_Categoria)
        return {};
    return QStringLiteral("Operação não realizada! Os itens foram mapeados com a Categoria de Entrada %1; a categoria %2 não "
                          "pode ser gravada com eles. Informe a categoria %1 ou importe o documento novamente.")
        .arg(qlonglong(m_old_Categoria))
        .arg(qlonglong(categoria));
}

QString NucleoDePara::mensagemFalhaGravacao(const QString& causa) const
{
    return QStringLiteral("Erro ao importar nota ") + m_NumeroNota + QStringLiteral(" - ") + causa;
}

QString NucleoDePara::mensagemAposGravacao(double sequencial, const QString& causa) const
{
    db::Database* banco = db::Database::byAlias(QStringLiteral("Data_Base"));
    if (banco && banco->inTransaction())
        return causa;
    return QStringLiteral("Documento ") + m_NumeroNota + QStringLiteral(" importado (nota de entrada %1), mas: ").arg(qlonglong(sequencial))
           + causa;
}

QString NucleoDePara::mensagemFechamentoNaoGravado(double sequencial) const
{
    return QStringLiteral("A nota de entrada %1 foi gravada aberta; o fechamento dela não foi gravado (%2). Abra a nota no "
                          "editor e feche-a (Fechar Nota).")
        .arg(qlonglong(sequencial))
        .arg(m_motivoInconsistencia);
}

void NucleoDePara::recusaAviso(Aviso aviso, const QString& texto) const
{
    throw db::Error(textoAviso(aviso, texto));
}
