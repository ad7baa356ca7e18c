/*
 * Saves the rows of the mapping window as items of the entry invoice, one insert per row.
 * Materials, stock warehouses, purchase factors and item numbers are read in bulk, and later
 * answers are kept in maps, so that an item seldom needs a query of its own. grava drives it all:
 * it reads ahead over the whole dataset, then walks the rows again, checking, taxing and inserting
 * each. Both walks move the same dataset's cursor, and the helpers read whichever row it stands
 * on. Nothing here commits; an exception ends the save at its row.
 */
#include "xml_import/GravacaoItensEntrada.h"

#include "xml_import/DeParaV3Comum.h"
#include "xml_import/MateriaisDaPassagem.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

using namespace platform;

namespace xml_import {

namespace {

// Some names fill several columns: REDUCAO goes to the ICMS and the ICMS ST reduction, ALIQ_PIS
// and ALIQ_COFINS to two rates each, and LIB to the five LIBERADO columns. Columns without a
// source in the row, such as ISS, import and IOF, get a literal 0. Columns and values are matched
// by order alone, so a new column needs its value at the same place in the second list.
const char* const kInsereItemEntrada =
    "INSERT INTO KORVA_MAT.ITEM_ENTRADA (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA,"
    " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, IPI, ICMS, PERCENTUAL_DESCONTO, PERCENTUAL_ACRESCIMO, VALOR_DESCONTO,"
    " VALOR_ACRESCIMO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_CONVERSAO, REDUCAO_ICMS, CREDITA_IPI, CREDITA_ICMS,"
    " VALOR_MERCADORIA, VALOR_IPI,"
    " SEQUENCIAL_ITEM_ENTRADA, VALOR_UNITARIO_ITEM, PERCENTUAL_DESCONTO_ITEM, VALOR_DESCONTO_ITEM, UNIDADE_ENTRADA,"
    " QUANTIDADE_UND, APLICACAO_DIRETA, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, CREDITA_PIS,"
    " CREDITA_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS, SITUACAO_TRIBUTARIA_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE,"
    " VALOR_ICMS_NFE, BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST, SITUACAO_TRIBUTARIA_IPI, BASE_CALCULO_IPI,"
    " ALIQUOTA_IPI_NFE, SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS,"
    " VALOR_PIS_NFE, BASE_CALCULO_COFINS, ALIQUOTA_PERCENTUAL_COFINS, VALOR_COFINS_NFE, DESCONTO_NOTA,"
    " CREDITA_ICMS_ST, ALIQUOTA_REDUCAO_ICMS_ST, VALOR_FRETE, CODIGO_TIPO_CREDITO, CODIGO_BASE_CREDITO,"
    " CREDITO_PRESUMIDO_PIS_COFINS, BASE_CALCULO_ISS, ALIQUOTA_ISS, VALOR_ISS, DESPESAS_ACESSORIAS,"
    " TRIBUTACAO_ALTERADA_MANUAL, NUMERO_PARCELA_CIAP_BEM, VALOR_ORIGINAL_CIAP_BEM, DESTACA_IPI_BASE_CALCULO_ICMS,"
    " DESPESAS_ADUANEIRAS, BASE_CALCULO_IMPORTACAO, VALOR_IMPOSTO_IMPORTACAO, IOF, VALOR_IPI_NFE,"
    " LIBERADO_VALOR_ICMS_NFE, LIBERADO_VALOR_IPI_NFE, LIBERADO_VALOR_PIS_NFE, LIBERADO_VALOR_COFINS_NFE,"
    " LIBERADO_VALOR_ISS, SEQUENCIAL_NOTA_SAIDA, QUANTIDADE_CAIXA, ID_PARAMETRO_IMP_ENT_ICMS, ID_PARAMETRO_IMP_ENT_IPI,"
    " ID_PARAMETRO_IMP_ENT_PISCOFINS, BASE_CALCULO_ICMS_ST_RETIDO, ALIQUOTA_ICMS_ST_RETIDO, ALIQUOTA_RED_ICMS_ST_RETIDO,"
    " FORMATO_ICMS_ST_RETIDO, VALOR_ICMS_ST_RETIDO)"
    " VALUES (:ALMOX, :MATERIAL, :NOTA, :EMPRESA, :QUANTIDADE, :VALOR_UNITARIO, :VALOR_TOTAL, :IPI, :ICMS, 0, 0, 0, 0,"
    " :UNIDADE, :QTDE_CONVERSAO, :REDUCAO, :CREDITA_IPI, :CREDITA_ICMS, :MERCADORIA, :VALOR_IPI, :ITEM, :UNITARIO_ITEM,"
    " 0,"
    " :DESCONTO_ITEM, :UNIDADE_ENTRADA, :QTDE_UND, :APLICACAO_DIRETA, :CFOP, :CST_ICMS, :CREDITA_PIS, :CREDITA_COFINS,"
    " :ALIQ_PIS, :ALIQ_COFINS, :SITUACAO_ICMS, :BASE_ICMS, :ALIQ_ICMS_NFE, :VALOR_ICMS_NFE, :BASE_ST, :ALIQ_ST, :VALOR_ST,"
    " :CST_IPI, :BASE_IPI, :ALIQ_IPI_NFE, :CST_PIS, :CST_COFINS, :BASE_PIS, :ALIQ_PIS, :VALOR_PIS, :BASE_COFINS,"
    " :ALIQ_COFINS, :VALOR_COFINS, 0, :CREDITA_ST, :REDUCAO, :FRETE, :TIPO_CREDITO, :BASE_CREDITO, 0, 0, 0, 0,"
    " :DESPESAS, 0, 0, 0, :DESTACA, 0, 0, 0, 0, :VALOR_IPI_NFE, :LIB, :LIB, :LIB, :LIB, :LIB, :SEQ_SAIDA, :CAIXA,"
    " :REGRA_ICMS, :REGRA_IPI, :REGRA_PISCOFINS, :ST_RET_BASE, :ST_RET_ALIQ, :ST_RET_RED, :ST_RET_FORMATO,"
    " :ST_RET_VALOR)";

} // namespace

// The statement of the save's item insert, prepared once, bound by name per item (each name
// once, whatever times the text repeats it).
class InsercaoItemEntrada {
public:
    InsercaoItemEntrada() : m_st(conexao().prepare(QString::fromLatin1(kInsereItemEntrada))) {}
    // Binds one name, finding its index in the statement at the first use and keeping it for the
    // later items. Pass string literals, since the map keeps the pointer itself.
    void valor(const char* nome, const QVariant& v)
    {
        auto it = m_indices.find(nome);
        if (it == m_indices.end())
            it = m_indices.emplace(nome, m_st->parameterIndex(QString::fromLatin1(nome))).first;
        // A negative index means that the statement has no such name. The save stops there, so a
        // misspelt name cannot leave a column unfilled.
        if (it->second < 0)
            throw db::Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(QString::fromLatin1(nome)), m_st->sql());
        // A null of any type is bound as an empty QVariant, so the column gets a plain NULL.
        m_st->bind(it->second, db::isNull(v) ? QVariant() : v);
    }
    // On a server the row travels with the save's next statement (Statement::executeQueued):
    // nothing of the save reads it back before the commit, and a refused row fails the save.
    void executa()
    {
        // The check runs once the row count is known, which may be after executa has returned. An
        // error raised for one item can therefore surface while a later one is being saved.
        m_st->executeQueued([](db::Statement& gravado) {
            if (gravado.rowsAffected() != 1)
                throw db::Error(QStringLiteral("Falha na inclusão do item da nota: %1 linhas gravadas em vez de uma").arg(gravado.rowsAffected()),
                                gravado.sql());
        });
        // Makes the statement ready for the next item. insere binds every name again each time, so
        // no value is meant to carry over from one item to the next.
        m_st->reset();
    }

private:
    std::unique_ptr<db::Statement> m_st;
    // The key is the address of the name, not its text. Equal names at two addresses would make
    // two entries with the same index, which costs one more search and changes nothing else.
    std::map<const char*, int> m_indices;
};

// c is bound to the object m_campos owns, so m_campos has to be declared before c in the class:
// members are initialised in order of declaration.
GravacaoItensEntrada::GravacaoItensEntrada(db::Dataset& linhas, const ParametrosGravacaoItens& parametros,
                                           JanelaDaGravacaoItens& janela)
    : p(parametros), w(janela), g(linhas), m_campos(std::make_unique<CamposDoConjunto>(linhas)), c(*m_campos),
      m_tributacao(parametros.tributacao)
{
}

// Defined here, where InsercaoItemEntrada is a complete type, as the deletion of the statement
// kept in m_insercao requires.
GravacaoItensEntrada::~GravacaoItensEntrada() = default;

// The text of the statement is the key, so values must go in as parameters and not be joined into
// it. The query returned is shared and closed: asking for the same text again closes the rows of
// the earlier use, so callers copy what they need first.
db::Query& GravacaoItensEntrada::consulta(const QString& sql)
{
    // The save runs the same statements for every item: each is prepared once for it.
    std::unique_ptr<db::Query>& q = m_consultas[sql];
    if (!q)
        q = std::make_unique<db::Query>(sql);
    q->close();
    return *q;
}

// The reading must come first: it counts the rows numeroDoItem reserves numbers for and fills the
// maps the row checks use. It leaves the cursor at the end, hence the new first() here.
void GravacaoItensEntrada::grava()
{
    leMateriais();
    for (g.first(); !g.eof(); g.next())
        gravaLinha();
}

// The materials of all the save's rows, read before the first: the warehouses each may
// take and its flag that adds the IPI to the ICMS base.
void GravacaoItensEntrada::leMateriais()
{
    std::set<qlonglong> codigos;
    m_linhas = 0;
    for (g.first(); !g.eof(); g.next()) {
        ++m_linhas;
        // A code that is not a number is left out of the bulk reading; destacaIpi then asks for
        // that material by itself.
        if (const auto n = numeroDoCodigo(c.txt("ProdutoPara")))
            codigos.insert(*n);
    }
    // The set gives the codes sorted and without repeats, ready to be cut into the ranges of the
    // BETWEEN.
    const std::vector<qlonglong> ordenados(codigos.begin(), codigos.end());
    for (const QVariantMap& l : emFaixas(
             QStringLiteral("SELECT codigo_material, destaca_ipi_base_calculo_icms FROM korva_mat.material"
                            " WHERE codigo_material BETWEEN :1 AND :2"),
             {}, ordenados)) {
        const qlonglong n = l.value(QStringLiteral("CODIGO_MATERIAL")).toLongLong();
        // A range also brings materials that lie between two wanted codes, and these are dropped.
        // All flags found for a code are kept, so destacaIpi can tell a single answer from
        // several.
        if (codigos.count(n))
            m_destaca[n].push_back(l.value(QStringLiteral("DESTACA_IPI_BASE_CALCULO_ICMS")));
    }
    for (const QVariantMap& l : emFaixas(
             QStringLiteral("SELECT codigo_material, codigo_almoxarifado FROM korva_mat.estoque"
                            " WHERE codigo_material BETWEEN :1 AND :2"),
             {}, ordenados))
        m_estoques.emplace(l.value(QStringLiteral("CODIGO_MATERIAL")).toDouble(), l.value(QStringLiteral("CODIGO_ALMOXARIFADO")).toDouble());
    // Moved only after the last use of codigos. The set separates a material that was read and
    // does not exist from one that was never read.
    m_materiaisLidos = std::move(codigos);
    leFatoresCompra();
}

// The purchase factor of every row's material and unit (the item's quantity in its unit),
// a few dozen to a statement instead of one statement per item.
void GravacaoItensEntrada::leFatoresCompra()
{
    // With this option the window works out the quantity itself, and quantidadeNaUnidade never
    // looks at the factors.
    if (p.quantidadePorConversao)
        return;
    std::vector<std::pair<double, QString>> pares;
    // The set drops repeated pairs while the vector keeps them in row order, so ten rows with the
    // same material and unit ask for one factor.
    std::set<std::pair<double, QString>> vistos;
    for (g.first(); !g.eof(); g.next()) {
        std::pair<double, QString> p{c.num("ProdutoPara"), c.txt("UnidadeMaterial")};
        if (vistos.insert(p).second)
            pares.push_back(std::move(p));
    }
    // Each pair takes two parameters, so a full statement has 80. With 95 pairs the statements
    // cover 40, 40 and 15.
    const size_t porComando = 40;
    for (size_t inicio = 0; inicio < pares.size(); inicio += porComando) {
        const size_t fim = std::min(pares.size(), inicio + porComando);
        QStringList colunas;
        std::vector<QVariant> valores;
        for (size_t i = inicio; i < fim; ++i) {
            // The parameter numbers come from the values already collected: the first pair takes
            // :1 and :2, the second :3 and :4. Both pushes must therefore follow this line.
            colunas << QStringLiteral("korva_mat.f_fator_conversao_compra(:%1, :%2)").arg(valores.size() + 1).arg(valores.size() + 2);
            valores.push_back(pares[i].first);
            valores.push_back(pares[i].second);
        }
        // A factor that fails is read again at its item, which fails there as before.
        try {
            // One failing factor fails the whole statement, so none of its pairs is stored and up
            // to 40 of them fall back to the window's own reading. A lost connection is not
            // treated this way: it ends the save.
            auto st = conexao().prepare(QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM dual"));
            for (size_t i = 0; i < valores.size(); ++i)
                st->bind(int(i), valores[i]);
            st->execute();
            if (!st->next())
                continue;
            // Column 0 belongs to the pair at inicio, so the index is taken relative to the start
            // of the group.
            for (size_t i = inicio; i < fim; ++i)
                m_fatores[pares[i]] = st->asDouble(int(i - inicio));
        } catch (const db::ConnectionLost&) {
            throw;
        } catch (const db::Error&) {
        }
    }
}

// The item's quantity in its purchase unit: the factor read up front, else the window's.
double GravacaoItensEntrada::quantidadeNaUnidade(double convertida)
{
    // With a factor of 12 and a ProdutoQtde of 3 the result is 36. convertida matters only to the
    // window's calculation, used when the option is on or no factor was stored for the pair.
    if (!p.quantidadePorConversao)
        if (auto it = m_fatores.find({c.num("ProdutoPara"), c.txt("UnidadeMaterial")}); it != m_fatores.end())
            return it->second * c.num("ProdutoQtde");
    return w.quantidadeNaUnidade(c.num("ProdutoPara"), c.num("ProdutoQtde"), convertida, c.txt("UnidadeMaterial"));
}

// Saves the current row. The warehouse and the unit are checked before the insert, so a refused
// row is never sent. The item's number is already taken by then, and a refusal does not give it
// back.
void GravacaoItensEntrada::gravaLinha()
{
    const double item = numeroDoItem();
    // A warehouse the material's stock rows hold passes; any other is told by the check.
    const double almoxarifado = c.num("CodigoAlmoxarifado"), material = c.num("ProdutoPara");
    // The stored pair has the material first, while the window's check takes the warehouse first.
    // Both are doubles and the compiler would not notice a swap.
    if (!m_estoques.count({material, almoxarifado}) && !w.almoxarifadoDoMaterial(almoxarifado, material))
        db::abort();
    // A unit found once is found for every row (a missing one ends the save).
    if (const QString unidade = c.txt("UnidadeMaterial"); !m_unidadesValidas.count(unidade)) {
        // The unit is remembered only after validaUnidade returns, so one that makes it throw is
        // never taken as valid.
        w.validaUnidade(unidade);
        m_unidadesValidas.insert(unidade);
    }
    const TributosGravados t = m_tributacao.tributos(g);
    if (m_tributacao.geraCustoMedio())
        w.creditaImposto();
    insere(item, t);
    // For a CT-e the window gets the rates just used, after the insert has been issued without an
    // error.
    if (p.tributacao.cte)
        w.aprendeParametrosCte(AliquotasDoItem{t.icms, t.aliquotaIpiNfe, t.aliquotaPis, t.aliquotaCofins});
}

// The item's number from its sequence: the numbers of all the save's rows taken at its
// first row, in the rows' order (one round trip on a server; a missing sequence takes the
// system's message, as ProximoSequencial gives it).
double GravacaoItensEntrada::numeroDoItem()
{
    // Five rows take five numbers at the first call, and the next four calls only move m_proximo.
    // The minimum of 1 covers a row count of zero.
    if (m_proximo >= m_numeros.size()) {
        // A row past the ones counted before the first (none is added meanwhile) takes its own.
        const int quantos = m_numeros.empty() ? std::max(m_linhas, 1) : 1;
        try {
            m_numeros = conexao().nextValues(QStringLiteral("KORVA_MAT.SQ_ITEM_ENTRADA"), quantos);
        } catch (const db::Error& e) {
            // ORA-02289 is Oracle's error for a sequence that does not exist. Other errors go on
            // unchanged.
            if (e.message().contains(QStringLiteral("ORA-02289")))
                throw db::Error(QStringLiteral("Sequence KORVA_MAT.SQ_ITEM_ENTRADA não existe!"), e.sql());
            throw;
        }
        // Set back only once the new numbers have arrived, so a failed request leaves the position
        // as it was.
        m_proximo = 0;
    }
    return double(m_numeros.at(m_proximo++));
}

// The PIS/COFINS credit kind and base of a CFOP.
std::pair<QVariant, QVariant> GravacaoItensEntrada::creditosCfop(const QString& cfop)
{
    // A CFOP without any credit rows is remembered too, as a pair of nulls, and is not asked for
    // again.
    if (auto it = m_creditosCfop.find(cfop); it != m_creditosCfop.end())
        return it->second;
    // Each MIN gives one value whatever the tables hold: null without a row, the lowest code with
    // several. The query thus always returns one row, and its fields can be read without testing
    // for an empty result.
    db::Query& q = consulta(QStringLiteral("SELECT (SELECT MIN(T.CODIGO_TIPO_CREDITO) FROM KORVA_FIS.TIPO_CREDITO_CFOP T"
                                             " WHERE T.CODIGO_NATUREZA_OPERACAO = :CFOP),"
                                             " (SELECT MIN(B.CODIGO_BASE_CREDITO) FROM KORVA_FIS.BASE_CREDITO_CFOP B"
                                             " WHERE B.CODIGO_NATUREZA_OPERACAO = :CFOP) FROM DUAL"));
    q.paramByName(QStringLiteral("CFOP")).setAsString(cfop);
    q.open();
    return m_creditosCfop[cfop] = {q.field(0).value(), q.field(1).value()};
}

// The material's flag that adds the IPI to the ICMS base (null without the material).
QVariant GravacaoItensEntrada::destacaIpi(const QString& material)
{
    // A material that was read but has no row gives null at once, and a single flag is returned as
    // read. With several rows for the code, or a code outside the bulk reading, the query below
    // decides by its first row.
    if (const auto n = numeroDoCodigo(material); n && m_materiaisLidos.count(*n)) {
        const auto lido = m_destaca.find(*n);
        if (lido == m_destaca.end())
            return QVariant();
        if (lido->second.size() == 1)
            return lido->second.front();
    }
    db::Query& q = consulta(QStringLiteral("SELECT DESTACA_IPI_BASE_CALCULO_ICMS FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M"));
    q.paramByName(QStringLiteral("M")).setAsString(material);
    q.open();
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

void GravacaoItensEntrada::insere(double item, const TributosGravados& t)
{
    const double convertida = c.num("QuantidadeConvertida");
    const double valor = c.num("ProdutoValor");
    const double desconto = c.num("DescontoItem");
    const QVariant nulo;
    const auto [tipoCredito, baseCredito] = creditosCfop(c.txt("CfopPara"));
    const QString material = c.txt("ProdutoPara");
    const QVariant destaca = p.destacaIpiDoMaterial ? destacaIpi(material) : QVariant(0);
    const bool automatico = p.impostoEntradaAutomatico;
    const double seqSaida = c.num("SequencialNotaSaida");
    // The statement is prepared at the first item and kept for the rest, so a save without rows
    // prepares nothing.
    InsercaoItemEntrada& s = m_insercao ? *m_insercao : *(m_insercao = std::make_unique<InsercaoItemEntrada>());
    s.valor("ALMOX", c("CodigoAlmoxarifado").value());
    s.valor("MATERIAL", material);
    s.valor("NOTA", p.nota);
    s.valor("EMPRESA", p.empresa);
    s.valor("QUANTIDADE", p.quantidadeNoItem ? QVariant(convertida) : nulo);
    // A value of 100 over a converted quantity of 4 gives 25. With a quantity of zero or less the
    // whole value stands as the unit value, which avoids the division by zero.
    s.valor("VALOR_UNITARIO", convertida > 0 ? valor / convertida : valor);
    // With a value of 100, a discount of 10 and an IPI of 5, the total is 95 if p.valorTotalComIpi
    // is on and 90 if not. VALOR_MERCADORIA is 90 either way.
    s.valor("VALOR_TOTAL", valor - desconto + (t.valorIpi > 0 && p.valorTotalComIpi ? t.valorIpi : 0));
    s.valor("IPI", c.num("AliquotaIPI"));
    s.valor("ICMS", t.icms);
    s.valor("UNIDADE", c.txt("UnidadeMaterial"));
    // This is the quantity before conversion; the converted one goes into QUANTIDADE, and only
    // when p.quantidadeNoItem is on.
    s.valor("QTDE_CONVERSAO", c.num("ProdutoQtde"));
    s.valor("REDUCAO", c("ReducaoIcms").value());
    s.valor("CREDITA_IPI", t.creditaIpi);
    s.valor("CREDITA_ICMS", t.creditaIcms);
    s.valor("MERCADORIA", valor - desconto);
    s.valor("VALOR_IPI", t.valorIpi);
    s.valor("ITEM", item);
    s.valor("UNITARIO_ITEM", c.num("ProdutoUnitario"));
    s.valor("DESCONTO_ITEM", desconto);
    s.valor("UNIDADE_ENTRADA", c.txt(p.unidadeEntradaEstoque ? "UnidadeEstoque" : "UnidadeMaterial"));
    s.valor("QTDE_UND", quantidadeNaUnidade(convertida));
    s.valor("APLICACAO_DIRETA", c("AplicacaoDireta").value());
    s.valor("CFOP", c.txt("CfopPara"));
    s.valor("CST_ICMS", c.txt("IcmsPara"));
    s.valor("SITUACAO_ICMS", p.situacaoIcmsNoItem ? QVariant(c.txt("IcmsPara")) : nulo);
    s.valor("CREDITA_PIS", t.creditaPis ? 1 : 0);
    s.valor("CREDITA_COFINS", t.creditaCofins ? 1 : 0);
    s.valor("ALIQ_PIS", t.aliquotaPis);
    s.valor("ALIQ_COFINS", t.aliquotaCofins);
    s.valor("BASE_ICMS", t.baseIcms);
    s.valor("ALIQ_ICMS_NFE", t.icms);
    s.valor("VALOR_ICMS_NFE", t.valorIcmsNfe);
    s.valor("BASE_ST", t.baseIcmsSt);
    s.valor("ALIQ_ST", c.num("AliquotaIcmsST"));
    s.valor("VALOR_ST", c.num("ValorIcmsST"));
    s.valor("CST_IPI", c.txt("IpiPara"));
    s.valor("BASE_IPI", t.baseIpi);
    s.valor("ALIQ_IPI_NFE", t.aliquotaIpiNfe);
    s.valor("CST_PIS", t.pis);
    s.valor("CST_COFINS", t.cofins);
    s.valor("BASE_PIS", t.basePis);
    s.valor("VALOR_PIS", t.valorPisNfe);
    s.valor("BASE_COFINS", t.baseCofins);
    s.valor("VALOR_COFINS", t.valorCofinsNfe);
    s.valor("CREDITA_ST", t.creditaIcmsSt);
    s.valor("FRETE", c.num("ValorFrete"));
    s.valor("TIPO_CREDITO", tipoCredito);
    s.valor("BASE_CREDITO", baseCredito);
    s.valor("DESPESAS", c.num("DespesasAcessorias"));
    s.valor("DESTACA", destaca);
    s.valor("VALOR_IPI_NFE", t.valorIpiNfe);
    // With automatic entry tax the five LIBERADO columns get 0 and the item keeps the ids of the
    // rules that taxed it. Otherwise they get 1 and the three rule ids are null, even if the row
    // still holds some.
    s.valor("LIB", automatico ? 0 : 1);
    // A zero here means that no outgoing invoice is linked, and is saved as null rather than as a
    // number.
    s.valor("SEQ_SAIDA", p.apontaRetornoRemessa && seqSaida != 0 ? QVariant(seqSaida) : nulo);
    s.valor("CAIXA", c("QtdeCxPc").value());
    s.valor("REGRA_ICMS", automatico ? c("id_parametro_imp_ent_ICMS").value() : nulo);
    s.valor("REGRA_IPI", automatico ? c("id_parametro_imp_ent_IPI").value() : nulo);
    s.valor("REGRA_PISCOFINS", automatico ? c("id_parametro_imp_ent_PISCOFINS").value() : nulo);
    // These are the columns regraImpostoICMS fills under Geracao.stRetido. The form is passed as
    // the raw column value, so a null stays null.
    s.valor("ST_RET_BASE", c.num("BASE_CALCULO_ICMS_ST_RETIDO"));
    s.valor("ST_RET_ALIQ", c.num("ALIQUOTA_ICMS_ST_RETIDO"));
    s.valor("ST_RET_RED", c.num("ALIQUOTA_RED_ICMS_ST_RETIDO"));
    s.valor("ST_RET_FORMATO", c("FORMATO_ICMS_ST_RETIDO").value());
    s.valor("ST_RET_VALOR", c.num("VALOR_ICMS_ST_RETIDO"));
    s.executa();
}

} // namespace xml_import
