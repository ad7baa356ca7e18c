// Cost distribution of the direct-application items of the third mapping window: the rows
// the user types, the shares of the typed purchase orders and the Multi-CTe batch's account.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/NucleoDePara.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <cmath>

using namespace platform;
using namespace xml_import;

namespace {

// Keeps the cost distribution rows of direct-application items in m_RxMDistribuicaoCusto, each
// tied to an item by id_item, ProdutoPara and CodigoAlmoxarifado. Rows come from three places: the
// user's buttons, the shares of the typed purchase orders, and the account of a Multi-CTe batch.
// Scrolling the items filters the rows to the current material, so both generators switch that
// filter off before they work. The change handlers fill in the descriptions of the typed codes,
// and the before-post check refuses an account without a value. Material codes are compared as
// whole numbers, with -1 standing for text that is not a number.
double inteiro(const QString& codigo)
{
    bool ok = false;
    const double v = codigo.trimmed().toDouble(&ok);
    // Decimals are cut, not rounded: "12.7" gives 12 and " 0012 " gives 12. Empty or non-numeric
    // text gives -1, so two unreadable codes compare as equal.
    return ok ? std::trunc(v) : -1;
}

// Fixed notation without decimals keeps long accounts whole; Qt's default format has six
// significant digits and would turn 1234567 into "1.23457e+06".
QString textoConta(double conta) { return QString::number(conta, 'f', 0); }

} // namespace

// Shows the distribution box for a direct-application item and narrows its rows to that item's
// material. With the table closed or empty, or on another kind of item, the box is hidden and the
// filter stays as it was.
void NucleoDePara::RxMemoryDataAfterScroll()
{
    db::MemTable& d = m_RxMemoryData;
    if (!d.active() || d.isEmpty() || d[QStringLiteral("AplicacaoDireta")].asInteger() != 1) {
        ctl->GBDistribuicao->setVisible(false);
        return;
    }
    const double material = inteiro(d[QStringLiteral("ProdutoPara")].asString());
    // The filter goes by material and not by id_item, so items mapped to the same material show
    // the same rows. The lambda holds its own copy of the code because it runs after this method
    // has returned.
    m_RxMDistribuicaoCusto.setFilter(
        [material](db::Dataset& t) { return inteiro(t[QStringLiteral("ProdutoPara")].asString()) == material; });
    m_RxMDistribuicaoCusto.setFiltered(true);
    ctl->GBDistribuicao->setVisible(true);
}

void NucleoDePara::BIncluirDistribuicaoClick()
{
    db::MemTable& c = m_RxMDistribuicaoCusto;
    if (!c.active())
        c.open();
    c.append();
    c[QStringLiteral("Valor")].setAsFloat(0);
    c[QStringLiteral("id_item")].setValue(m_RxMemoryData[QStringLiteral("id_item")].value());
    // The new row needs the current item's material, or the filter set in RxMemoryDataAfterScroll
    // would hide it from the user.
    c[QStringLiteral("ProdutoPara")].setValue(m_RxMemoryData[QStringLiteral("ProdutoPara")].value());
    c[QStringLiteral("CodigoAlmoxarifado")].setValue(m_RxMemoryData[QStringLiteral("CodigoAlmoxarifado")].value());
    // Posting with a value of 0 passes the rule in RxMDistribuicaoCustoBeforePost because no
    // account has been filled in yet; the rule applies once the user has chosen one.
    c.post();
    // The user goes on in the new row's account cell.
    ctl->cxGridDistribuicao->setFocusedColumn(ctl->cxGridDistribuicao->column(QStringLiteral("CodigoContaContabil")));
    if (ctl->cxGridDistribuicao->isVisible())
        ctl->cxGridDistribuicao->setFocus();
}

void NucleoDePara::cxGridDistribuicaoContaButtonClick()
{
    const QString codigo = pesquisaCodigo(8);
    // An empty search result returns before emEdicao, so the row is left untouched.
    if (codigo.isEmpty())
        return;
    emEdicao(m_RxMDistribuicaoCusto);
    m_RxMDistribuicaoCusto[QStringLiteral("CodigoContaContabil")].setAsString(codigo);
}

void NucleoDePara::cxGridDistribuicaoObjetoButtonClick()
{
    const QString codigo = pesquisaCodigo(9);
    if (codigo.isEmpty())
        return;
    emEdicao(m_RxMDistribuicaoCusto);
    m_RxMDistribuicaoCusto[QStringLiteral("CodigoObjetoCusto")].setAsString(codigo);
}

void NucleoDePara::BExcluirDistribuicaoClick()
{
    if (m_RxMDistribuicaoCusto.active() && !m_RxMDistribuicaoCusto.isEmpty())
        m_RxMDistribuicaoCusto.remove();
}

// Looks up the typed account and writes its description beside it. A cleared account ends the
// method before the query.
void NucleoDePara::RxMDistribuicaoCustoContaChange()
{
    db::MemTable& c = m_RxMDistribuicaoCusto;
    if (c[QStringLiteral("CodigoContaContabil")].isNull())
        return;
    // The account of the company, or of a company it is a branch of.
    const auto conta = primeiraLinha(
        QStringLiteral("SELECT descricao FROM korva_fis.conta_contabil WHERE conta = :1"
                       "   AND (codigo_empresa = :2 OR codigo_empresa IN (SELECT f.codigo_empresa FROM korva_fis.filial f"
                       "                                                  WHERE f.codigo_empresa_filial = :3))"),
        {textoConta(c[QStringLiteral("CodigoContaContabil")].asFloat()), CodigoEmpresa, CodigoEmpresa});
    // The lines below dereference conta, so they depend on recusaAviso not returning.
    if (!conta)
        recusaAviso(Aviso::Conta, QStringLiteral("Conta Contábil não existe!"));
    emEdicao(c);
    c[QStringLiteral("ContaContabil")].setAsString(conta->value(QStringLiteral("DESCRICAO")).toString());
}

void NucleoDePara::RxMDistribuicaoCustoObjetoChange()
{
    db::MemTable& c = m_RxMDistribuicaoCusto;
    const QString codigo = c[QStringLiteral("CodigoObjetoCusto")].asString();
    if (codigo.isEmpty())
        return;
    // A code that is not a number, or a negative one, skips the query and ends in the same message
    // as an unknown code: "abc" becomes -1 and never reaches the database.
    const auto objeto = inteiro(codigo) < 0
        ? std::nullopt
        : primeiraLinha(QStringLiteral("SELECT descricao FROM korva_ger.objeto_custo WHERE codigo_objeto_custo = :1"),
                        {inteiro(codigo)});
    if (!objeto)
        recusaAviso(Aviso::ObjetoCusto, QStringLiteral("Objeto de Custo não existe!"));
    emEdicao(c);
    c[QStringLiteral("ObjetoCusto")].setAsString(objeto->value(QStringLiteral("DESCRICAO")).toString());
}

// A value of 0 is refused only together with an account above 0. A row still without account, or
// one carrying just a commitment, can therefore be posted at 0.
void NucleoDePara::RxMDistribuicaoCustoBeforePost()
{
    db::MemTable& c = m_RxMDistribuicaoCusto;
    if (c[QStringLiteral("Valor")].asFloat() == 0 && c[QStringLiteral("CodigoContaContabil")].asFloat() > 0)
        recusaAviso(Aviso::ValorDistribuicao, QStringLiteral("É necessário informar o Valor! "));
}

void NucleoDePara::geraRateioOrdemCompra() { geraRateioOrdemCompra(m_RxMemoryData); }

// Splits the amounts of each direct-application item in d over the commitments and cost objects
// found in the typed purchase orders, one row per group. Nothing is generated when distribution
// rows already exist or no order was typed.
void NucleoDePara::geraRateioOrdemCompra(db::MemTable& d)
{
    db::MemTable& c = m_RxMDistribuicaoCusto;
    if (!c.active())
        c.open();
    // The filter must be off before the isEmpty test: with it on, rows of another material would
    // be hidden and the table could look empty.
    c.setFiltered(false);
    const QStringList ordens = ordensDigitadas(ctl->Memo_OrdemCompra->toPlainText());
    if (!c.isEmpty() || ordens.isEmpty())
        return;
    // A pending edit is posted first because the loop below moves the cursor and reads the stored
    // values.
    if (d.isEditing())
        d.post();
    // The orders' parameters start at 2 because :1 is the material; v is filled in the same order,
    // so two typed orders give three values.
    const QString emOrdens = condicaoOrdens(int(ordens.size()), 2);
    // Direct orders carry their split in item_compra_custo, whose values are summed. Otherwise the
    // item's total is attributed to the commitment and cost object of its purchase request; the
    // left join keeps items without a request, as a group with neither.
    const QString sql = m_ordemCompraDireta == 1
        ? QStringLiteral("SELECT ic.codigo_material, cc.codigo_empenho, cc.codigo_objeto_custo, e.descricao descricao_empenho,"
                         "       o.descricao descricao_objeto, SUM(cc.valor) valor_total"
                         "  FROM korva_mat.item_compra ic"
                         "  JOIN korva_mat.item_compra_custo cc ON cc.id_item_compra = ic.id_item_compra"
                         "  LEFT JOIN korva_ger.empenho e ON e.codigo_empenho = cc.codigo_empenho"
                         "  LEFT JOIN korva_ger.objeto_custo o ON o.codigo_objeto_custo = cc.codigo_objeto_custo"
                         " WHERE ic.codigo_material = :1 AND ")
              + emOrdens
              + QStringLiteral(" GROUP BY ic.codigo_material, cc.codigo_empenho, cc.codigo_objeto_custo, e.descricao, o.descricao"
                               " ORDER BY cc.codigo_empenho, cc.codigo_objeto_custo")
        : QStringLiteral("SELECT ic.codigo_material, s.codigo_empenho, s.codigo_objeto_custo, e.descricao descricao_empenho,"
                         "       o.descricao descricao_objeto, SUM(ic.valor_total) valor_total"
                         "  FROM korva_mat.item_compra ic"
                         "  LEFT JOIN korva_mat.solicitacao_compra s ON s.id_item_compra = ic.id_item_compra"
                         "  LEFT JOIN korva_ger.empenho e ON e.codigo_empenho = s.codigo_empenho"
                         "  LEFT JOIN korva_ger.objeto_custo o ON o.codigo_objeto_custo = s.codigo_objeto_custo"
                         " WHERE ic.codigo_material = :1 AND ")
              + emOrdens
              + QStringLiteral(" GROUP BY ic.codigo_material, s.codigo_empenho, s.codigo_objeto_custo, e.descricao, o.descricao"
                               " ORDER BY s.codigo_empenho, s.codigo_objeto_custo");
    const db::Bookmark atual = d.bookmark();
    for (d.first(); !d.eof(); d.next()) {
        if (d[QStringLiteral("AplicacaoDireta")].asInteger() != 1)
            continue;
        std::vector<QVariant> v{d[QStringLiteral("ProdutoPara")].asString()};
        for (const QString& o : ordens)
            v.push_back(o);
        const auto grupos = linhas(sql, v);
        double total = 0;
        for (const QVariantMap& g : grupos)
            total += g.value(QStringLiteral("VALOR_TOTAL")).toDouble();
        for (const QVariantMap& g : grupos) {
            // A group's weight is its value over the sum of the groups: 300 and 100 give 0.75 and
            // 0.25. A sum of 0 gives weight 0 instead of a division by zero.
            const double parte = total != 0 ? g.value(QStringLiteral("VALOR_TOTAL")).toDouble() / total : 0;
            auto R = [&](const char* coluna) { return cents(parte * d[QString::fromLatin1(coluna)].asFloat()); };
            c.append();
            c[QStringLiteral("Valor")].setAsFloat(0);
            c[QStringLiteral("id_item")].setValue(d[QStringLiteral("id_item")].value());
            c[QStringLiteral("CodigoAlmoxarifado")].setValue(d[QStringLiteral("CodigoAlmoxarifado")].value());
            c[QStringLiteral("ProdutoPara")].setAsString(g.value(QStringLiteral("CODIGO_MATERIAL")).toString());
            const QString empenho = g.value(QStringLiteral("CODIGO_EMPENHO")).toString();
            if (Geracao.empenhoDaSolicitacao) {
                // The request's commitment goes to the invoice as it is; none stays none.
                if (!empenho.trimmed().isEmpty())
                    c[QStringLiteral("CodigoEmpenho")].setAsString(empenho);
            } else {
                // Here the commitment code is used as the account. Empty or non-numeric text
                // becomes 0, which RxMDistribuicaoCustoBeforePost does not count as an account.
                bool numero = false;
                const double conta = empenho.toDouble(&numero);
                c[QStringLiteral("CodigoContaContabil")].setAsFloat(numero ? conta : 0);
            }
            c[QStringLiteral("ContaContabil")].setAsString(g.value(QStringLiteral("DESCRICAO_EMPENHO")).toString());
            // A missing or zero cost object stays unset, since RxMDistribuicaoCustoObjetoChange
            // looks up any code that is not empty, "0" included.
            if (g.value(QStringLiteral("CODIGO_OBJETO_CUSTO")).toDouble() > 0)
                c[QStringLiteral("CodigoObjetoCusto")].setAsString(g.value(QStringLiteral("CODIGO_OBJETO_CUSTO")).toString());
            c[QStringLiteral("ObjetoCusto")].setAsString(g.value(QStringLiteral("DESCRICAO_OBJETO")).toString());
            // Every component is weighted and passed through cents by itself before the sum. With
            // weight 0.75, a product value of 200, discount 20 and freight 10, the row gets 150 -
            // 15 + 7.50 = 142.50.
            double valor = R("ProdutoValor") - R("DescontoItem") + R("DespesasAcessorias") + R("ValorFrete");
            // Where the item's net value leaves the IPI out (NF-e 3.10), so does its cost split.
            if (Geracao.ipiEStNoRateio)
                valor += R("ValorIPI") + R("VALOR_ICMS_ST_RETIDO");
            c[QStringLiteral("Valor")].setAsFloat(valor);
            c.post();
        }
    }
    // Puts the item cursor back where it was before the loop.
    if (d.bookmarkValid(atual))
        d.gotoBookmark(atual);
}

// In a batch import with the option on, writes one row that charges the first item to the batch's
// account and cost object. Existing rows are not looked at, so each call adds another one.
void NucleoDePara::geraRateioMultiCte()
{
    if (!ImportacaoEmLote() || !Geracao.rateioMultiCte)
        return;
    db::MemTable& c = m_RxMDistribuicaoCusto;
    if (!c.active())
        c.open();
    c.setFiltered(false);
    db::MemTable& d = m_RxMemoryData;
    if (d.isEmpty())
        return;
    d.post();
    // The row is built from the first item, and the cursor stays there afterwards.
    d.first();
    c.append();
    c[QStringLiteral("Valor")].setAsFloat(0);
    c[QStringLiteral("id_item")].setValue(d[QStringLiteral("id_item")].value());
    c[QStringLiteral("ProdutoPara")].setValue(d[QStringLiteral("ProdutoPara")].value());
    c[QStringLiteral("CodigoAlmoxarifado")].setValue(d[QStringLiteral("CodigoAlmoxarifado")].value());
    c[QStringLiteral("CodigoContaContabil")].setAsFloat(MultiCte_CONTA);
    c[QStringLiteral("ContaContabil")].setAsString(MultiCte_DESCR_CONTA_CONTABIL_MC);
    if (MultiCte_OBJETO_CUSTO > 0)
        c[QStringLiteral("CodigoObjetoCusto")].setAsString(QString::number(MultiCte_OBJETO_CUSTO, 'f', 0));
    c[QStringLiteral("ObjetoCusto")].setAsString(MultiCte_DESCR_OBJETO_CUSTO_MC);
    // The product value goes in whole, without the discount, expenses or freight that
    // geraRateioOrdemCompra includes. It replaces the starting 0 before the post, as an account
    // above 0 needs a value.
    c[QStringLiteral("Valor")].setAsFloat(cents(d[QStringLiteral("ProdutoValor")].asFloat()));
    c.post();
}

// Filters the auxiliary distribution table instead of the one on screen. CodigoProdutoAux keeps
// the code as received, while the comparison uses its whole part.
void NucleoDePara::filtraDistribuicaoMaterial(double material)
{
    CodigoProdutoAux = material;
    const double alvo = std::trunc(material);
    m_RxMDistribuicaoCustoAux.setFilter(
        [alvo](db::Dataset& t) { return inteiro(t[QStringLiteral("ProdutoPara")].asString()) == alvo; });
    m_RxMDistribuicaoCustoAux.setFiltered(true);
}
