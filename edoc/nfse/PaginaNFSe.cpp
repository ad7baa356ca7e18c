// The NFS-e road of the document manager: the page of service invoices, the RPS in the
// manager's TX2 format (its standard pattern and the pattern of the city of Birigui), the
// batch send with its replies, resolve, discard, the status panel and the e-mail resend.
#include "edoc/nfse/PaginaNFSe.h"

#include "edoc/nfse/U_eDocSetaChaveNFSe.h"

#include "edoc/EmailDocumento.h"
#include "edoc/ManagerAPIWeb.h"
#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

using namespace edoc::janela;
namespace ui = platform::ui;
using platform::ui::ResultColor;

namespace edoc {

// Holds the tab, the list and the grid that the NFS-e page's methods share. gerenciarNFSe loads
// the company's parameters, which later steps need for the city, the CNPJ and the reply delimiter,
// then shows the window. A send commits each note as P, builds its RPS, posts the batch and passes
// the replies through interpretarRetornoNFSe to aplicarRetornoNFSe, which stores the situation;
// resolving feeds fresh consultations to the same pair. These updates go straight to the database,
// so the list shows them once remarcarSelecaoNFSe reopens it.
struct PaginaNFSe::Private {
    ui::TabSheet* TabSheetNFSe = nullptr;   // added with the page
    db::Query Q_NFSe;                        // the page's list
    // Declared after Q_NFSe, so it is destroyed first, while the query it points to still exists.
    db::DataSource DS_NFSe{&Q_NFSe};
    ui::Grid* cxGridNFSeDBTb = nullptr;   // made with the page's first list
};

namespace {

// The NFS-e whose XML is exported: its number, date of emission and company.
const QString kSqlNFSeExportacao = QStringLiteral(
    "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.CODIGO_EMPRESA FROM KORVA_NFE.NOTA_FISCAL N"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal");


// The order is a contract with interpretarRetornoNFSe, which reads the reply by position: situacao
// is index 3, nrps index 8. A field added in the middle would shift the later ones into the wrong
// members, so a new one belongs at the end, with its own index there.
const QString kNfseCampos = QStringLiteral("nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc");
const QString kNfseConsulta = QStringLiteral("/ManagerAPIWeb/nfse/consulta");

// The service invoices the caller listed under its key, with their recipient and title.
const QString kSqlListaNFSe = QStringLiteral(
    "SELECT /*9038*/ CASE WHEN N.SITUACAO IN ('P', 'D') THEN 1 ELSE 0 END SEL,"
    "       NVL(M.CODIGO_MODELO_DOCUMENTO, '') MODELO, N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO,"
    "       SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
    "       SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(N.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    "       NS.SEQUENCIAL_CATEGORIA_PEDIDO CATEGORIA, N.ID_ENTIDADE_DEST, E.CODIGO_ENTIDADE CODIGO_ENTIDADE_DEST, N.NOME_DEST,"
    "       N.DATA_EMISSAO, N.DATA_SAIDA_ENTRADA, N.VALOR_TOTAL,"
    "       N.USUARIO_CRIACAO || ' ' || TO_CHAR(N.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') CRIACAO,"
    "       N.ID_NOTA_FISCAL, N.CHAVE_ACESSO, N.SITUACAO, N.CODIGO_EMPRESA, N.TIPO_DOCUMENTO, N.FORMA_EMISSAO,"
    "       NS.SEQUENCIAL_NOTA_SAIDA, N.USUARIO_CRIACAO,"
    "       (SELECT MIN(R.SEQUENCIAL_TITULO_RECEBER) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
    "         WHERE R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) SEQUENCIAL_TITULO_RECEBER,"
    "       CAST(NULL AS VARCHAR2(60)) LINHA_DIGITAVEL"
    "  FROM KORVA_MAT.NOTA_SAIDA NS JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"
    "  LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = N.ID_ENTIDADE_DEST"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :id_nota_fiscal)"
    " ORDER BY N.ESPECIE, N.SERIE, N.NUMERO_DOCUMENTO");

// The service items' sums of one note: PIS and COFINS over their bases, CSLL, IR and INSS over
// the item totals, each term rounded to cents.
const QString kSqlNfseSomas = QStringLiteral(
    "(SELECT SUM(ROUND(I.BASE_PIS * I.ALIQUOTA_PIS / 100, 2)) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) %1PIS,"
    " (SELECT SUM(ROUND(I.BASE_COFINS * I.ALIQUOTA_COFINS / 100, 2)) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) %1COFINS,"
    " (SELECT SUM(ROUND(I.VALOR_TOTAL * I.CSLL / 100, 2)) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) %1CSLL,"
    " (SELECT SUM(ROUND(I.VALOR_TOTAL * I.IRRF / 100, 2)) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) %2,"
    " (SELECT SUM(ROUND(I.VALOR_TOTAL * I.INSS / 100, 2)) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) %1INSS");

// Both RPS queries end with this block, and the column fragments around it rely on its aliases N,
// NS, EMP, PV and ED. Parameters and recipient entity are left joins, so a note without them still
// gives a row with nulls; without its NOTA_SAIDA or its company it gives none, and gerarNFSe
// raises an error.
const QString kSqlNfseOrigem = QStringLiteral(
    "  FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_NFE.PARAMETROS PV ON PV.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_VEN.ENTIDADE ED ON ED.ID_ENTIDADE = N.ID_ENTIDADE_DEST"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal");

// MAX keeps this scalar subquery to one row when the join finds several cities for the postal
// code. With no match it yields null, and the city field is then left out of the RPS.
const QString kSqlNfseIbgeEmpresa = QStringLiteral(
    "(SELECT MAX(C.CODIGO_IBGE) FROM KORVA_FIN.CEP CP JOIN KORVA_FIN.CIDADE C ON C.CODIGO_CIDADE = CP.CODIGO_CIDADE"
    "  WHERE CP.CEP = KORVA.SO_NUMERO(EMP.CEP))");

// The recipient's country by its entity's country code; Brazil when the entity names none.
const QString kSqlNfsePaisTomador = QStringLiteral(
    "NVL((SELECT PA.NOME FROM KORVA_FIS.PAIS PA WHERE PA.CODIGO_PAIS = ED.CODIGO_PAIS), 'BRASIL')");

// Environment 2 replaces the company's own municipal registration with a fixed number. A missing
// parameter row or a null setting counts as 1 and so sends the real registration.
const QString kSqlNfseInscricaoPrestador = QStringLiteral(
    "CASE WHEN NVL(PV.IDENTIFICACAO_AMBIENTE_NFE, 1) = 2 THEN '555555' ELSE EMP.INSCRICAO_MUNICIPAL END");

// The standard pattern's RPS fields, in the order written; the key last, not written.
QString sqlTagsNFSe()
{
    // The column aliases are the field names of the RPS, so renaming one changes what is sent. The
    // arg call with three texts fills %1, %2 and %3 in one pass, in the order city code,
    // registration, country. This pattern describes the note as a single service: quantities are
    // summed, while MAX picks one description, one unit price and one rate among the items. With
    // the prefix "VALOR" the shared sums come out as VALORPIS, VALORCOFINS, VALORCSLL and
    // VALORINSS, and the income tax as VALORIR.
    return QStringLiteral(
               "SELECT N.NUMERO_DOCUMENTO NUMERORPS, N.SERIE SERIERPS, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATAEMISSAO,"
               " 6 TIPOTRIBUTACAO, %1 CODIGOCIDADEPRESTACAO,"
               " N.NOME_DEST RAZAOSOCIALTOMADOR, ED.ENDERECO ENDERECOTOMADOR, ED.NUMERO NUMEROTOMADOR,"
               " N.CIDADE_DEST DESCRICAOCIDADETOMADOR, N.CODIGO_IBGE_DEST CODIGOCIDADETOMADOR, N.UF_DEST UFTOMADOR,"
               " %3 PAISTOMADOR, ED.FONE TELEFONETOMADOR, KORVA.SO_NUMERO(ED.CEP) CEPTOMADOR, ED.BAIRRO BAIRROTOMADOR,"
               " N.CNPJ_DEST CPFCNPJTOMADOR, N.IE_DEST INSCRICAOESTADUALTOMADOR,"
               " %2 INSCRICAOMUNICIPALPRESTADOR, EMP.RAZAO_SOCIAL RAZAOSOCIALPRESTADOR,"
               " NS.CODIGO_ATIVIDADE_SERVICO CODIGOTRIBUTACAOMUNICIPIO, ED.INSCRICAO_MUNICIPAL INSCRICAOMUNICIPALTOMADOR, ")
               .arg(kSqlNfseIbgeEmpresa, kSqlNfseInscricaoPrestador, kSqlNfsePaisTomador)
        + kSqlNfseSomas.arg(QStringLiteral("VALOR"), QStringLiteral("VALORIR"))
        + QStringLiteral(
              ", (SELECT SUM(I.QUANTIDADE) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
              " QUANTIDADESERVICOS,"
              " (SELECT MAX(NVL(IT.DESCRICAO, I.DESCRICAO)) FROM KORVA_MAT.ITEM_NOTA_SERVICO I LEFT JOIN KORVA_NFE.ITEM_NOTA IT ON IT.ID_ITEM_NOTA = I.ID_ITEM_NOTA"
              "   WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) DISCRIMINACAOSERVICO,"
              " (SELECT MAX(I.VALOR_UNITARIO) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
              " VALORUNITARIOSERVICO,"
              " (SELECT MAX(I.ALIQUOTA_ISSQN_NFE) FROM KORVA_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
              " ALIQUOTAISS,"
              " 2 ISSRETIDO, N.ID_NOTA_FISCAL IDINTEGRACAO,"
              " :DADOS_IMPRESSAO || '|Observacao=' || NS.OBSERVACOES_CORPO DADOSIMPRESSAO, N.ID_NOTA_FISCAL")
        + kSqlNfseOrigem;
}

// The Birigui pattern's RPS fields; the transporter and construction-deduction texts of the
// pattern are empty and never written; the key last.
QString sqlTagsNFSeBirigui()
{
    // The shared sums take an empty prefix here, so they come out as PIS, COFINS, CSLL, IRRF and
    // INSS. The items are not folded into this row: gerarNFSe writes them afterwards as separate
    // service blocks. The note's id appears twice, once as IDINTEGRACAO, which is written, and
    // once as the closing key, which is not.
    return QStringLiteral(
               "SELECT N.NUMERO_DOCUMENTO NUMERORT, N.SERIE CODIGOSERIERT, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATAEMISSAORT,"
               " 0 NUMERONFD, N.SERIE CODSERIEDOCUMENTO,"
               " (SELECT MAX(I.CODIGO_NATUREZA_OPERACAO) FROM KORVA_MAT.ITEM_NOTA_SERVICO I"
               "   WHERE I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) CODNATUREZAOPERACAO,"
               " %1 CODIGOCIDADE, %2 INSCRICAOMUNICIPALEMISSOR, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATAEMISSAO,"
               " N.NOME_DEST RAZAOTOMADOR, N.NOME_DEST NOMEFANTASIATOMADOR, ED.ENDERECO ENDERECOTOMADOR, ED.NUMERO NUMEROENDERECOTOMADOR,"
               " N.CIDADE_DEST CIDADETOMADOR, N.UF_DEST ESTADOTOMADOR, %3 PAISTOMADOR, ED.FONE FONETOMADOR, ED.FONE FAXTOMADOR,"
               " KORVA.SO_NUMERO(ED.CEP) CEPTOMADOR, ED.BAIRRO BAIRROTOMADOR, EMP.EMAIL_FINANCEIRO EMAILTOMADOR,"
               " NVL(ED.TIPO_PESSOA, 'J') TPPESSOA, N.CNPJ_DEST CPFCNPJTOMADOR, N.IE_DEST INSCRICAOESTADUALTOMADOR,"
               " ED.INSCRICAO_MUNICIPAL INSCRICAOMUNICIPALTOMADOR, NS.OBSERVACOES_CORPO OBSERVACAO, ")
               .arg(kSqlNfseIbgeEmpresa, kSqlNfseInscricaoPrestador, kSqlNfsePaisTomador)
        + kSqlNfseSomas.arg(QString(), QStringLiteral("IRRF"))
        + QStringLiteral(", 0 TOTALDEDUCOESCONSTRUCAO, 'True' TRIBUTADONOMUNICIPIO, :DADOS_IMPRESSAO DADOSIMPRESSAO,"
                         " N.ID_NOTA_FISCAL IDINTEGRACAO, N.ID_NOTA_FISCAL")
        + kSqlNfseOrigem;
}

// COUNT(*) OVER () repeats the number of titles on every row, so gerarNFSe can tell from the first
// row whether there is more than one before it writes anything.
const QString kSqlFaturaNFSe = QStringLiteral(
    "SELECT T.VALOR, T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO, COUNT(*) OVER () CONT"
    "  FROM KORVA_FIN.TITULO_RECEBER T JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.SEQUENCIAL_NOTA = R.SEQUENCIAL_NOTA_SAIDA"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO");

// The description stored with the electronic note's item wins over the service item's own; the
// left join keeps items that have no such counterpart.
const QString kSqlItensNFSeBirigui = QStringLiteral(
    "SELECT I.QUANTIDADE, NVL(IT.DESCRICAO, I.DESCRICAO) DESCRICAO, NS.CODIGO_ATIVIDADE_SERVICO CODATIVIDADE, I.VALOR_UNITARIO VALORUNITARIO,"
    "       I.ALIQUOTA_ISSQN_NFE ALIQUOTA, 'False' IMPOSTORETIDO"
    "  FROM KORVA_MAT.ITEM_NOTA_SERVICO I JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = I.SEQUENCIAL_NOTA_SAIDA"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"
    "  LEFT JOIN KORVA_NFE.ITEM_NOTA IT ON IT.ID_ITEM_NOTA = I.ID_ITEM_NOTA"
    " WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO");

// The comparison is exact and in capitals. The answer changes the query, the order of the blocks
// and the batch header, so enviarLoteNFSe and gerarNFSe both ask it about the same city parameter.
bool cidadeBirigui(const QString& cidade)
{
    return cidade == QLatin1String("BIRIGUI");
}

// A value as the RPS writes it: numbers with a decimal point and no trailing zeros, text as it is.
QString valorNfse(const db::Field& f)
{
    // 1500.0 becomes "1500" and 2.5 goes through "2.5000" to "2.5". At most four decimals survive,
    // so 0.12345 is rounded to four places.
    const QVariant v = f.value();
    // The numeric form applies to values held as a double; a number stored under another type
    // takes the text path below.
    if (v.typeId() == QMetaType::Double) {
        const double x = v.toDouble();
        // Whole numbers leave here as integers, because stripping zeros from the end of "100.0000"
        // would leave "100." with a dangling point. The 1e15 limit keeps the cast well inside the
        // range where a double holds integers exactly.
        if (x == std::floor(x) && std::fabs(x) < 1e15)
            return QString::number(qlonglong(x));
        return QString::number(x, 'f', 4).remove(QRegularExpression(QStringLiteral("0+$")));
    }
    // A line break inside a stored text would start another field of the RPS.
    return v.toString().replace(u'\r', u' ').replace(u'\n', u' ');
}

// Each non-null column but the last (the key) as NAME=value.
void nfseCamposTX2(db::Query& q, QStringList& linhas)
{
    for (int i = 0; i + 1 < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        if (!f.isNull())
            linhas << f.fieldName().toUpper() + u'=' + valorNfse(f);
    }
}

// The situation updates of one service invoice, committed at once.
void nfseBloco(const QString& bloco, const std::vector<QVariant>& valores, const QString& erro)
{
    // The blocks passed in carry their own COMMIT, which ends whatever transaction is open on that
    // connection. Code that must still be able to roll back cannot use this helper;
    // cancelarNFSeAutorizada writes its C with a plain UPDATE inside its own transaction.
    try {
        db::mainConnection().execute(bloco, valores);
    } catch (const db::Error& e) {
        // The caller's text says which change failed and the database's message follows on the
        // next line, so the log shows both.
        throw db::Error(erro + kCr + e.message());
    }
}

// Returns the text between an opening mark and the next closing parenthesis. For "rps(123)
// série(1)" and the mark "rps(", the value starts four characters after the match and ends before
// the parenthesis, giving "123". A missing mark or parenthesis gives an empty string, not an
// error.
QString nfseEntre(const QString& linha, const QString& inicio)
{
    const int i = linha.indexOf(inicio, 0, Qt::CaseInsensitive);
    if (i < 0)
        return {};
    const int a = i + inicio.size();
    const int f = linha.indexOf(u')', a);
    return f < 0 ? QString() : linha.mid(a, f - a).trimmed();
}

} // namespace

// Builds the grid on first use and does nothing on later calls, so gerenciarNFSe can call it each
// time without adding a second layout or duplicate columns.
void PaginaNFSe::montaPagina()
{
    if (!d->cxGridNFSeDBTb) {
        Private& n = *d;
        auto* l = new QVBoxLayout(n.TabSheetNFSe);
        auto* g = new ui::Grid(n.TabSheetNFSe, QStringLiteral("cxGridNFSeDBTb"));
        n.cxGridNFSeDBTb = g;
        g->setDataSource(&n.DS_NFSe);
        g->addColumn(QStringLiteral("SEL"), QStringLiteral("Sel."), ui::GridColumn::CheckBox);
        g->addColumn(QStringLiteral("MODELO"), QStringLiteral("Mod"));
        g->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Esp"));
        g->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"));
        g->addColumn(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"));
        g->addColumn(QStringLiteral("SITUACAO_NOTA"), QStringLiteral("Situação"));
        g->addColumn(QStringLiteral("MODO"), QStringLiteral("Modo"));
        g->addColumn(QStringLiteral("NOME_DEST"), QStringLiteral("Razão Social"));
        g->addColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"));
        g->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor"))->displayFormat = QStringLiteral("#,0.00");
        g->addColumn(QStringLiteral("ID_NOTA_FISCAL"), QStringLiteral("ID"));
        l->addWidget(g);
        // The SQL is set here once; later openings change the parameter alone, and
        // remarcarSelecaoNFSe relies on the last value when it closes and reopens the list.
        n.Q_NFSe.setSql(kSqlListaNFSe);
        // SEL is a CASE expression with no table column behind it. Cached updates let the tick
        // marks be edited and posted in the list without an update statement for the joined query.
        n.Q_NFSe.setCachedUpdates(true);
    }
}

// Despite its name, the argument is not a note's id: the list's SQL compares it with CHAVE in
// KORVA.CLAUSULA_IN, under which the caller has stored the ids to show. One call can therefore
// list many notes.
void PaginaNFSe::gerenciarNFSe(int id_nota_fiscal)
{
    Moldura& mo = moldura();
    db::Query& lista = d->Q_NFSe;
    montaPagina();
    mo.exibePaginaSozinha(d->TabSheetNFSe);
    mo.exibeBotao(Moldura::Botao::ExportaRomaneioExcel, false);
    mo.exibeBotao(Moldura::Botao::Comprovante, false);
    mo.exibePainel(Moldura::Painel::Selecao, true);
    // The query is closed before its parameter changes, so that the open below runs it again with
    // the new key.
    lista.close();
    lista.paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    lista.open();
    lista.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    mo.exibePainel(Moldura::Painel::Gerenciador, true);
    // With no rows there is no company to load parameters for, so the method ends before the modal
    // window is shown.
    if (lista.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        return;
    }
    // The company of the first row sets the parameters, and with them the city, CNPJ and
    // environment used for the whole list. The caller should therefore list notes of one company
    // per key.
    const double empresa = lista.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    // Must come before the calls that read parametros(), such as the contingency reasons three
    // lines below.
    mo.abreParametros(empresa);
    mo.configurarParametrosEDoc();
    mo.verificaVencimentoCertificado(QStringLiteral("nfse"));
    mo.carregarMotivosContingencia(mo.parametros().motivosContingencia);
    db::Query& vendas = mo.parametrosVendas();
    vendas.close();
    vendas.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    vendas.open();
    // When the company does not use the electronic note, the printing panel takes the place of the
    // operations panel and the window is shortened by the height of the hidden one. The else
    // branch restores both, since the same window may be opened again for another company.
    if (vendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() != 1) {
        mo.exibePainel(Moldura::Painel::Operacoes, false);
        mo.exibePainel(Moldura::Painel::Impressao, true);
        mo.resize(mo.largura(), 607 - mo.alturaPainel(Moldura::Painel::Operacoes));
        mo.habilitaBotao(Moldura::Botao::CancelaFormulario, false);
    } else {
        mo.exibePainel(Moldura::Painel::Operacoes, true);
        mo.exibePainel(Moldura::Painel::Impressao, false);
        mo.resize(mo.largura(), 600);
    }
    mo.showModal();
    carregarModosNFSe();
}

// A negative value inverts each mark, and zero or a positive value is written as it is. With -1, a
// row at 1 becomes 0 and a row at 0 becomes 1; with 1, every row ends marked.
void PaginaNFSe::marcarTodosNFSe(int valor)
{
    db::Query& q = d->Q_NFSe;
    // The buttons can be pressed before a list has been opened; there is nothing to walk then.
    if (!q.active())
        return;
    for (q.first(); !q.eof(); q.next()) {
        q.edit();
        db::Field& sel = q.fieldByName(QStringLiteral("SEL"));
        sel.setAsInteger(valor < 0 ? (sel.asInteger() == 1 ? 0 : 1) : valor);
        q.post();
    }
    // The walk moves the list's own cursor, so it is put back on the first row for the grid.
    q.first();
}

void PaginaNFSe::carregarModosNFSe()
{
    // The single mode: the confirmed one is left as it was (the combo is not changed here).
    moldura().preencheModos({QStringLiteral("Normal")}, false);
}

// Fills the status panel from the company's settings, with no request to the manager. The dashes
// stand in the SEFAZ and SCAN places, for which this page has no value, and the mode is fixed on
// index 0, the "Normal" entry loaded by carregarModosNFSe.
void PaginaNFSe::atualizarStatusNFSe()
{
    Moldura& mo = moldura();
    // The status is refreshed when the window has released it; otherwise the call leaves the panel
    // untouched. The lock taken just below is paired with encerraEsperaStatus at the end, so a new
    // exit between the two has to keep that pairing.
    if (!mo.statusLiberado())
        return;
    mo.bloqueiaStatus();
    mo.exibeInfoCertificado(QString());
    // The environment is the company's setting; the manager is not asked.
    mo.exibeAmbiente(mo.parametros().ambiente == 1 ? QStringLiteral("Produção") : QStringLiteral("Homologação"));
    mo.escolheModo(0);
    mo.habilitaModos(false);
    mo.exibeMotivoContingencia(false);
    mo.exibeSefaz(QStringLiteral("-"));
    mo.exibeScan(QStringLiteral("-"));
    mo.encerraEsperaStatus();
}

// Runs a send from start to end: validation, status panel, batch, boletos, then the list reloaded
// with the same rows marked. Errors end as red lines in the log and do not reach the caller,
// except db::Abort, which passes through unlogged.
void PaginaNFSe::enviarNFSe(db::Query& selecao)
{
    try {
        if (!gerenciador().validarSelecaoEnvio(QStringLiteral("E")))
            return;
        if (!selecao.isEmpty())
            atualizarStatusNFSe();
        // The log is cleared after validation, so a refused selection leaves the previous run's
        // messages in view.
        gerenciador().limpaLog();
        enviarLoteNFSe(selecao);
        gerenciador().exibirLog(QString());
        // The boletos of the authorised notes' titles; a failure there is a red line.
        try {
            // Has its own try block because the notes are already sent by now: a failure with a
            // boleto must not skip the reload of the list below.
            gerenciador().gerarBoletosNFe(selecao);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
        remarcarSelecaoNFSe(selecao);
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Reloads the list so that new situations show, then marks the rows of the given set again. The
// reload resets SEL to what the SQL computes, 1 for P and D and 0 otherwise, so a note that has
// just become A would lose its mark without this. Rows outside the set keep the computed value.
void PaginaNFSe::remarcarSelecaoNFSe(db::Dataset& conjunto)
{
    db::Query& lista = d->Q_NFSe;
    try {
        // The ids are copied out first, so that the loop after the reload depends neither on the
        // given set's cursor nor on the list's old rows.
        QList<QVariant> ids;
        for (conjunto.first(); !conjunto.eof(); conjunto.next())
            ids << conjunto.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
        lista.close();
        lista.open();
        for (const QVariant& id : ids) {
            // A note that is no longer in the reloaded list is passed over.
            if (!lista.locate(QStringLiteral("ID_NOTA_FISCAL"), id))
                continue;
            lista.edit();
            lista.fieldByName(QStringLiteral("SEL")).setAsInteger(1);
            lista.post();
        }
    } catch (const std::exception& e) {
        // A failed reload is reported in the log and not raised, because enviarLoteNFSe calls this
        // from inside its own error handler and must go on to the next reply.
        gerenciador().exibirLog(QString::fromUtf8(e.what()));
    }
}

// Works in two passes: one builds a single TX2 text from the marked notes, the other takes the
// manager's reply line by line. An error in the first pass leaves the method before the post, so
// nothing is sent; an error in the second affects its own line and the rest are still handled.
void PaginaNFSe::enviarLoteNFSe(db::Query& selecao)
{
    Moldura& mo = moldura();
    const QString cidade = mo.parametros().cidade;
    gerenciador().exibirLog(QStringLiteral("Montando lote de envio NFSe..."));
    QStringList lote{QStringLiteral("formato=tx2")};
    // The TX2 header names a pattern for the standard layout and omits it for Birigui, in step
    // with the query that gerarNFSe picks from the same city.
    if (!cidadeBirigui(cidade))
        lote << QStringLiteral("padrao=TecnoNFSe");
    lote << QStringLiteral("nomecidade=") + cidade;
    // The batch's RPS in order: the manager answers one line per RPS.
    QStringList numeros;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        TNFe rps;
        rps.id_nota = int(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger());
        // P is committed before anything is sent, so an interruption after the post leaves the
        // note in processing and not open for editing. resolverNFSe can then settle it from the
        // manager's own record.
        nfseBloco(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'P', usuario_transmissao = :1"
                                 " WHERE id_nota_fiscal = :2; COMMIT; END;"),
                  {UsuarioAtual().trimmed(), rps.id_nota}, QStringLiteral("Problemas ao setar a NFSe em processamento"));
        const QString numero = db::mainConnection()
                                   .scalar(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1"),
                                           {rps.id_nota})
                                   .toString();
        gerarNFSe(rps);
        lote << rps.NFe;
        // Appended in step with the RPS text: position i here must be the RPS that reply line i
        // refers to, as the key dialog takes its number from this list.
        numeros << numero;
        gerenciador().exibirLog(QStringLiteral("NFSe ") + numero + QStringLiteral(" adicionada ao lote."));
    }
    gerenciador().exibirLog(QStringLiteral("Enviando Lote...aguardando retorno..."));
    const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfse/envia"), {{QStringLiteral("arquivo"), lote.join(QStringLiteral("\r\n"))}});
    // Line ends are brought to one form before the split, so both CRLF and LF replies work and no
    // carriage return stays on the last field.
    QStringList linhas = QString(resposta).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // Blank lines would otherwise be handled as replies without a handle, and would shift the
    // later lines against numeros.
    linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    for (int i = 0; i < linhas.size(); ++i) {
        QString linha = linhas.at(i);
        try {
            // The manager already holds this RPS. The reply then carries its number and series,
            // not a handle to resolve, so the stored record is consulted and applied like a fresh
            // answer.
            if (linha.contains(QLatin1String("EspdManNFSeJaExiste"), Qt::CaseInsensitive)) {
                linha = consultarNFSeExistente(linha);
            } else {
                // The handle is the first field of the line, and the rest of the exchange depends
                // on it: both the resolve request and the consultation below use it. It is checked
                // before validaException so that an empty one gets its own message with the full
                // line.
                const QString handle = linha.section(mo.delimitador(), 0, 0).trimmed();
                if (handle.isEmpty())
                    throw db::Error(QStringLiteral("Retorno do Manager sem handle: ") + linha);
                edoc::validaException(linha, mo.delimitador());
                // One round trip made of two requests: the manager is asked to resolve the handle,
                // then the record is consulted to read the outcome. The resolve reply itself is
                // checked and then dropped. It is a lambda because the same round runs again after
                // a key is applied.
                const auto resolve = [&] {
                    const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfse/resolve"),
                                                            {{QStringLiteral("NomeCidade"), cidade}, {QStringLiteral("Handle"), handle}});
                    edoc::validaException(resposta, mo.delimitador());
                    return consultarNFSePorHandle(handle);
                };
                linha = resolve();
                edoc::validaException(linha, mo.delimitador());
                // The key dialog only for an RPS the city hall rejected without its key (the
                // batch's RPS in the order sent): a key applied there is resolved again.
                const TRetornoManager consultado = interpretarRetornoNFSe(linha);
                // D comes from the word REJEITADA. A rejection that does carry a protocol skips
                // the dialog and goes straight to aplicarRetornoNFSe.
                if (consultado.situacao == QLatin1String("D") && consultado.protocolo.isEmpty()) {
                    // If the manager answers more lines than there were RPS, the extra ones get an
                    // empty number instead of an index outside the list.
                    const QString rps = i < numeros.size() ? numeros.at(i) : QString();
                    bool aplicada = false;
                    // When this hook is set it decides in place of the dialog, so the flow can run
                    // without a window; what it returns counts like the dialog's Ok.
                    if (informaChaveNFSe) {
                        aplicada = informaChaveNFSe(rps);
                    } else {
                        TF_eDocSetaChaveNFSe chave(&gerenciador(), mo.parametros().empresa);
                        chave.setNumeroRps(rps);
                        aplicada = chave.showModal() == ui::ModalResult::Ok;
                    }
                    // If the dialog is cancelled, the rejected reply stays in linha and is applied
                    // below, which discards the RPS at the manager and puts the note back to D.
                    if (aplicada)
                        linha = resolve();
                }
            }
            // Checked again because linha may have been replaced since the last check, by the
            // consultation of an existing RPS or by the second resolve.
            edoc::validaException(linha, mo.delimitador());
            const TRetornoManager r = interpretarRetornoNFSe(linha);
            aplicarRetornoNFSe(r);
            gerenciador().exibirRetornoDocumento(r, QStringLiteral("NFS-e"));
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
            // Reloads the list at once, so a note whose reply failed shows the situation now
            // stored, normally the P written before the send, while the loop goes on.
            remarcarSelecaoNFSe(selecao);
        }
    }
}

// Fills rNFe.NFe with the TX2 lines of one note, discarding what was there; id_nota must be set by
// the caller. The order of the commands matters. The standard layout is fields, printer, e-mail
// fields and SALVARRPS. Birigui closes the RPS before the e-mail fields and puts its invoice and
// service blocks in between.
void PaginaNFSe::gerarNFSe(TNFe& rNFe)
{
    Moldura& mo = moldura();
    rNFe.NFe.clear();
    rNFe.NFe << QStringLiteral("INCLUIRRPS");
    const QVariant dadosImpressao = dadosImpressaoNFSe(rNFe.id_nota);
    const bool birigui = cidadeBirigui(mo.parametros().cidade);
    db::Query tags(birigui ? sqlTagsNFSeBirigui() : sqlTagsNFSe());
    tags.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(rNFe.id_nota);
    // Without titles, Birigui binds null, so the column is null and its line is left out. The
    // standard query always appends the note's remarks to this value, so a single blank is bound
    // and the line reads, for example, "DADOSIMPRESSAO= |Observacao=texto".
    if (birigui && dadosImpressao.isNull())
        tags.paramByName(QStringLiteral("DADOS_IMPRESSAO")).clear();
    else
        tags.paramByName(QStringLiteral("DADOS_IMPRESSAO")).setAsString(dadosImpressao.isNull() ? QStringLiteral(" ") : dadosImpressao.toString());
    tags.open();
    // Raised before any field is written. It leaves enviarLoteNFSe as well, so one note without
    // source data stops the whole batch before it is posted.
    if (tags.isEmpty())
        throw db::Error(QStringLiteral("NFSe %1 não encontrada para montar o RPS.").arg(rNFe.id_nota));
    nfseCamposTX2(tags, rNFe.NFe);
    // Has to stand before SALVARRPS, since the printer is one more field of the open RPS.
    adicionarImpressoraTX2(rNFe);
    if (!birigui) {
        rNFe.NFe << edoc::camposEmailNFSe(rNFe.id_nota);
        rNFe.NFe << QStringLiteral("SALVARRPS");
    } else {
        rNFe.NFe << QStringLiteral("SALVARRPS");
        db::Query faturas(kSqlFaturaNFSe);
        faturas.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(rNFe.id_nota);
        faturas.open();
        // A single title gets no block of its own: its number, value and due date are already in
        // the print data from dadosImpressaoNFSe. With two or more, that text says "Parcelado" in
        // place of a date, and these blocks carry each due date.
        if (!faturas.isEmpty() && faturas.fieldByName(QStringLiteral("CONT")).asInteger() > 1)
            for (faturas.first(); !faturas.eof(); faturas.next())
                rNFe.NFe << QStringLiteral("INCLUIRFATURA") << QStringLiteral("NumFatura=") + faturas.fieldByName(QStringLiteral("NUMERO_TITULO")).asString()
                         << QStringLiteral("VencimentoFatura=") + faturas.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asString()
                         << QStringLiteral("ValorFatura=") + valorNfse(faturas.fieldByName(QStringLiteral("VALOR")))
                         << QStringLiteral("SALVARFATURA");
        db::Query itens(kSqlItensNFSeBirigui);
        itens.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(rNFe.id_nota);
        itens.open();
        for (itens.first(); !itens.eof(); itens.next()) {
            rNFe.NFe << QStringLiteral("INCLUIRSERVICO");
            nfseCamposTX2(itens, rNFe.NFe);
            rNFe.NFe << QStringLiteral("SALVARSERVICO");
        }
        rNFe.NFe << edoc::camposEmailNFSe(rNFe.id_nota);
    }
    // The RPS is kept with the note; a failed store does not stop the send.
    try {
        db::mainConnection().execute(QStringLiteral("UPDATE KORVA_NFE.NOTA_FISCAL SET ARQUIVO_TX2 = :1 WHERE ID_NOTA_FISCAL = :2"),
                                     {rNFe.NFe.join(QStringLiteral("\r\n")), rNFe.id_nota});
    } catch (const db::Error&) {
    }
}

// Builds the billing text printed on the note, as NAME=value pairs separated by bars. Two titles
// of 100.00 and 50.00 give ValorTotalLiquido=150.00, the greater title number and
// DataVencimentoFatura=Parcelado; a single title gives its own due date. The result is a null
// QVariant when the note has no titles, and gerarNFSe treats that differently for each pattern.
QVariant PaginaNFSe::dadosImpressaoNFSe(double id_nota)
{
    db::Query t(QStringLiteral(
        "SELECT MAX(T.NUMERO_TITULO) NUMERO, SUM(T.VALOR) VALOR, COUNT(*) QTDE, MAX(T.DATA_VENCIMENTO) VENCIMENTO,"
        "       MAX(NVL(C.ENDERECO_COBRANCA, C.ENDERECO)) ENDERECO"
        "  FROM KORVA_FIN.TITULO_RECEBER T JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
        "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.SEQUENCIAL_NOTA = R.SEQUENCIAL_NOTA_SAIDA"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
        " WHERE N.ID_NOTA_FISCAL = :id"));
    t.paramByName(QStringLiteral("id")).setAsFloat(id_nota);
    t.open();
    // An aggregate query without GROUP BY gives one row even when nothing matches, so the count of
    // zero is what reveals a note without titles.
    if (t.isEmpty() || t.fieldByName(QStringLiteral("QTDE")).asInteger() == 0)
        return {};
    const double valor = t.fieldByName(QStringLiteral("VALOR")).asFloat();
    const QString extenso = db::mainConnection().scalar(QStringLiteral("SELECT KORVA.EXTENSO(:1) FROM DUAL"), {valor}).toString().trimmed();
    // The latest due date means something for the print when it belongs to the one title; with
    // several it would hide the earlier instalments.
    const bool uma = t.fieldByName(QStringLiteral("QTDE")).asInteger() == 1;
    return QStringLiteral("NumeroFatura=") + t.fieldByName(QStringLiteral("NUMERO")).asString() + QStringLiteral("|ValorTotalLiquido=")
           + QString::number(valor, 'f', 2) + QStringLiteral("|DataVencimentoFatura=")
           + (uma ? t.fieldByName(QStringLiteral("VENCIMENTO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Parcelado"))
           + QStringLiteral("|PrestacaoServ=xxxxx|ValorExtenso=") + extenso + QStringLiteral("|EndCobranca=")
           + t.fieldByName(QStringLiteral("ENDERECO")).asString();
}

// Adds the user's printer to the open RPS, or nothing. Setting 0 turns it off; setting 1 also
// needs a printer chosen in the window, so an index of 0 or less adds no line; another value, such
// as 2, uses the stored printer without looking at that index.
void PaginaNFSe::adicionarImpressoraTX2(TNFe& rNFe)
{
    Moldura& mo = moldura();
    db::Query& preferencias = mo.preferenciasUsuario();
    // Reopened for each RPS, so a preference changed while the window is open applies to the next
    // note.
    preferencias.close();
    preferencias.open();
    if (preferencias.isEmpty())
        return;
    const qint64 usa = preferencias.fieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC")).asInteger();
    if (usa == 0 || (usa == 1 && mo.indiceImpressoraEDoc() <= 0))
        return;
    const QString impressora = preferencias.fieldByName(QStringLiteral("IMPRESSORA")).asString();
    // A blank name is left out instead of being sent as an empty IMPRESSORA field.
    if (!impressora.trimmed().isEmpty())
        rNFe.NFe << QStringLiteral("IMPRESSORA=") + impressora;
}

// The handle is the manager's own identifier, so this is the direct way to the record just sent.
// The three consultations ask for the same fields, which lets interpretarRetornoNFSe read any of
// their replies.
QString PaginaNFSe::consultarNFSePorHandle(const QString& handle)
{
    return moldura().cliente().get(kNfseConsulta + QStringLiteral("?Campos=") + kNfseCampos + QStringLiteral("&visao=TspdNFSe&Filtro=handle=")
                          + QString::fromLatin1(edoc::CodificaValor(handle)));
}

QString PaginaNFSe::consultarNFSePorIntegracao(double id)
{
    // The id travels as a double and is cast to an integer before it becomes text. QString::number
    // on a double keeps six significant digits by default, so 1234567 would go out as
    // "1.23457e+06" and match nothing. The value matches the IDINTEGRACAO written in the RPS,
    // which is ID_NOTA_FISCAL.
    return moldura().cliente().get(kNfseConsulta + QStringLiteral("?Campos=") + kNfseCampos
                          + QStringLiteral("&visao=TspdNFSe&Filtro=idintegracao=") + QString::number(qlonglong(id)));
}

// Finds a record without the integration id, by what identifies an RPS to the city: issuer, number
// and series. The plus signs in "+and+" are the spaces of the filter within the query string, so
// they stay outside CodificaValor, which is applied to the values alone.
QString PaginaNFSe::consultarNFSePorRps(const QString& cnpj, const QString& nrps, const QString& serie)
{
    return moldura().cliente().get(kNfseConsulta + QStringLiteral("?Campos=") + kNfseCampos + QStringLiteral("&Visao=TspdNFSe&Filtro=cnpj=")
                          + QString::fromLatin1(edoc::CodificaValor(cnpj)) + QStringLiteral("+and+nrps=")
                          + QString::fromLatin1(edoc::CodificaValor(nrps)) + QStringLiteral("+and+serie=")
                          + QString::fromLatin1(edoc::CodificaValor(serie)));
}

// Takes the RPS number and series out of the manager's refusal text, so a reply containing
// "rps(123)" and "série(1)" leads to a query for number 123 in series 1. The CNPJ comes from the
// company's parameters. If a mark is missing, its value goes into the filter empty.
QString PaginaNFSe::consultarNFSeExistente(const QString& linha)
{
    const QString rps = nfseEntre(linha, QStringLiteral("rps("));
    const QString serie = nfseEntre(linha, QStringLiteral("série("));
    return consultarNFSePorRps(moldura().parametros().cnpj, rps, serie);
}

// The manager reports no match in words, so the test looks for "NENHUM" in any case. An empty
// reply counts as found here and is then refused by interpretarRetornoNFSe, since it splits into
// one field and four are needed.
bool PaginaNFSe::nfseLocalizada(const QString& retorno)
{
    return !retorno.toUpper().contains(QLatin1String("NENHUM"));
}

// Turns one consultation reply into a TRetornoManager without touching the database, so a caller
// can inspect the outcome first, as the key dialog and the cancellation do.
TRetornoManager PaginaNFSe::interpretarRetornoNFSe(const QString& retorno)
{
    // The eleven consult fields in the order asked: nprotocolo, idintegracao, motivo,
    // situacao, envemail, email, dtCancelamento, dtAutorizacao, nrps, serie, nprotcanc.
    const QStringList f = retorno.trimmed().split(moldura().delimitador());
    // The situation is the fourth field, so a shorter reply cannot be judged and is raised with
    // its full text. Later fields may be missing: campo gives an empty string for them.
    if (f.size() < 4)
        throw db::Error(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! ") + kCr + retorno);
    auto campo = [&](int i) { return i < f.size() ? f.at(i).trimmed() : QString(); };
    TRetornoManager r;
    r.retorno_completo = retorno;
    r.protocolo = campo(0);
    r.chaveAcesso = campo(1);
    r.descricaoRetorno = campo(2);
    const QString palavra = campo(3).toUpper();
    r.eMailEnviado = campo(4);
    r.destinatariosEmail = campo(5);
    r.dataCancelamento = campo(6);
    r.dataAutorizacao = campo(7);
    r.numero_documento = campo(8);
    r.serie_documento = campo(9);
    r.protocoloCancelamento = campo(10);
    bool ok = false;
    // The second field is the integration id, which is the note's own id. If it is empty or not a
    // number, id_documento keeps its initial value, and aplicarRetornoNFSe refuses a value that is
    // not positive.
    const qint64 id = r.chaveAcesso.toLongLong(&ok);
    if (!r.chaveAcesso.isEmpty() && ok)
        r.id_documento = double(id);
    // The manager's words become the one-letter situations stored with the note. A rejection
    // becomes D, which opens the note for correction and a new send. An unlisted word is kept in
    // capitals; aplicarRetornoNFSe has no branch for it and leaves the note unchanged.
    if (palavra == QLatin1String("AUTORIZADA"))
        r.situacao = QStringLiteral("A");
    else if (palavra == QLatin1String("CANCELADA"))
        r.situacao = QStringLiteral("C");
    else if (palavra == QLatin1String("DENEGADA"))
        r.situacao = QStringLiteral("G");
    else if (palavra == QLatin1String("REJEITADA"))
        r.situacao = QStringLiteral("D");
    else if (palavra == QLatin1String("REGISTRADA") || palavra == QLatin1String("PENDENTE"))
        r.situacao = QStringLiteral("P");   // still with the city hall: kept in processing
    else
        r.situacao = palavra;
    r.descricaoSituacao = campo(3);
    // Gives the log something to show when the city hall sent no reason, by repeating the
    // situation as the manager wrote it.
    if (r.descricaoRetorno.isEmpty())
        r.descricaoRetorno = r.descricaoSituacao;
    return r;
}

// Stores the outcome of a reply, in a separately committed block for each situation. Both the send
// and resolverNFSe end here, so a change to one branch affects both.
void PaginaNFSe::aplicarRetornoNFSe(const TRetornoManager& r)
{
    const double id = r.id_documento;
    // An update by a missing id would touch no row and look like success, so the reply is raised
    // in full instead.
    if (id <= 0)
        throw db::Error(QStringLiteral("Retorno do Manager sem código de integração: ") + r.retorno_completo);
    if (r.situacao == QLatin1String("A")) {
        // An absent date is bound as null, for which TO_DATE yields null and NVL falls back to the
        // database's current time; the same device serves the cancellation date below. A date that
        // is present must follow the day, month, year order of the mask, or the update fails.
        nfseBloco(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'A', numero_protocolo = :1,"
                                 " data_autorizacao = NVL(TO_DATE(:2, 'dd/MM/YYYY HH24:MI:ss'), SYSDATE) WHERE id_nota_fiscal = :3; COMMIT; END;"),
                  {r.protocolo, r.dataAutorizacao.isEmpty() ? QVariant() : QVariant(r.dataAutorizacao), id},
                  QStringLiteral("Problemas ao setar a NFSe para Autorizada"));
    } else if (r.situacao == QLatin1String("G")) {
        // A denial goes through the package procedure, not a plain change of the situation column
        // like the other branches.
        nfseBloco(QStringLiteral("BEGIN korva_nfe.pkg_nota_fiscal.denegar_nfe_facade(:1); COMMIT; END;"), {id},
                  QStringLiteral("Problemas ao setar a situação da NFSe para Denegada!"));
    } else if (r.situacao == QLatin1String("C")) {
        nfseBloco(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'C', protocolo_cancelamento = :1,"
                                 " data_cancelamento = NVL(TO_DATE(:2, 'dd/MM/YYYY HH24:MI:ss'), SYSDATE) WHERE id_nota_fiscal = :3; COMMIT; END;"),
                  {r.protocoloCancelamento.isEmpty() ? QVariant() : QVariant(r.protocoloCancelamento),
                   r.dataCancelamento.isEmpty() ? QVariant() : QVariant(r.dataCancelamento), id},
                  QStringLiteral("Problemas ao setar a NFSe para Cancelada"));
    } else if (r.situacao == QLatin1String("P")) {
        nfseBloco(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'P', usuario_transmissao = :1"
                                 " WHERE id_nota_fiscal = :2; COMMIT; END;"),
                  {UsuarioAtual().trimmed(), id}, QStringLiteral("Problemas ao setar a NFSe em processamento"));
    } else if (r.situacao == QLatin1String("D")) {
        // The manager's copy is discarded before the note goes back to D. If the discard fails it
        // throws, D is not written and the note keeps its situation, so it is not reopened while
        // the rejected RPS is still at the manager.
        descartarNFSe(id);
        nfseBloco(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = :1; COMMIT; END;"), {id},
                  QStringLiteral("Problemas ao setar a NFSe em digitação"));
    }
}

// Asks for the handle field alone and for one record, so the trimmed reply is the handle itself
// with no splitting. Discarding and e-mailing use it because they start from the note's id, while
// those services expect the handle.
QString PaginaNFSe::obterHandleNFSe(double id)
{
    Moldura& mo = moldura();
    const QString r = mo.cliente().get(kNfseConsulta + QStringLiteral("?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=")
                                    + QString::fromLatin1(edoc::CodificaValor(mo.parametros().cnpj)) + QStringLiteral("+and+idintegracao=")
                                    + QString::number(qlonglong(id)));
    // Without this check the manager's "nothing found" sentence would be passed on as if it were a
    // handle.
    if (r.toUpper().contains(QLatin1String("NENHUM")))
        throw db::Error(QStringLiteral("NFSe não encontrada no Manager e-Doc! CNPJ ") + mo.parametros().cnpj
                        + QStringLiteral("Código Integração: ") + QString::number(qlonglong(id)));
    return r.trimmed();
}

// Removes the note's RPS from the manager. A note the manager does not know also ends as an error,
// since obterHandleNFSe raises one, and failures carry a prefix saying that the discard was the
// step that failed.
void PaginaNFSe::descartarNFSe(double id)
{
    Moldura& mo = moldura();
    try {
        const QString handle = obterHandleNFSe(id);
        const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfse/descarta"),
                                         {{QStringLiteral("NomeCidade"), mo.parametros().cidade}, {QStringLiteral("handle"), handle}});
        edoc::validaException(r, mo.delimitador());
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!") + QString::fromUtf8(e.what()));
    }
}

// Brings the marked notes into line with what the manager knows, without sending them. Each note
// has its own try block, so one that fails is logged in red and the next is still consulted.
void PaginaNFSe::resolverNFSe(db::Query& selecao)
{
    Moldura& mo = moldura();
    if (!gerenciador().validarSelecaoEnvio(QStringLiteral("R")) || selecao.isEmpty())
        return;
    atualizarStatusNFSe();
    gerenciador().limpaLog();
    gerenciador().exibirLog(QStringLiteral("Resolvendo..."));
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const double id = selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        const QString numero = selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
        try {
            gerenciador().exibirLog(QStringLiteral("NFSe ") + numero);
            gerenciador().exibirLog(QStringLiteral("Consultando primeira tentativa..."));
            // The first attempt goes by the note's id. The second, by issuer, number and series,
            // can find an RPS that the manager holds under a different integration id or none.
            QString r = consultarNFSePorIntegracao(id);
            edoc::validaException(r, mo.delimitador());
            if (!nfseLocalizada(r)) {
                gerenciador().exibirLog(QStringLiteral("  NFSe não localizada..."));
                gerenciador().exibirLog(QStringLiteral("Consultando segunda tentativa......"));
                r = consultarNFSePorRps(mo.parametros().cnpj, numero, selecao.fieldByName(QStringLiteral("SERIE")).asString());
                edoc::validaException(r, mo.delimitador());
            }
            // Tests whichever reply came last, so a hit from either attempt takes the same road.
            if (nfseLocalizada(r)) {
                gerenciador().exibirLog(QStringLiteral("Resolvendo NFSe..."));
                const TRetornoManager ret = interpretarRetornoNFSe(r);
                aplicarRetornoNFSe(ret);
                gerenciador().exibirRetornoDocumento(ret, QStringLiteral("NFS-e"));
            } else {
                // Neither attempt found the note, so there is no RPS to discard and the note goes
                // straight back to D, ready to be sent again.
                nfseBloco(QStringLiteral("BEGIN UPDATE korva_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = :1; COMMIT; END;"), {id},
                          QStringLiteral("Problemas ao setar a NFSe em digitação"));
                gerenciador().exibirLog(QStringLiteral("  NFSe não localizada, envie-a novamente..."));
            }
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
        }
    }
    gerenciador().exibirLog(QString());
    // Runs once after the loop, so the list is reloaded a single time however many notes were
    // resolved.
    remarcarSelecaoNFSe(selecao);
}

// Checks the whole selection before the first e-mail goes out, so one refused note stops the run
// with nothing sent. The refused numbers are gathered into one message, and db::abort then leaves
// through the callers.
void PaginaNFSe::verificaSelecaoReenviarEmailNFSe(db::Query& selecao)
{
    QStringList recusadas;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const QString s = selecao.fieldByName(QStringLiteral("SITUACAO")).asString();
        if (!s.startsWith(u'A') && !s.startsWith(u'C'))
            recusadas << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    if (!recusadas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Para a(s) NFSe(s) ") + recusadas.join(u',')
                              + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de NFSes "
                                               "Autorizadas ou Canceladas! "));
        db::abort();
    }
    // An empty selection passes the loop with no refusals, so it needs its own test and message.
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "));
        db::abort();
    }
}

void PaginaNFSe::gerenciaReenvioemailsNFSe(db::Query& selecao)
{
    // The destructor enables the buttons again on whatever way the method is left: an answer of
    // No, the abort raised by the check below, or the normal end. It is declared before the check
    // for that reason.
    struct Reabilita {
        TF_eDoc& j;
        ~Reabilita() { j.habilitaBotoesNFe(true); }
    } reabilita{gerenciador()};
    verificaSelecaoReenviarEmailNFSe(selecao);
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da NFS-e?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    gerenciador().limpaLog();
    gerenciador().habilitaBotoesNFe(false);
    // enviarEmailNFSe reports ordinary failures itself, so the loop reaches the remaining notes
    // after one of them fails.
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailNFSe(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat(), selecao.fieldByName(QStringLiteral("NOME_DEST")).asString(),
                        selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                        selecao.fieldByName(QStringLiteral("ID_ENTIDADE_DEST")).asFloat());
}

// Sends one request for each "FA" address of the recipient. A failure at one address ends the loop
// for this note, so its remaining addresses are not tried, but it does not reach the caller's loop
// over the notes.
void PaginaNFSe::enviarEmailNFSe(double id, const QString& nome, const QString& numero, double idEntidade)
{
    Moldura& mo = moldura();
    try {
        const QString assunto = QStringLiteral("Envio de Nota de Serviço Eletronica - ") + numero;
        const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ") + numero;
        gerenciador().exibirLog(QStringLiteral("Configurando envio de email..."));
        gerenciador().exibirLog(QStringLiteral("Carregando parâmetros..."));
        db::Query email(QStringLiteral("SELECT ID_ENTIDADE, EMAIL, TIPO_MAIL FROM KORVA_VEN.ENTIDADE_EMAIL"
                                       " WHERE ID_ENTIDADE = :id AND TIPO_MAIL = 'FA'"));
        email.paramByName(QStringLiteral("id")).setAsFloat(idEntidade);
        email.open();
        // Without an address this red line is the whole outcome: the loop below has no rows, and
        // the manager is not called.
        if (email.isEmpty())
            gerenciador().exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :") + numero, ResultColor::Red);
        for (email.first(); !email.eof(); email.next()) {
            const QString handle = obterHandleNFSe(id);
            gerenciador().exibirLog(QStringLiteral("Enviando email..."));
            // simplified trims the stored address and reduces inner runs of whitespace, line
            // breaks included, to single spaces.
            const QString r = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfse/email"),
                                             {{QStringLiteral("EmailTomador"), email.fieldByName(QStringLiteral("EMAIL")).asString().simplified()},
                                              {QStringLiteral("Handle"), handle},
                                              {QStringLiteral("CNPJ"), mo.parametros().cnpj},
                                              {QStringLiteral("NomeCidade"), mo.parametros().cidade},
                                              {QStringLiteral("Assunto"), assunto},
                                              {QStringLiteral("Texto"), texto}});
            gerenciador().exibirLog(QStringLiteral("Recuperando retorno..."));
            edoc::validaException(r, mo.delimitador());
            // A reply of "OK,enviado" for note 15 is logged as "enviado! Nota: 15 ! Destinatário
            // :" followed by the recipient's name.
            gerenciador().exibirLog(QString(r).remove(QStringLiteral("OK,")).trimmed() + QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :") + nome,
                      ResultColor::Green);
        }
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        gerenciador().habilitaBotoesNFe(true);
        gerenciador().exibirLog(QString::fromUtf8(e.what()), ResultColor::Red);
    }
}

// Cancels one authorised note at both ends. The local changes run first inside a transaction, the
// manager is asked next, and the transaction is committed when a new consultation confirms the
// cancellation. A failure is shown to the user and then raised again, so the caller also learns of
// it.
void PaginaNFSe::cancelarNFSeAutorizada(double id)
{
    Moldura& mo = moldura();
    db::Query nota(QStringLiteral("SELECT ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SERIE, NVL(SITUACAO, ' ') SITUACAO,"
                                  "       NVL(DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :id"));
    nota.paramByName(QStringLiteral("id")).setAsFloat(id);
    nota.open();
    // The window decides whether this note may be cancelled, and it does so before the transaction
    // begins or any request goes out. A note that was not found is passed with an empty situation.
    if (!gerenciador().podeCancelarAutorizada(id, nota.isEmpty() ? QString() : nota.fieldByName(QStringLiteral("SITUACAO")).asString()))
        return;
    const QString numero = nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    gerenciador().exibirLog(QStringLiteral("Configurando Cancelamento..."));
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    try {
        // The database side and the recording of C are one transaction: a refused request
        // leaves the NFS-e authorised.
        db::TransactionIfNone tx(banco);
        // Runs ahead of the request, so a database refusal stops the cancellation before the
        // manager hears of it.
        gerenciador().executarCancelamentoNFe(id, nota.fieldByName(QStringLiteral("DATA_CANCELAMENTO")).asDateTime());
        gerenciador().exibirLog(QStringLiteral("Carregando dados Cancelamento..."));
        gerenciador().exibirLog(QStringLiteral("Recebendo Retorno..."));
        const QString resposta = mo.cliente().post(QStringLiteral("/ManagerAPIWeb/nfse/cancela"),
                                                {{QStringLiteral("NomeCidade"), mo.parametros().cidade},
                                                 {QStringLiteral("SerieRPS"), nota.fieldByName(QStringLiteral("SERIE")).asString()},
                                                 {QStringLiteral("NumRPS"), numero},
                                                 {QStringLiteral("IDIntegracao"), QString::number(qlonglong(id))},
                                                 {QStringLiteral("CNPJ"), mo.parametros().cnpj},
                                                 {QStringLiteral("Grupo"), mo.parametros().grupo}});
        edoc::validaException(resposta, mo.delimitador());
        // The manager's word on the note, as for an NF-e: C only when it reports it cancelled.
        const QString consulta = consultarNFSePorIntegracao(id);
        edoc::validaException(consulta, mo.delimitador());
        // A note the manager cannot find gives an empty return, whose situation is not C, so it
        // takes the same refused road; its empty description is then worded as "não localizada".
        const TRetornoManager r = nfseLocalizada(consulta) ? interpretarRetornoNFSe(consulta) : TRetornoManager{};
        if (r.situacao != QLatin1String("C")) {
            gerenciador().exibirLog(QString(), ResultColor::Green);
            gerenciador().exibirLog(QStringLiteral("NFSe: ") + numero + QStringLiteral(" não foi cancelada; o Manager a consulta como \"")
                          + (r.descricaoSituacao.isEmpty() ? QStringLiteral("não localizada") : r.descricaoSituacao) + QStringLiteral("\". ")
                          + resposta.trimmed().section(mo.delimitador(), 1),
                      ResultColor::Red);
            return;   // the transaction rolls back: the NFS-e stays authorised
        }
        // The date is filled when it is still null, so one already set by the cancellation step
        // above is kept. The write belongs to the open transaction and takes effect with the
        // commit below.
        db::Query grava(QStringLiteral("UPDATE KORVA_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = NVL(DATA_CANCELAMENTO, SYSDATE),"
                                       " USUARIO_CANCELAMENTO = :usuario WHERE ID_NOTA_FISCAL = :id"));
        grava.paramByName(QStringLiteral("usuario")).setAsString(UsuarioAtual().trimmed());
        grava.paramByName(QStringLiteral("id")).setAsFloat(id);
        grava.execSQL();
        tx.commit();
        // The message is stored in the window, logged from there and then cleared, so it does not
        // linger for the next cancellation.
        gerenciador().setMensagemCancelamento(QStringLiteral("Cancelamento de NFSe feito com sucesso!"));
        gerenciador().exibirLog(QString(), ResultColor::Green);
        gerenciador().exibirLog(gerenciador().mensagemCancelamento(), ResultColor::Green);
        gerenciador().setMensagemCancelamento({});
    } catch (const db::Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = QString::fromUtf8(e.what());
        edoc::janela::mostraErroCancelamentoNFe(mo.parametrosVendas(), mensagem);
        // Raised as db::Error whatever the original type was, so callers see one kind of failure
        // with the same message the user was shown.
        throw db::Error(mensagem);
    }
}

// Asks the manager for the address of the note's XML, downloads it and saves it as the note's
// number plus ".xml". Each doubtful answer is raised as an error before the target file is opened,
// so a failed download leaves no file behind.
void PaginaNFSe::exportarXmlNFSe(const QString& pasta, double id_nota)
{
    Moldura& mo = moldura();
    db::Query nota(kSqlNFSeExportacao);
    nota.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(id_nota);
    nota.open();
    if (nota.isEmpty())
        throw db::Error(QStringLiteral("NFS-e %1 não encontrada.").arg(qint64(id_nota)));
    const QString numero = nota.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().trimmed();
    // The number names the file: only digits, so that it cannot leave the folder.
    if (numero.isEmpty() || SomenteNumeros(numero) != numero)
        throw db::Error(QStringLiteral("Número da NFS-e inválido: ") + numero);
    // The export can be called without the page's list, or for a note of another company. The
    // city, CNPJ and delimiter used below must belong to this note's company, so its parameters
    // are loaded when they are not the current ones.
    if (!mo.parametrosAbertos() || mo.parametros().empresa != nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat())
        mo.abreParametros(nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    const QString emissao = nota.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    // One document: its own number is the range's first and last.
    const QString endereco = mo.cliente()
                                 .post(QStringLiteral("/ManagerAPIWeb/nfse/exportaxml"),
                                       {{QStringLiteral("DtInicial"), emissao},
                                        {QStringLiteral("DtFinal"), emissao},
                                        {QStringLiteral("NInicial"), numero},
                                        {QStringLiteral("NFinal"), numero},
                                        {QStringLiteral("Tipo"), QStringLiteral("EMISSAO")},
                                        {QStringLiteral("NomeCidade"), mo.parametros().cidade},
                                        {QStringLiteral("URL"), QStringLiteral("1")},
                                        {QStringLiteral("CNPJ"), mo.parametros().cnpj}})
                                 .trimmed();
    // Checked before the address is parsed, so a refusal by the manager appears with its own
    // message and not as a bad address.
    edoc::validaException(endereco, mo.delimitador());
    // Only the manager's own host and port: the reply must not send the workstation elsewhere.
    const QUrl url(endereco, QUrl::StrictMode);
    // An omitted port is replaced by its scheme's default before comparing. An http address with
    // no port therefore matches a server given with :80, while an https one on the same host
    // counts as 443 and is refused against it. The host is compared without regard to case, and
    // other schemes, such as file, are refused.
    const QUrl servidor(mo.cliente().ServerURL());
    auto porta = [](const QUrl& u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()
        || url.host().compare(servidor.host(), Qt::CaseInsensitive) != 0 || porta(url) != porta(servidor))
        throw db::Error(QStringLiteral("O endereço do XML informado pelo Manager eDoc não pertence ao servidor configurado: ")
                        + endereco.left(200));
    platform::net::HttpRequest pedido;
    pedido.url = url.toString();
    const platform::net::HttpReply resposta = platform::net::send(pedido);
    const QString xml = QString::fromUtf8(resposta.body);
    // A failed status or a body that does not begin with "<", such as a plain text message, is
    // refused here, before it can be saved under an .xml name.
    if (resposta.status < 200 || resposta.status >= 300 || !xml.trimmed().startsWith(u'<'))
        throw db::Error(QStringLiteral("O arquivo informado pelo Manager eDoc não é um XML."));
    if (!QDir(pasta).exists())
        throw db::Error(QStringLiteral("A pasta %1 não existe.").arg(pasta));
    // QSaveFile writes to a temporary file and puts it in place on commit. If the write falls
    // short, an XML exported earlier under the same name stays as it was.
    QSaveFile arquivo(QDir(pasta).filePath(numero + QStringLiteral(".xml")));
    const QByteArray bytes = xml.toUtf8();
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
}

PaginaNFSe::PaginaNFSe(TF_eDoc& gerenciador) : PaginaEDoc(gerenciador), d(std::make_unique<Private>())
{
    // The tab is there from the window's start; its grid comes with montaPagina.
    d->TabSheetNFSe = moldura().adicionaPagina(QStringLiteral("TabSheetNFSe"), QStringLiteral("NFSe"));
}

PaginaNFSe::~PaginaNFSe() = default;

bool PaginaNFSe::ativa() { return moldura().paginaVisivel(d->TabSheetNFSe); }

// The grid pointer is null until montaPagina has run, so users of this entry must allow for a page
// whose list has not been opened yet. The tab and the query exist from construction.
std::vector<PaginaEDoc::Lista> PaginaNFSe::listas() { return {{QString(), d->TabSheetNFSe, &d->Q_NFSe, d->cxGridNFSeDBTb}}; }

db::Query& PaginaNFSe::selecionar() { return gerenciador().selecionarNFSe(); }

// Registers the factory under the key "nfse"; the page object itself is created later, for the
// window passed to the factory.
void RegistraNFSe()
{
    RegistraPaginaEDoc(QStringLiteral("nfse"), [](TF_eDoc& f) { return std::make_unique<PaginaNFSe>(f); });
}

// Registers the page before looking it up, so callers need no earlier setup. The static_cast is
// unchecked: the key "nfse" must stay bound to PaginaNFSe, or the reference returned would be to
// the wrong type.
PaginaNFSe& nfse(TF_eDoc& gerenciador)
{
    RegistraNFSe();
    return *static_cast<PaginaNFSe*>(gerenciador.pagina(QStringLiteral("nfse")));
}

} // namespace edoc
