/*
 * Derives what the header of an incoming invoice shows, locks and accepts from its entry category,
 * status, party and operation code. LeCategoria reads the category once into a map of columns, and
 * GruposDaCategoria and DefineCabecalhoDaCategoria work from that map without another query. The
 * numbering functions take series, species and number from the company's sales parameters and the
 * stored invoices, some setting them on the header row they are given. The checks of operation
 * code, account and cost object only return a verdict; telling the user is left to the caller.
 */
#include "incoming_invoice/NotaEntradaCabecalho.h"

#include "shell/CamposRegistro.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"

namespace nota_entrada {

namespace {


QVariant escalar(const QString& sql, const std::vector<QVariant>& valores = {})
{
    return platform::db::mainConnection().scalar(sql, valores);
}

// Text of spaces alone counts as null too, so it takes the caller's fallback; a stored 0 does not.
bool nulo(const QVariant& v) { return platform::db::isNull(v) || v.toString().trimmed().isEmpty(); }

} // namespace

// ---- entry category

QVariant CategoriaEntrada::valor(const char* coluna) const { return colunas.value(QString::fromLatin1(coluna)); }

// Exactly 1 switches a flag on; another number, such as 2, reads as off.
bool CategoriaEntrada::liga(const char* coluna) const { return inteiro(coluna) == 1; }

// The value passes through double, so 1.9 is cut to 1, and text that is no number gives 0, not
// seNulo. A column missing from the map reads as null and gives seNulo.
int CategoriaEntrada::inteiro(const char* coluna, int seNulo) const
{
    const QVariant v = valor(coluna);
    return nulo(v) ? seNulo : int(v.toDouble());
}

QString CategoriaEntrada::texto(const char* coluna) const
{
    const QVariant v = valor(coluna);
    return platform::db::isNull(v) ? QString() : v.toString().trimmed();
}

std::optional<CategoriaEntrada> LeCategoria(double sequencial)
{
    auto q = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT /*PRG #1754*/ C.*, M.CODIGO_MODELO_DOCUMENTO CODIGO_MODELO_DOCUMENTO_EFD,"
        "       M.DESCRICAO DESC_MODELO_DOCUMENTO_EFD, M.ESPECIE_PADRAO, M.FORMATO_SERIE, M.SERIE_PADRAO SERIE_PADRAO_MODELO"
        "  FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C"
        "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
        " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :1"));
    q->bind(0, sequencial);
    q->execute();
    if (!q->next())
        return std::nullopt;
    CategoriaEntrada c;
    // Keys are the upper-cased column names, so valor, liga and texto must be asked in upper case.
    // If a name came twice in the result, the later column would replace the earlier one.
    for (int i = 0; i < q->columnCount(); ++i)
        c.colunas.insert(q->columnName(i).toUpper(), q->value(i));
    // The statement is finished before FormataSerie, which may run a query of its own on the main
    // connection.
    q.reset();
    const SerieFormatada s = FormataSerie(c.texto("SERIE_PADRAO_MODELO"), c.valor("FORMATO_SERIE"));
    // SERIE_PADRAO is computed here from the model's series and format, replacing a column of that
    // name read from the category. A series its format refuses is kept as it stands, and the
    // message of the refusal goes no further.
    c.colunas.insert(QStringLiteral("SERIE_PADRAO"), s.erro.isEmpty() ? s.serie : c.texto("SERIE_PADRAO_MODELO"));
    return c;
}

// The category must be active and either free of per-user permission (a null flag counts as free)
// or granted to the user the database reports as USER. A key without a category counts 0 rows and
// is refused.
bool CategoriaPermitida(double sequencial)
{
    return escalar(QStringLiteral(
                       "SELECT COUNT(*) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :1"
                       "   AND C.ATIVA = 1 AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0 OR EXISTS (SELECT 1 FROM"
                       "   KORVA_MAT.CATEGORIA_ENTRADA_USUARIO U WHERE U.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
                       "   AND U.USERNAME = USER))"),
                   {sequencial})
               .toLongLong()
           > 0;
}

bool ModeloTransporte(const QString& modelo)
{
    return modelo == QLatin1String("57") || modelo == QLatin1String("63") || modelo == QLatin1String("67");
}

// The text is compared as it stands, here and in ModeloTransporte: "6" or "06 " does not match
// "06".
bool ModeloEnergia(const QString& modelo)
{
    return modelo == QLatin1String("06") || modelo == QLatin1String("28") || modelo == QLatin1String("29");
}

// The order of the steps matters: one case picks the right-hand groups, then the animal purchase
// order overrides part of that pick. A field that the chosen case does not set keeps its default
// from GruposCategoria.
GruposCategoria GruposDaCategoria(const CategoriaEntrada& c, const ContextoCategoria& ctx)
{
    GruposCategoria g;
    g.valoresTravados = c.liga("CREDITO_ICMS_ATIVO_PERMANENTE");
    g.pnRecepcao = c.liga("SOLICITA_NUMERO_RECEPCAO");
    g.ufDestino = c.liga("EH_FRETE");
    g.abaImpostos = c.liga("LIVRO_FISCAL") || c.liga("CONTA_DEBITO");
    // INCLUIR_ESC_PIS_COFINS does not open the taxes tab by itself: alone it shows nothing, while
    // together with CONTA_DEBITO it adds this group to the other one.
    g.grIcmsIpi = g.abaImpostos && (c.liga("LIVRO_FISCAL") || c.liga("INCLUIR_ESC_PIS_COFINS"));
    g.grOutrosImpostos = g.abaImpostos && c.liga("CONTA_DEBITO");
    g.abaHistoricoBem = c.liga("INFORMAR_EQUIPAMENTO_ITEM");
    g.abaInvoices = c.liga("UTILIZA_INVOICE");

    // Right-hand groups of the header: the first case that applies.
    if (c.liga("SOLICITAR_BOLETIM_OCORRENCIA")) {
        // This case wins over the ones below: a category that also has EXIGE_ORDEM_ABASTECIMENTO
        // on still leaves here with exige_ordem_abastecimento 0.
        g.GroupBox6 = true;
        g.GroupBox1 = false;
        g.gbOrdemAbastecimento = false;
        g.solicita_boletim_ocorrencia = 1;
        g.exige_ordem_abastecimento = 0;
        // No other case can show the financial rule, and the animal purchase order further down
        // may still hide it.
        g.GRB_RegraFinanceira = ctx.novaDevolucaoFinanceira;
    } else if (c.liga("EXIGE_ORDEM_ABASTECIMENTO")) {
        g.GroupBox6 = false;
        g.GRB_RegraFinanceira = false;
        g.GroupBox1 = false;
        g.gbOrdemAbastecimento = true;
        g.solicita_boletim_ocorrencia = 0;
        g.exige_ordem_abastecimento = 1;
    } else if (c.liga("CONTRATO_DESPESA")) {
        g.grbContratoDespesas = true;
        g.GroupBox1 = false;
        g.GroupBox6 = false;
        g.GRB_RegraFinanceira = false;
        g.gbOrdemAbastecimento = false;
        g.gbCartaFrete = false;
        g.groupOrdemCompraAnimais = false;
        g.solicita_boletim_ocorrencia = 0;
        g.exige_ordem_abastecimento = 0;
        g.contrato_despesa = 1;
    } else {
        g.grbContratoDespesas = false;
        g.GroupBox1 = true;
        g.GroupBox6 = false;
        g.GRB_RegraFinanceira = false;
        g.gbOrdemAbastecimento = false;
        g.solicita_boletim_ocorrencia = 0;
        g.exige_ordem_abastecimento = 0;
        g.contrato_despesa = 0;
    }
    // Runs after the cases above and overrides them: a category that also asks for a bulletin
    // loses GroupBox6, and its solicita_boletim_ocorrencia goes from 1 back to 0. The supply order
    // and expense contract groups are not touched, so either may stay visible beside this one.
    if (c.liga("EXIGE_ORDEM_COMPRA_ANIMAIS")) {
        g.GroupBox6 = false;
        g.GRB_RegraFinanceira = false;
        g.GroupBox1 = false;
        g.solicita_boletim_ocorrencia = 0;
        g.groupOrdemCompraAnimais = true;
    } else {
        g.groupOrdemCompraAnimais = false;
    }

    g.abaContabil = ctx.utilizaObjetoCustoEntrada;
    const bool estorno = c.liga("NFE_ESTORNO");
    // Each of the four conditions is enough for the transport tab, but the volume panel needs
    // IMPORTACAO or NFE_ESTORNO: an invoice of model 57 with none of the flags gets the tab
    // without the panel.
    g.abaTransporte = c.liga("REGISTRO_88_GRF") || c.liga("IMPORTACAO") || estorno || ModeloTransporte(ctx.modelo);
    g.mascaraPlaca = g.abaTransporte;
    if (g.abaTransporte)
        g.pnlQuantVol = c.liga("IMPORTACAO") || estorno;
    else
        g.pnlQuantVol = false;
    g.cliente = c.liga("DEVOLUCAO");
    g.origemVisivel = c.liga("NOTA_COMPLEMENTO");
    g.abaDocumentosRelacionados = c.liga("RELACIONAR_DOCUMENTOS");
    // POSSUI_RECEPCAO_MATERIAL works both ways: it shows this group and hides the quantity
    // columns.
    g.grpRecepcaoFisica =
        c.liga("POSSUI_RECEPCAO_FISICA") || c.liga("SOLICITAR_BOLETIM_OCORRENCIA") || c.liga("POSSUI_RECEPCAO_MATERIAL");
    g.colunasQuantidade = !c.liga("POSSUI_RECEPCAO_MATERIAL");
    return g;
}

// ---- own numbering

QString TipoNotaNumeracao(bool devolucao, bool produtorRural)
{
    // The rural producer is tested first, so a return of a rural producer gives NEP, not DS.
    if (produtorRural)
        return QStringLiteral("NEP");
    return devolucao ? QStringLiteral("DS") : QStringLiteral("NE");
}

// With insere false only IMPRIME_NOTA is written, so an existing invoice keeps its freight flag,
// document model and series even when the category has changed since.
void DefineCabecalhoDaCategoria(platform::db::Dataset& h, const CategoriaEntrada& c, bool insere)
{
    using namespace registro;
    if (insere) {
        define(h, "EH_FRETE", c.valor("EH_FRETE"));
        define(h, "CREDITO_CIAP", c.valor("CREDITO_CIAP"));
        define(h, "EXIGE_OS_MNT_APLICACAO_DIRETA", c.valor("EXIGE_OS_MNT_APLICACAO_DIRETA"));
    }
    // Whether the company issues the document
    define(h, "IMPRIME_NOTA", c.valor("IMPRIME_NOTA_DEVOLUCAO"));
    if (insere) {
        // A category without a document model has nulls in the joined columns, and these are
        // passed on to the header as well.
        define(h, "CODIGO_MODELO_DOCUMENTO", c.valor("CODIGO_MODELO_DOCUMENTO_EFD"));
        define(h, "DESCRICAO_MODELO_DOCUMENTO", c.valor("DESC_MODELO_DOCUMENTO_EFD"));
        define(h, "ID_MODELO_DOCUMENTO_EFD", c.valor("ID_MODELO_DOCUMENTO_EFD"));
        // Already formatted: this is the key that LeCategoria computes, not the model's raw
        // series.
        define(h, "SERIE", c.valor("SERIE_PADRAO"));
    }
}

// Sets SERIE, as DefineCabecalhoDaCategoria does on insert; the later call wins, so the producer's
// series holds only when this one comes second. The header needs its CODIGO_EMPRESA by then.
void DefineEspecieProdutorRural(platform::db::Dataset& h, const CategoriaEntrada& c)
{
    using namespace registro;
    if (c.inteiro("NFE_PRODUTOR_RURAL") != 1)
        return;
    // Both from the company's one row of sales parameters (none: both cleared).
    auto p = platform::db::mainConnection().prepare(
        QStringLiteral("SELECT ESPECIE_NFE_ENT_PRODUTOR_RURAL, SERIE_NFE_ENT_PRODUTOR_RURAL FROM KORVA_VEN.PARAMETROS"
                       " WHERE CODIGO_EMPRESA = :1"));
    p->bind(0, numero(h, "CODIGO_EMPRESA"));
    p->execute();
    const bool temParametros = p->next();
    const QVariant especie = temParametros ? p->value(0) : QVariant();
    const QVariant serie = temParametros ? p->value(1) : QVariant();
    p.reset();
    define(h, "ESPECIE", especie);
    define(h, "SERIE", serie);
}

// Acts only when the company's parameters switch the numbering control on; a company without
// parameters reads as 0 and leaves the header as it was.
void NumeraDevolucaoDaEmpresa(platform::db::Dataset& h)
{
    using namespace registro;
    const double empresa = numero(h, "CODIGO_EMPRESA");
    const bool controla = escalar(QStringLiteral("SELECT NVL(MAX(CONTROLA_NUMERACAO_NOTA), 0) FROM KORVA_VEN.PARAMETROS"
                                                 " WHERE CODIGO_EMPRESA = :1"),
                                  {empresa})
                              .toInt()
                          == 1;
    if (!controla)
        return;
    auto p = platform::db::mainConnection().prepare(
        QStringLiteral("SELECT SERIE_MATERIA_PRIMA, ESPECIE_MATERIA_PRIMA FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :1"));
    p->bind(0, empresa);
    p->execute();
    if (p->next()) {
        define(h, "SERIE", p->value(0));
        define(h, "ESPECIE", p->value(1));
    }
    p.reset();
    // An invoice that has a number keeps it. Series and species must be set before this, because
    // the next number is counted within them and both are read back from the header.
    if (platform::db::isBlank(valor(h, "NOTA_ENTRADA")))
        define(h, "NOTA_ENTRADA", ProximoNumeroDevolucao(empresa, texto(h, "ESPECIE"), texto(h, "SERIE")));
}

// Outgoing invoices and incoming ones of origin D share one sequence per company, species and
// series: with 120 the highest outgoing and 125 the highest incoming, the result is 126, and with
// no invoices it is 1. The number is computed, not reserved, so a second call gives it again until
// an invoice bearing it is stored.
double ProximoNumeroDevolucao(double empresa, const QString& especie, const QString& serie)
{
    return escalar(QStringLiteral(
                       "SELECT NVL(MAX(NUMERO), 0) + 1 FROM ("
                       " SELECT MAX(S.NOTA_SAIDA) NUMERO FROM KORVA_MAT.NOTA_SAIDA S"
                       "  WHERE S.CODIGO_EMPRESA = :1 AND S.ESPECIE = :2 AND S.SERIE = :3"
                       " UNION ALL"
                       " SELECT MAX(E.NOTA_ENTRADA) NUMERO FROM KORVA_MAT.NOTA_ENTRADA E"
                       "  WHERE E.CODIGO_EMPRESA = :4 AND E.ESPECIE = :5 AND E.SERIE = :6 AND E.ORIGEM = 'D') X"),
                   {empresa, especie, serie, empresa, especie, serie})
        .toDouble();
}

// The result stays a QVariant so that a null from the database function reaches the caller as null
// and not as number 0.
QVariant NumeroNFe(double empresa, const QString& tipoNota)
{
    return escalar(QStringLiteral("SELECT KORVA_MAT.GERAR_NUMERO_NFE(:1, :2) NUMERO_NOTA FROM DUAL"), {empresa, tipoNota});
}

// Without a format, or with a blank series, the series comes back unchanged and without error. A
// series that is no whole number also comes back unchanged, but with the message in erro, so a
// caller has to look at erro to notice the refusal.
SerieFormatada FormataSerie(const QString& serie, const QVariant& formato)
{
    if (nulo(formato) || serie.trimmed().isEmpty())
        return {serie, {}};
    bool numero = false;
    serie.trimmed().toLongLong(&numero);
    if (!numero)
        return {serie, QStringLiteral("Série inválida! A série deve ser numérica para o formato ") + formato.toString().trimmed()
                           + u'.'};
    // TO_CHAR leaves a blank for the sign in front of a positive number, which LTRIM removes:
    // series 7 with format 000 becomes " 007", then "007". The test above keeps text such as "A1"
    // away from TO_NUMBER, which would fail on it.
    const QVariant v = escalar(QStringLiteral("SELECT LTRIM(TO_CHAR(TO_NUMBER(:1), :2)) FROM DUAL"),
                               {serie.trimmed(), formato.toString().trimmed()});
    return {v.toString(), {}};
}

// ---- locking by status

TravaSituacao TravaDaSituacao(const QString& situacao)
{
    TravaSituacao t;
    const QString s = situacao.trimmed().toUpper();
    // F, C, R and O lock the window; any other status, an empty one included, leaves it open.
    t.ativa = !(s == QLatin1String("F") || s == QLatin1String("C") || s == QLatin1String("R") || s == QLatin1String("O"));
    t.analise = s == QLatin1String("O");
    // The caption and the enabled state are decided separately: F offers an enabled reopen, C and
    // R show the reopen caption disabled, and O shows the close caption disabled.
    t.legendaConferir = t.ativa || t.analise ? QStringLiteral("&Fechar Nota") : QStringLiteral("&Reabrir Nota");
    t.conferirHabilitado = !(s == QLatin1String("C") || s == QLatin1String("R") || s == QLatin1String("O"));
    t.protocoloHabilitado = s == QLatin1String("F");
    t.baixarHabilitado = s == QLatin1String("V");
    t.contratoHabilitado = s == QLatin1String("A") || s == QLatin1String("D");
    return t;
}

// Not the opposite of TravaSituacao::ativa: status O locks the window, yet the invoice does not
// count as closed.
bool NotaFechada(const QString& situacao)
{
    const QString s = situacao.trimmed().toUpper();
    return s == QLatin1String("F") || s == QLatin1String("C") || s == QLatin1String("R");
}

// ---- party

MascarasEntidade MascarasDaEntidade(const QVariant& codigoPais, const QString& tipoEntidade)
{
    MascarasEntidade m;
    // Any country but 55, or none, gets an empty mask.
    m.placa = !nulo(codigoPais) && int(codigoPais.toDouble()) == 55 ? QStringLiteral("LLL 0A00") : QString();
    m.mascaraNumero = tipoEntidade.trimmed().toUpper() != QLatin1String("E");
    return m;
}

// ---- operation code

QString TipoNaturezaEsperado(const QString& ufEmpresa, const QString& ufParte)
{
    // Equal states are tested first, trimmed and without regard to case: "SP" and " sp" give DE,
    // and so do two empty states. EX counts only when the company's own state differs from it.
    if (ufEmpresa.trimmed().toUpper() == ufParte.trimmed().toUpper())
        return QStringLiteral("DE");
    return ufParte.trimmed().toUpper() == QLatin1String("EX") ? QStringLiteral("EI") : QStringLiteral("FE");
}

// An empty recusa means the code is accepted. existe and nome are filled as soon as the code is
// found, so a code refused for its type still brings its name.
RegraCfop VerificaCfop(const QString& codigo, const QString& ufEmpresa, const QString& ufParte, bool frete,
                       int paisEmpresa)
{
    RegraCfop r;
    bool numero = false;
    const double valor = codigo.trimmed().toDouble(&numero);
    // Blank text fails the conversion too, so an empty code is refused like an unknown one.
    if (!numero) {
        r.recusa = QStringLiteral("CFOP inexistente !");
        return r;
    }
    auto q = platform::db::mainConnection().prepare(QStringLiteral(
        "SELECT TIPO_NATUREZA, NOME FROM KORVA_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = :1"));
    q->bind(0, valor);
    q->execute();
    if (!q->next()) {
        r.recusa = QStringLiteral("CFOP inexistente !");
        return r;
    }
    r.existe = true;
    const QString tipo = q->asString(0).trimmed().toUpper();
    r.nome = q->asString(1);
    q.reset();
    // Freight and companies of country 5860 take a code of any type. The exit comes after the
    // lookup, so a code that does not exist is refused for them as well.
    if (frete || paisEmpresa == 5860)
        return r;
    const QString empresa = ufEmpresa.trimmed().toUpper();
    const QString parte = ufParte.trimmed().toUpper();
    // The same expectations as in TipoNaturezaEsperado, written out because each has its own
    // message; a change to one has to be made in the other.
    if (empresa == parte) {
        if (tipo != QLatin1String("DE"))
            r.recusa = QStringLiteral("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!");
    } else if (parte == QLatin1String("EX")) {
        if (tipo != QLatin1String("EI"))
            r.recusa = QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !");
    } else if (tipo != QLatin1String("FE")) {
        // A company in SP with a party in RJ ends here when the code is of type DE. Of the
        // refusals, this one alone sets ativaAbaImpostos.
        r.recusa = QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!");
        r.ativaAbaImpostos = true;
    }
    return r;
}

// ---- accounting account

namespace {

// The account of the commitment: same number, of the company or of a company whose branch
// the company is.
const char* const contaDaEmpresa =
    " C.CONTA = :CONTA AND (C.CODIGO_EMPRESA = :EMPRESA OR C.CODIGO_EMPRESA IN"
    " (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))";

} // namespace

bool EmpenhoValidoParaEmpresa(const QVariant& codigoEmpenho, double empresa)
{
    // The shared condition is appended after a trailing AND and names the account table by the
    // alias C, so each query using it must keep both. The account has to be without child
    // accounts, and the commitment active and of financial type 1.
    auto q = platform::db::mainConnection().prepare(
        QStringLiteral("SELECT COUNT(*) FROM KORVA_GER.EMPENHO E JOIN KORVA_FIS.CONTA_CONTABIL C ON C.CONTA = E.CODIGO_EMPENHO"
                       " WHERE E.CODIGO_EMPENHO = :CONTA AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"
                       "   AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_EMPRESA, C.CONTA) = 0 AND")
        + QString::fromLatin1(contaDaEmpresa));
    q->bind(QStringLiteral("CONTA"), codigoEmpenho.toString().trimmed());
    q->bind(QStringLiteral("EMPRESA"), empresa);
    q->execute();
    return q->next() && q->asDouble(0) > 0;
}

// A blank cost object is refused without a query, so a caller that treats it as optional must test
// for that first.
bool ObjetoCustoPermitido(const QVariant& codigoEmpenho, const QVariant& objetoCusto, double empresa)
{
    if (nulo(objetoCusto))
        return false;
    // The link is joined on the account's own company: when the account is found through the
    // branch rule, the cost objects linked in that other company are the ones that count. Inactive
    // cost objects drop out in the join.
    auto q = platform::db::mainConnection().prepare(
        QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL C"
                       "  JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O ON O.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND O.CONTA = C.CONTA"
                       "  JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND OC.ATIVO = 1"
                       " WHERE O.CODIGO_OBJETO_CUSTO = :OBJETO AND")
        + QString::fromLatin1(contaDaEmpresa));
    q->bind(QStringLiteral("CONTA"), codigoEmpenho.toString().trimmed());
    q->bind(QStringLiteral("EMPRESA"), empresa);
    q->bind(QStringLiteral("OBJETO"), objetoCusto.toDouble());
    q->execute();
    return q->next() && q->asDouble(0) > 0;
}

} // namespace nota_entrada
