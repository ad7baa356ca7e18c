// Tax groups of a mapped item and the automatic entry-tax step of the third mapping window.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/RespostasDaPassagem.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/LeituraNFe.h"

#include "fiscal_documents/impostos/GruposImposto.h"
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include "platform/db/Errors.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Controls.h"

#include <QDateTime>

using namespace platform;
using namespace xml_import;

namespace {

// A rule's value into a column: a number stays a number, a null empties the column.
void copiaRegra(db::Field& campo, const TRetornaRegra& regra, int posicao)
{
    // A position past the end of the rule's answer reads as null, so a short or empty answer
    // empties the column instead of reading out of range.
    const QVariant v = posicao < regra.size() ? regra.at(posicao) : QVariant();
    if (nulo(v))
        campo.clear();
    else
        campo.setValue(v);
}

// The refusal and error messages below are broken into lines with a bare carriage return, without
// a line feed.
const QString CR = QStringLiteral("\r");

// The ICMS group of the document (an NF-e item's or a CT-e's) into the window's fields,
// all but the credit.
void guardaIcms(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w, const fiscal::impostos::Icms& r)
{
    // The values stay text here, so a tag the document leaves out can still be told from a stated
    // zero. regraImpostoICMS turns them into numbers when it writes them into the row.
    w.setGrupoICMS(t(r.grupo));
    w.setCstICMS(t(r.cst));
    w.setAliquotaICMS(t(r.aliquota));
    w.setAliquotaICMSST(t(r.aliquotaST));
    w.setBaseICMS(t(r.base));
    w.setBaseICMSST(t(r.baseST));
    w.setValorICMS(t(r.valor));
    // The ST value is worked out from the whole group by stComFcp, where the other fields take one
    // member each. regraImpostoICMS later writes it into ValorIcmsST and, with Geracao.stRetido,
    // into VALOR_ICMS_ST_RETIDO too.
    w.setValorICMSST(stComFcp(r));
    w.setAliquotaICMSReducao(t(r.reducao));
    w.setAliquotaICMSReducaoST(t(r.reducaoST));
}

// An IPI, PIS or COFINS group of an NF-e item into the window's fields of that tax.
void guardaTributo(const fiscal::impostos::Tributo& r, QString& cst, QString& aliquota, QString& base, QString& valor)
{
    // The four texts go out through the caller's strings, because each tax has its own setters in
    // the window. One helper can then serve the IPI, PIS and COFINS groups.
    cst = t(r.cst);
    aliquota = t(r.aliquota);
    base = t(r.base);
    valor = t(r.valor);
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::retornaIcmsNFe(const xml_import::ImpostosItemNFe& impostos)
{
    guardaIcms(*this, impostos.icms);
    // guardaIcms leaves the credit alone, so it is emptied here. Otherwise a credit stored by
    // retornaIcmsCTe would stay beside the values of an NF-e item.
    CreditoICMS.clear();
    // The NF-e 3.10 reader of the second window gives no base-reduction percentages.
    if (!Geracao.reducaoIcms) {
        // This has to follow guardaIcms, which has just filled both fields. With the ST reduction
        // empty, regraImpostoICMS leaves ALIQUOTA_RED_ICMS_ST_RETIDO as it finds it.
        setAliquotaICMSReducao(QString());
        setAliquotaICMSReducaoST(QString());
    }
}

// The group comes straight from the CT-e held in m_DocXMLCTe, which must be loaded before the
// call. Unlike the NF-e reading, it also stores the credit the document states.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::retornaIcmsCTe()
{
    const auto r = fiscal::impostos::icmsCTe(m_DocXMLCTe->Get_CTe()->Get_infCte()->Get_imp()->Get_ICMS());
    guardaIcms(*this, r);
    CreditoICMS = t(r.credito);
}

// The group goes through local strings because the window's fields are written by setters. An
// absent IPI therefore replaces the previous item's texts too, and regraImpostoIPI then keeps the
// rule's rate.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::retornaIpiNFe(const xml_import::ImpostosItemNFe& impostos)
{
    QString cst, aliquota, base, valor;
    guardaTributo(impostos.ipi, cst, aliquota, base, valor);
    setCstIPI(cst);
    setAliquotaIPI(aliquota);
    setBaseIPI(base);
    setValorIPI(valor);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::retornaPisNFe(const xml_import::ImpostosItemNFe& impostos)
{
    QString cst, aliquota, base, valor;
    guardaTributo(impostos.pis, cst, aliquota, base, valor);
    setCstPIS(cst);
    setAliquotaPIS(aliquota);
    setBasePIS(base);
    setValorPIS(valor);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::retornaCofinsNFe(const xml_import::ImpostosItemNFe& impostos)
{
    QString cst, aliquota, base, valor;
    guardaTributo(impostos.cofins, cst, aliquota, base, valor);
    setCstCOFINS(cst);
    setAliquotaCOFINS(aliquota);
    setBaseCOFINS(base);
    setValorCOFINS(valor);
}

namespace {

// The category's name and return flag, read anew for each message.
struct Categoria {
    QString descricao;
    bool devolucao = false;
};

// A category that is not found gives an empty name and no return, so the rule searches then use
// the supplier's classification.
Categoria categoria(const QVariant& seq)
{
    Categoria c;
    if (auto l = primeiraLinha(respostasDaPassagem(), QStringLiteral("SELECT nome_categoria, NVL(devolucao, 0) devolucao"
                                              " FROM korva_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :1"),
                               {seq})) {
        c.descricao = l->value(QStringLiteral("NOME_CATEGORIA")).toString();
        // Only the value 1 marks a return. The NVL in the query makes a null flag 0, an ordinary
        // entry.
        c.devolucao = l->value(QStringLiteral("DEVOLUCAO")).toInt() == 1;
    }
    return c;
}

// An entry-tax rule through the pass's answers: looked up once per tax and set of keys while
// a pass runs, every time outside one.
template <class F>
TRetornaRegra regraDaPassagem(const QString& imposto, const std::vector<QVariant>& chave, F&& busca)
{
    RespostasDaPassagem* respostas = respostasDaPassagem();
    // Outside a pass there is nowhere to keep an answer, so the search runs directly and sees the
    // rules as they are now.
    if (!respostas)
        return busca();
    // The tax name is part of the key, so two taxes searched with equal values do not share an
    // answer. Every value the search uses must be in chave too: leave out the date, say, and a
    // rule found for one day would be given for another.
    const QString k = chaveDaResposta(imposto, chave);
    const auto achada = respostas->regras.find(k);
    if (achada != respostas->regras.end())
        return achada->second;
    // Whatever the search returns is kept, including an answer without a rule, so a missing rule
    // is searched once per pass. If busca throws, nothing is stored and the next item searches
    // again.
    return respostas->regras.emplace(k, busca()).first->second;
}

// Runs one sub-step; any failure comes back as one error naming the tax.
template <class F>
void guardado(const QString& imposto, F&& passo)
{
    // Handlers are tried in order, so the one for Abort must stay first: a cancelled step then
    // leaves as it came, without being reworded as a failure of the rule search.
    try {
        passo();
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // A database error gives its own message(); any other exception gives what(), read as
        // UTF-8 so that accented text survives.
        const QString causa = [&] {
            if (auto* d = dynamic_cast<const db::Error*>(&e))
                return d->message();
            return QString::fromUtf8(e.what());
        }();
        throw db::Error(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de %1: ").arg(imposto) + CR + causa);
    }
}

} // namespace

// Finds the ICMS entry rule for the current row and copies it into RxMemoryData, then lays the
// document's ST over it. The window's ICMS texts must be filled first by retornaIcmsNFe or
// retornaIcmsCTe. With itemNFe false the ST part is skipped, and the reduction is copied only if
// Geracao.reducaoIcmsRegraCte asks for it.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::regraImpostoICMS(bool itemNFe)
{
    guardado(QStringLiteral("ICMS"), [&] {
        // Going through a double turns an empty category into 0 and drops any fraction.
        const int cat = int(SeqCategoriaEntrada().toDouble());
        const Categoria c = categoria(cat);
        // On a return the other party is the customer of the earlier sale, so the rule is searched
        // by the customer's classification; other entries use the supplier's. The description in
        // the message follows the same choice.
        const int enquadramento = c.devolucao ? EnquadramentoCliente() : EnquadramentoFornecedor();
        const QString enquadramentoDescricao = c.devolucao ? EnquadramentoClienteDescricao() : EnquadramentoFornecedorDescricao();
        // Only the day enters the key and the search: QDateTime with a null QTime stands for
        // midnight. Items entered on the same day can thus share one answer.
        const QDate data = ctl->edt_Data->date();
        const TRetornaRegra regra =
            regraDaPassagem(QStringLiteral("ICMS"),
                            {cat, UF(), UfEmpresa, NaturezaEstabelecimento(), enquadramento, int(IdClassificacaoFiscal()), data}, [&] {
                                return BuscaRegraICMS(cat, UF(), UfEmpresa, NaturezaEstabelecimento(), enquadramento,
                                                      int(IdClassificacaoFiscal()), QDateTime(data, QTime()));
                            });
        db::MemTable& d = RxMemoryData();
        if (!RegraEncontrada(regra)) {
            // The three flags stand for ICMS, IPI and PIS/COFINS, in that order; each rule step
            // sets its own.
            mostraRegraNaoLocalizada(true, false, false);
            recusaAviso(Aviso::RegraAusente, QStringLiteral("Não foi encontrado uma Regra de impostos de ICMS para entrada desse produto: ") + CR
                            + QStringLiteral(" Produto: ") + d[QStringLiteral("ProdutoPara")].asString() + QStringLiteral(" - ")
                            + d[QStringLiteral("ProdutoDescricao")].asString() + CR + QStringLiteral(" Categoria: ")
                            + QString::number(cat) + QStringLiteral(" - ") + c.descricao + CR + QStringLiteral(" UF Origem: ") + UF()
                            + CR + QStringLiteral(" UF Destino: ") + UfEmpresa + CR + QStringLiteral(" Natureza: ")
                            + QString::number(NaturezaEstabelecimento()) + CR + QStringLiteral(" Enquadramento: ")
                            + enquadramentoDescricao + CR + QStringLiteral(" Data Entrada: ") + ctl->edt_Data->text());
        }
        // The numbers are positions in the answer of BuscaRegraICMS. If the order of its values
        // changes, these must change with it, as must the positions in the IPI and PIS/COFINS
        // steps for their own searches.
        copiaRegra(d[QStringLiteral("id_parametro_imp_ent_ICMS")], regra, 0);
        copiaRegra(d[QStringLiteral("CfopPara")], regra, 8);
        copiaRegra(d[QStringLiteral("IcmsPara")], regra, 9);
        copiaRegra(d[QStringLiteral("AliquotaIcms")], regra, 10);
        if (itemNFe || Geracao.reducaoIcmsRegraCte)
            copiaRegra(d[QStringLiteral("ReducaoIcms")], regra, 11);
        if (Geracao.stRetido)
            copiaRegra(d[QStringLiteral("FORMATO_ICMS_ST_RETIDO")], regra, 25);
        // The ST the supplier charged is part of the invoice's total (vST): the item carries it
        // as the document states it, whatever the rule says of its credit.
        if (itemNFe) {
            // A blank text leaves the column as it was, while a stated zero is written as zero.
            auto doDocumento = [&](const char* coluna, const QString& texto) {
                if (!texto.trimmed().isEmpty())
                    d[QString::fromLatin1(coluna)].setAsFloat(valorDocumento(texto, QStringLiteral("imposto / ICMS")));
            };
            doDocumento("AliquotaIcmsST", AliquotaICMSST());
            doDocumento("BaseCalculoIcmsST", BaseICMSST());
            doDocumento("ValorIcmsST", ValorICMSST());
        }
        if (itemNFe && Geracao.stRetido) {
            // The ST goes a second time into the withheld-ST columns, now with its reduction. The
            // item insert saves both sets, each in its own columns.
            auto retido = [&](const char* coluna, const QString& texto) {
                if (!texto.isEmpty())
                    d[QString::fromLatin1(coluna)].setAsFloat(valorDocumento(texto, QStringLiteral("imposto / ICMS")));
            };
            retido("ALIQUOTA_ICMS_ST_RETIDO", AliquotaICMSST());
            retido("BASE_CALCULO_ICMS_ST_RETIDO", BaseICMSST());
            retido("ALIQUOTA_RED_ICMS_ST_RETIDO", AliquotaICMSReducaoST());
            retido("VALOR_ICMS_ST_RETIDO", ValorICMSST());
            // A rule without the form of the ST takes the one the mapping tables give an item
            // with ST (1), so that the item's ST is accepted as the document states it.
            if (d[QStringLiteral("FORMATO_ICMS_ST_RETIDO")].isNull() && !ValorICMSST().trimmed().isEmpty()
                && valorDocumento(ValorICMSST(), QStringLiteral("imposto / ICMS")) > 0)
                d[QStringLiteral("FORMATO_ICMS_ST_RETIDO")].setAsFloat(1);
        }
    });
}

// Searches the IPI rule by category, fiscal classification, supplier and date; states and tax
// classification play no part. A return does not change the search, so the category is read only
// for the message of a missing rule.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::regraImpostoIPI()
{
    guardado(QStringLiteral("IPI"), [&] {
        const int cat = int(SeqCategoriaEntrada().toDouble());
        const QDate data = ctl->edt_Data->date();
        const TRetornaRegra regra =
            regraDaPassagem(QStringLiteral("IPI"), {cat, int(IdClassificacaoFiscal()), int(IdEntidade()), data}, [&] {
                return BuscaRegraIPI(cat, int(IdClassificacaoFiscal()), int(IdEntidade()), QDateTime(data, QTime()));
            });
        db::MemTable& d = RxMemoryData();
        if (!RegraEncontrada(regra)) {
            mostraRegraNaoLocalizada(false, true, false);
            recusaAviso(Aviso::RegraAusente, QStringLiteral("Não foi encontrado uma Regra de impostos de IPI para entrada desse produto: ") + CR
                            + QStringLiteral(" Produto: ") + d[QStringLiteral("ProdutoPara")].asString() + QStringLiteral(" - ")
                            + d[QStringLiteral("ProdutoDescricao")].asString() + CR + QStringLiteral(" Categoria: ")
                            + QString::number(cat) + QStringLiteral(" - ") + categoria(cat).descricao + CR
                            + QStringLiteral(" Fornecedor: ") + QString::number(qint64(IdEntidade())) + QStringLiteral(" - ")
                            + NomeRemetente() + CR + QStringLiteral(" Data Entrada: ") + ctl->edt_Data->text() + CR
                            + QStringLiteral("Classificação Fiscal: ") + QString::number(qint64(IdClassificacaoFiscal())));
        }
        copiaRegra(d[QStringLiteral("id_parametro_imp_ent_IPI")], regra, 0);
        copiaRegra(d[QStringLiteral("IpiPara")], regra, 5);
        copiaRegra(d[QStringLiteral("AliquotaIPI")], regra, 6);
        // The IPI the supplier charged is the document's: where it states a rate (IPITrib),
        // its rate, base and value stand, and the rule gives the situation and the credit.
        if (!AliquotaIPI().trimmed().isEmpty() && valorDocumento(AliquotaIPI(), QStringLiteral("imposto / IPI / pIPI")) > 0) {
            // This must follow the copy of the rule, whose rate it replaces. With 10 in the rule
            // and 5 in the document the row ends with 5; with a blank or zero rate in the document
            // the 10 stays, and base and value are not touched.
            d[QStringLiteral("AliquotaIPI")].setAsFloat(valorDocumento(AliquotaIPI(), QStringLiteral("imposto / IPI / pIPI")));
            if (!BaseIPI().trimmed().isEmpty())
                d[QStringLiteral("BaseCalculoIPI")].setAsFloat(valorDocumento(BaseIPI(), QStringLiteral("imposto / IPI / vBC")));
            if (!ValorIPI().trimmed().isEmpty())
                d[QStringLiteral("ValorIPI")].setAsFloat(valorDocumento(ValorIPI(), QStringLiteral("imposto / IPI / vIPI")));
        }
    });
}

// One search serves both taxes, so a missing rule stops PIS and COFINS together. Its key holds the
// classification chosen by the return flag, as for ICMS, and the supplier, as for IPI.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::regraImpostoPISCOFINS()
{
    guardado(QStringLiteral("PISCOFINS"), [&] {
        const int cat = int(SeqCategoriaEntrada().toDouble());
        const Categoria c = categoria(cat);
        const int enquadramento = c.devolucao ? EnquadramentoCliente() : EnquadramentoFornecedor();
        const QString enquadramentoDescricao = c.devolucao ? EnquadramentoClienteDescricao() : EnquadramentoFornecedorDescricao();
        const QDate data = ctl->edt_Data->date();
        const TRetornaRegra regra =
            regraDaPassagem(QStringLiteral("PISCOFINS"), {cat, int(IdClassificacaoFiscal()), enquadramento, int(IdEntidade()), data},
                            [&] {
                                return BuscaRegraPISCOFINS(cat, int(IdClassificacaoFiscal()), enquadramento, int(IdEntidade()),
                                                           QDateTime(data, QTime()));
                            });
        db::MemTable& d = RxMemoryData();
        if (!RegraEncontrada(regra)) {
            mostraRegraNaoLocalizada(false, false, true);
            recusaAviso(Aviso::RegraAusente, QStringLiteral("Não foi encontrado uma Regra de impostos de PISCOFINS para entrada desse produto: ")
                            + CR + QStringLiteral(" Produto: ") + d[QStringLiteral("ProdutoPara")].asString()
                            + QStringLiteral(" - ") + d[QStringLiteral("ProdutoDescricao")].asString() + CR
                            + QStringLiteral(" Categoria: ") + QString::number(cat) + QStringLiteral(" - ") + c.descricao + CR
                            + QStringLiteral(" UF Origem: ") + UF() + CR + QStringLiteral(" UF Destino: ") + UfEmpresa + CR
                            + QStringLiteral(" Natureza: ") + QString::number(NaturezaEstabelecimento()) + CR
                            + QStringLiteral(" Enquadramento: ") + enquadramentoDescricao);
        }
        // PisPara is looked up with findField because the row may lack that column; the other
        // columns are taken as present.
        copiaRegra(d[QStringLiteral("id_parametro_imp_ent_PISCOFINS")], regra, 0);
        // One rule situation for both taxes: PIS first, so the COFINS change step runs last.
        if (db::Field* pis = d.findField(QStringLiteral("PisPara")))
            copiaRegra(*pis, regra, 8);
        copiaRegra(d[QStringLiteral("CofinsPara")], regra, 8);
        // The situation is shared, but each tax has its own rate: position 9 for PIS and 10 for
        // COFINS.
        copiaRegra(d[QStringLiteral("AliquotaPis")], regra, 9);
        copiaRegra(d[QStringLiteral("AliquotaCofins")], regra, 10);
    });
    // Standing outside guardado, this is reached only when the step above has not thrown. The ICMS
    // and IPI steps do not show the button.
    ctl->btnVisualizaRegrasImpostos->setVisible(true);
}
