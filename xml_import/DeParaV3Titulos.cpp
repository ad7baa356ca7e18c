// Payable titles of an imported CT-e in the third mapping window: the CT-e's own billing or
// the carrier's instalment plan, and the titles the user adds and removes.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/NucleoDePara.h"

#include "fiscal_documents/binding/Binding.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

using namespace platform;
using namespace xml_import;

namespace {

QDate dataEmissao(const QString& texto) { return text::StrToDateDef(texto, QDate()); }

QString filho(fiscal::TXMLNode* no, const char* nome)
{
    fiscal::TXMLNode* c = no->ChildNodes().FindNode(nome);
    return c ? QString::fromStdString(c->Text()) : QString();
}

} // namespace

bool NucleoDePara::reconstroiTitulos() const
{
    return EspecieDocumento() != QStringLiteral("NFe");
}

void NucleoDePara::geraTitulosAutomaticos()
{
    geraTitulosAutomaticos(ctl->edt_CategoriaEntrada ? ctl->edt_CategoriaEntrada->Value() : 0, titulosDaCarga());
}

void NucleoDePara::geraTitulosAutomaticos(const QVariant& categoria, bool naCarga)
{
    if (!reconstroiTitulos() || !m_XMLDocument1)
        return;
    fiscal::TXMLNode* cobr = cobrancaCTe();
    const auto plano = linhas(
        QStringLiteral("SELECT CASE WHEN NVL(c.frete, 0) = 1 AND NVL(t.id_transp_parametros_regras, 0) > 0"
                       "             AND NVL(k.utiliza_fechamento_fin_frete, 0) = 1 THEN 1 ELSE 0 END gera_titulo_frete_auto,"
                       "       p.numero, p.percentual, p.dias_vencimento, t.razao_social,"
                       "       NVL(t.criterio_aprovacao_parcelas, 'T') criterio_aprovacao_parcelas,"
                       "       (SELECT MAX(u.numero) FROM korva_ven.transp_parametros_parcelas u"
                       "         WHERE u.id_transp_parametros_regras = t.id_transp_parametros_regras) ultima_parcela"
                       "  FROM korva_mat.categoria_nota_entrada c"
                       "  JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = :CODIGO_FORNECEDOR"
                       "  LEFT JOIN korva_ven.transportadora t ON t.id_entidade = f.id_entidade"
                       "  LEFT JOIN korva_ven.transp_parametros_parcelas p ON p.id_transp_parametros_regras = t.id_transp_parametros_regras"
                       "  CROSS JOIN korva.config_korva k"
                       " WHERE c.sequencial_categoria_entrada = :SEQUENCIAL_CATEGORIA_ENTRADA"
                       " ORDER BY p.numero"),
        {m_codFornec, categoria});

    ctl->sbInserirTitulo->setEnabled(true);
    ctl->sbExcluirTitulo->setEnabled(true);
    ctl->cxGridTitulos->setReadOnly(false);
    db::MemTable& t = m_RxMTitulos;
    if (!t.active())
        t.open();
    t.emptyTable();
    // The load's rule counts from 1 and names the carrier's plan after the issuer; the CT-e's
    // own bills are named after the issuer at the load. Otherwise a title is named after the
    // carrier (empty when the supplier is no carrier). A category's titles count from 0.
    int contador = naCarga && planoPeloCriterio() ? 1 : 0;
    const QString transportadora = plano.empty() ? QString() : plano.front().value(QStringLiteral("RAZAO_SOCIAL")).toString();
    QString razao = naCarga ? m_NomeRemetente : transportadora;
    const QDate emissao = dataEmissao(m_DataEmissao);
    auto titulo = [&](const QVariant& valor, const QString& numero, const QDate& vencimento, int aprovado) {
        t.append();
        t[QStringLiteral("Valor")].setValue(valor);
        t[QStringLiteral("NumeroDuplicata")].setAsString(numero);
        t[QStringLiteral("DataVencimento")].setValue(vencimento.isValid() ? QVariant(QDateTime(vencimento, QTime())) : QVariant());
        t[QStringLiteral("Fornecedor")].setAsFloat(m_codFornec);
        t[QStringLiteral("RazaoSocial")].setAsString(razao);
        t[QStringLiteral("Sequencial")].setAsInteger(contador);
        t[QStringLiteral("Aprovado")].setAsInteger(aprovado);
        t.post();
        ++contador;
    };

    if (plano.empty() || plano.front().value(QStringLiteral("GERA_TITULO_FRETE_AUTO")).toInt() != 1) {
        // The CT-e's own billing: its instalments (dup) when it lists them with values, else
        // one title of the invoice (fat).
        if (!cobr)
            return;
        std::vector<fiscal::TXMLNode*> duplicatas;
        for (fiscal::TXMLNode* c = cobr->ChildNodes().First(); c; c = c->NextSibling())
            if (c->GetNodeType() == fiscal::NodeType::Element && c->LocalName() == "dup" && !filho(c, "vDup").isEmpty())
                duplicatas.push_back(c);
        if (!duplicatas.empty()) {
            for (fiscal::TXMLNode* dup : duplicatas) {
                const QString numero = filho(dup, "nDup");
                const QDate venc = QDate::fromString(filho(dup, "dVenc"), Qt::ISODate);
                titulo(valorDocumento(filho(dup, "vDup"), QStringLiteral("infCTeNorm / cobr / dup / vDup")),
                       numero.isEmpty() ? m_NumeroNota : numero, venc.isValid() ? venc : emissao, 0);
            }
            return;
        }
        if (fiscal::TXMLNode* fat = cobr->ChildNodes().FindNode("fat")) {
            const QString orig = filho(fat, "vOrig");
            const QString membro = QStringLiteral("infCTeNorm / cobr / fat / vOrig");
            titulo(!orig.isEmpty()                       ? QVariant(valorDocumento(orig, membro))
                   : Geracao.valorVazioDoTituloRecusado ? QVariant(valorDocumentoObrigatorio(orig, membro))
                                                         : QVariant(),
                   m_NumeroNota, emissao, 0);
        }
        return;
    }

    // The carrier's plan: the instalments by their share, the last one the remainder. The
    // grid is locked, so a plan that did not add up to the total could never be saved.
    ctl->sbInserirTitulo->setEnabled(false);
    ctl->sbExcluirTitulo->setEnabled(false);
    ctl->cxGridTitulos->setReadOnly(true);
    if (planoPeloCriterio())
        razao = m_NomeRemetente;
    const double total = valorDocumento(m_ValorTotal, QStringLiteral("vPrest / vTPrest"));
    const bool fechaNoTotal = planoFechaNoTotal();
    double soma = 0;
    for (const QVariantMap& p : plano) {
        // A rule without instalment rows comes as one row with empty instalment columns:
        // read as 0, it is the last instalment, the whole total due on the issue date.
        const int numero = p.value(QStringLiteral("NUMERO")).toInt();
        const int ultima = p.value(QStringLiteral("ULTIMA_PARCELA")).toInt();
        // By the carrier's criterion only "S" approves the first instalment and, unless the
        // plan always closes on the total, only "S" gives the last one the remainder.
        const bool porCriterio = planoPeloCriterio();
        const bool criterioS = p.value(QStringLiteral("CRITERIO_APROVACAO_PARCELAS")).toString() == QStringLiteral("S");
        const bool restante = numero == ultima && (fechaNoTotal || !porCriterio || criterioS);
        double valor;
        if (!restante) {
            valor = text::roundHalfAwayFromZero(p.value(QStringLiteral("PERCENTUAL")).toDouble() * total / 100, 2);
            soma += valor;
        } else {
            valor = text::roundHalfEven(total - soma, 2);
        }
        const bool aprovado = numero == 1 && ultima > 1 && (!porCriterio || criterioS);
        if (valor > 0)
            titulo(valor, m_NumeroNota, emissao.isValid() ? emissao.addDays(p.value(QStringLiteral("DIAS_VENCIMENTO")).toInt()) : emissao,
                   aprovado ? 1 : 0);
    }
}

void NucleoDePara::sbInserirTituloClick()
{
    if (EspecieDocumento() == QStringLiteral("NFe"))
        return;
    db::MemTable& t = m_RxMTitulos;
    if (!t.active())
        t.open();
    t.append();
    t[QStringLiteral("Valor")].setAsFloat(0);
    t[QStringLiteral("NumeroDuplicata")].setAsString(QStringLiteral("0"));
    const QDate emissao = dataEmissao(m_DataEmissao);
    t[QStringLiteral("DataVencimento")].setValue(emissao.isValid() ? QVariant(QDateTime(emissao, QTime())) : QVariant());
    t[QStringLiteral("Fornecedor")].setAsFloat(m_codFornec);
    t[QStringLiteral("RazaoSocial")].setAsString(m_NomeRemetente);
    t.post();
    if (!Geracao.focoNoNovoTitulo)
        return;
    // The user goes on in the new title's supplier cell.
    ctl->cxGridTitulos->setFocusedColumn(ctl->cxGridTitulos->column(QStringLiteral("Fornecedor")));
    if (ctl->cxGridTitulos->isVisible())
        ctl->cxGridTitulos->setFocus();
}

void NucleoDePara::cxGrid2FornecedorButtonClick()
{
    const QString codigo = retornaPesquisa(6);
    if (codigo.isEmpty())
        return;
    emEdicao(m_RxMTitulos);
    m_RxMTitulos[QStringLiteral("Fornecedor")].setAsString(codigo);
}

void NucleoDePara::sbExcluirTituloClick()
{
    if (EspecieDocumento() == QStringLiteral("NFe") || !m_RxMTitulos.active() || m_RxMTitulos.isEmpty())
        return;
    m_RxMTitulos.remove();
}

void NucleoDePara::RxMTitulosFornecedorChange()
{
    db::MemTable& t = m_RxMTitulos;
    if (t[QStringLiteral("Fornecedor")].isNull())
        return;
    const auto f = primeiraLinha(QStringLiteral("SELECT razao_social FROM korva_mat.fornecedor WHERE codigo_fornecedor = :CODIGO_FORNECEDOR"),
                                 {t[QStringLiteral("Fornecedor")].asFloat()});
    if (!f)
        recusaAviso(Aviso::Fornecedor, QStringLiteral("Fornecedor não existe!"));
    emEdicao(t);
    t[QStringLiteral("RazaoSocial")].setAsString(f->value(QStringLiteral("RAZAO_SOCIAL")).toString());
}
