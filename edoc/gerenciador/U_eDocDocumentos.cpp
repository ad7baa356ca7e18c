// "Documentos": the commercial papers that go with the selected outgoing NF-e (duplicatas,
// boletos, the return voucher, the list of delivery stubs not returned) or, on the CT-e, trip
// and MDF-e pages, the transport documents of the ticked CT-e. The remittance type of the
// company's default account decides first: the registration platform takes PM and PA, only
// SM prints here.
#include "edoc/gerenciador/U_eDocPrivate.h"
#include "edoc/gerenciador/PaginaEDoc.h"

#include "boletos/U_EdocImpressaoBoleto.h"

#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
namespace rp = platform::report;

namespace {

// Per outgoing invoice of the NF-e under key 7, newest first: its load list's distribution
// mode, how many orders of that load list are represented by their own customer under a
// commission of composition 'R' (MARCHANT), and DUPLICATA 'S' when the collection species of
// the order, else of the invoice, is of type 'CA'.
const QString kSqlDocumentosFinanceirosNFe = QStringLiteral(
    "SELECT NS.CODIGO_EMPRESA, R.DISTRIBUIR, NS.SEQUENCIAL_ROMANEIO,"
    "       (SELECT COUNT(*) FROM KORVA_VEN.PEDIDO PM"
    "          JOIN KORVA_FIN.CLIENTE CM ON CM.CODIGO_CLIENTE = PM.CODIGO_CLIENTE"
    "          JOIN KORVA_FIN.REPRESENTANTE RM ON RM.CODIGO_REPRESENTANTE = PM.CODIGO_REPRESENTANTE"
    "          JOIN KORVA_FIN.ESPECIE_COMISSAO EM ON EM.SEQUENCIAL_ESPECIE_COMISSAO = RM.SEQUENCIAL_ESPECIE_COMISSAO"
    "         WHERE PM.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO AND RM.ID_ENTIDADE = CM.ID_ENTIDADE"
    "           AND EM.COMPOSICAO = 'R') MARCHANT,"
    "       CASE WHEN NVL(EP.TIPO, EN.TIPO) = 'CA' THEN 'S' ELSE 'N' END DUPLICATA, NS.SEQUENCIAL_NOTA_SAIDA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  LEFT JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO"
    "  LEFT JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EP ON EP.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA"
    "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EN ON EN.ID_ESPECIE_COBRANCA = NS.ID_ESPECIE_COBRANCA"
    " WHERE NS.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 7)"
    " ORDER BY NS.SEQUENCIAL_NOTA_SAIDA DESC");

// The orders of a load list whose representative is paid commission type 3.
const QString kSqlVerificaMarchantRomaneio = QStringLiteral(
    "SELECT COUNT(*) QUANTIDADE FROM KORVA_VEN.PEDIDO P"
    "  JOIN KORVA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND R.TIPO_COMISSAO = 3");

// The four duplicata statements handed to the duplicata routines, over the outgoing invoices
// under key 8: the titles of collection type 'CA'; the titles with the title's own customer;
// one duplicata per invoice numbered <invoice>-1 for its total; the instalments of the order's
// payment condition of an invoice without titles.
const QString kSqlImpressaoDuplicataTitulos = QStringLiteral(
    "SELECT /*PRG#4492*/ NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA NUMERO_FATURA, NS.VALOR_TOTAL VALOR_FATURA,"
    "       T.NUMERO_TITULO NUMERO_DUPLICATA, T.VALOR VALOR_DUPLICATA, T.DATA_EMISSAO, T.DATA_VENCIMENTO,"
    "       CL.RAZAO_SOCIAL SACADO, CL.CGC CNPJ, NS.CODIGO_EMPRESA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
    "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER"
    "  JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CA'"
    "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
    " ORDER BY NS.NOTA_SAIDA, T.DATA_VENCIMENTO");

// Unlike the statement before it, this one does not filter by collection type, so a title of a
// type other than 'CA' is listed too. An invoice with three titles gives three rows, each
// repeating the invoice total in VALOR_FATURA beside its own VALOR_DUPLICATA. The column aliases
// are the same in all four statements and must stay so, because one is swapped for another behind
// the same reader.
const QString kSqlImpressaoDuplicataMetodoC = QStringLiteral(
    "SELECT /*PRG#4492*/ NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA NUMERO_FATURA, NS.VALOR_TOTAL VALOR_FATURA,"
    "       T.NUMERO_TITULO NUMERO_DUPLICATA, T.VALOR VALOR_DUPLICATA, T.DATA_EMISSAO, T.DATA_VENCIMENTO,"
    "       CL.RAZAO_SOCIAL SACADO, CL.CGC CNPJ, NS.CODIGO_EMPRESA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
    "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER"
    "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
    " ORDER BY NS.NOTA_SAIDA, T.DATA_VENCIMENTO");

// The titles give only the due date here, through MIN. Invoice 1234 of 900.00 with three titles of
// 300.00 becomes a single row 1234-1 of 900.00, due on the earliest of the three dates. An invoice
// without titles still gets its row, with a null DATA_VENCIMENTO.
const QString kSqlDuplicataMarchantNota = QStringLiteral(
    "SELECT /*PRG#4492*/ NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA NUMERO_FATURA, NS.VALOR_TOTAL VALOR_FATURA,"
    "       NS.NOTA_SAIDA || '-1' NUMERO_DUPLICATA, NS.VALOR_TOTAL VALOR_DUPLICATA, NS.DATA_EMISSAO,"
    "       (SELECT MIN(T.DATA_VENCIMENTO) FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT"
    "          JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER"
    "         WHERE RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA) DATA_VENCIMENTO,"
    "       CL.RAZAO_SOCIAL SACADO, CL.CGC CNPJ, NS.CODIGO_EMPRESA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
    " ORDER BY NS.NOTA_SAIDA");

// Numbers, values and dates are computed from the payment condition. Invoice 1234 of 900.00 under
// a condition of three instalments at 30, 60 and 90 days gives 1234-1, 1234-2 and 1234-3, each of
// 300.00, due that many days after the issue date. The inner joins drop an invoice without an
// order or whose condition has no instalments, and NOT EXISTS drops one that already has a title.
const QString kSqlDuplicataSemTituloNota = QStringLiteral(
    "SELECT /*PRG#4492*/ NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA NUMERO_FATURA, NS.VALOR_TOTAL VALOR_FATURA,"
    "       NS.NOTA_SAIDA || '-' || PC.NUMERO_PARCELA NUMERO_DUPLICATA,"
    "       ROUND(NS.VALOR_TOTAL / (SELECT COUNT(*) FROM KORVA_VEN.PARCELA_CONDICAO X"
    "                               WHERE X.ID_CONDICAO_PAGAMENTO = PC.ID_CONDICAO_PAGAMENTO), 2) VALOR_DUPLICATA,"
    "       NS.DATA_EMISSAO, NS.DATA_EMISSAO + PC.QUANTIDADE_DIAS DATA_VENCIMENTO,"
    "       CL.RAZAO_SOCIAL SACADO, CL.CGC CNPJ, NS.CODIGO_EMPRESA"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  JOIN KORVA_VEN.PARCELA_CONDICAO PC ON PC.ID_CONDICAO_PAGAMENTO = P.ID_CONDICAO_PAGAMENTO"
    "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
    " WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 8)"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER RT"
    "                    WHERE RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA)"
    " ORDER BY NS.NOTA_SAIDA, PC.NUMERO_PARCELA");

// The return voucher of an NF-e: the incoming invoice of a client's return whose occurrence
// bulletin settles it by credit (OPCAO_DEVOLUCAO 'C') and whose voucher is not used yet.
const QString kSqlVoucherDevolucao = QStringLiteral(
    "SELECT NE.NOTA_ENTRADA, NE.SERIE, NS.NOTA_SAIDA, NE.VALOR_TOTAL VALOR, CL.RAZAO_SOCIAL CLIENTE, NE.DATA_EMISSAO"
    "  FROM KORVA_MAT.NOTA_ENTRADA NE"
    "  JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = NE.ID_BOLETIM_OCORRENCIA_DEV"
    "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA"
    "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = B.CODIGO_CLIENTE"
    " WHERE NE.ID_NOTA_FISCAL = :ID_NOTAFISCAL AND B.OPCAO_DEVOLUCAO = 'C'"
    "   AND NVL(NE.VOUCHER, 0) = 1 AND NVL(NE.VOUCHER_UTILIZADO, 0) = 0");

// The outgoing invoices of the customers of the load lists under key 14 whose delivery stub has
// not come back within the company's days (korva_ven.parametros.dias_retorno_canhoto, 0: none).
const QString kSqlCanhotosPendentes = QStringLiteral(
    "SELECT CL.RAZAO_SOCIAL CLIENTE, NS.NOTA_SAIDA, NS.SERIE, NS.DATA_EMISSAO, NS.VALOR_TOTAL,"
    "       TRUNC(SYSDATE) - TRUNC(NS.DATA_EMISSAO) DIAS, NS.SEQUENCIAL_ROMANEIO ROMANEIO"
    "  FROM KORVA_MAT.NOTA_SAIDA NS"
    "  JOIN KORVA_VEN.PARAMETROS V ON V.CODIGO_EMPRESA = NS.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
    " WHERE NS.CODIGO_CLIENTE IN (SELECT X.CODIGO_CLIENTE FROM KORVA_MAT.NOTA_SAIDA X"
    "                              WHERE X.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14))"
    "   AND NVL(V.DIAS_RETORNO_CANHOTO, 0) > 0 AND NS.DATA_RETORNO_CANHOTO IS NULL"
    "   AND NS.DATA_EMISSAO < TRUNC(SYSDATE) - V.DIAS_RETORNO_CANHOTO"
    " ORDER BY CL.RAZAO_SOCIAL, NS.DATA_EMISSAO, NS.NOTA_SAIDA");

// imprime_duplicata's values that name a duplicata routine of a customer's installation.
const QStringList kRotinasDuplicataHomologadas{QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_GRAVELHUS"),
                                               QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_SORVELHA"),
                                               QStringLiteral("EX_IMPRESSAO_DUPLICATA_GRAVELHUS")};

// The window's controls come back when the click ends, however it ends.
struct ControlesDocumentosReabilitados {
    // Stored as a copy of the callable, so whatever it captures must outlive this guard.
    std::function<void()> reabilita;
    // It runs during a normal return and also while an exception unwinds the click. A second
    // exception leaving a destructor at that point would end the program, so a failure to
    // re-enable is swallowed.
    ~ControlesDocumentosReabilitados()
    {
        try {
            reabilita();
        } catch (const std::exception&) {
        }
    }
};

// Keys 7, 8 and 9 are emptied once the boleto window of a click exists, however it ends.
struct ChavesDocumentosLimpas {
    ~ChavesDocumentosLimpas()
    {
        // The try sits inside the loop so that a key that fails to clear does not keep the
        // remaining ones filled.
        for (int chave : {7, 8, 9}) {
            try {
                LimpaClausulaIn(chave);
            } catch (const std::exception&) {
            }
        }
    }
};

// The field name doubles as the element name, and a null format becomes an empty format string.
// The reference returned is to the element now held by the band, so a caller can go on adjusting
// it.
rp::Element& campoDocumentos(rp::Band& b, const char* campo, QRectF r, const char* formato = nullptr)
{
    rp::Element& e = b.add(rp::Element::dataText(QLatin1String(campo), QLatin1String(campo), r,
                                                 formato ? QString::fromLatin1(formato) : QString()));
    e.font.pointSize = 8;
    return e;
}

// Returns the element so that a caller can override the defaults set here, as the report title
// does with its larger font.
rp::Element& rotuloDocumentos(rp::Band& b, const char* nome, const QString& texto, QRectF r)
{
    rp::Element& e = b.add(rp::Element::label(QLatin1String(nome), texto, r));
    e.font.pointSize = 8;
    e.font.bold = true;
    return e;
}

// One column of a printed table, described by string literals. The title is decoded as UTF-8
// because it may carry accents, while the field name and the format are read as Latin-1 and should
// stay plain ASCII. Positions are set by hand with a gap of 1 between columns: a column at 0 with
// width 25 is followed by one at 26.
struct ColunaDocumentos {
    const char* titulo;
    const char* campo;
    double x, w;
    const char* formato;
};

// A one-table report: title, column headers and a detail line per row.
void montaRelatorioDocumentos(rp::Report& r, const QString& nome, const QString& titulo, rp::DatasetPipeline& dados,
                              std::initializer_list<ColunaDocumentos> colunas, const QString& imagem, bool& logoCarregado,
                              QImage& logo)
{
    // The name is also the prefix of the pipeline and of the detail band, so two reports with
    // different names do not share either.
    r.name = nome;
    r.page = rp::PageSetup::a4();
    r.page.setMargins(8);
    // The pipeline is registered by address and not copied, so the caller must keep it, and the
    // query under it, alive until the report has been shown. The name given here must match the
    // one assigned to the data band on the next line, since that name is what ties the detail to
    // its rows.
    r.setPipeline(nome + QStringLiteral("Dados"), &dados);
    r.data.pipeline = nome + QStringLiteral("Dados");
    r.title.height = 9;
    rotuloDocumentos(r.title, "L_Titulo", titulo, {0, 0, 150, 7}).font.pointSize = 11;
    // The company logo, read once per window; a company without one prints without it.
    rp::Element& figura = r.title.add(rp::Element::picture(imagem, {160, 0, 30, 9}, rp::ImageFit::KeepAspect));
    // This runs while the report prints, after this function has returned. The flag and the image
    // are therefore captured by reference to objects of the caller, which must still exist then;
    // both callers pass members of the window's private data.
    figura.beforePrint = [&logoCarregado, &logo](rp::Element& e) {
        // The flag is raised before the read, so a company without a logo, or a read that fails,
        // is not asked again at the next print. A hidden picture does not trigger the read.
        if (e.visible && !logoCarregado) {
            logoCarregado = true;
            logo = LogotipoEmpresa();
        }
        e.image = logo;
    };
    r.columnHeader.height = 5;
    // The detail band is replaced by a new one here, so this must come before the loop that adds
    // fields to it; fields added earlier would be lost.
    r.data.detail = rp::Band(nome + QStringLiteral("Detalhe"), 5);
    // Header and field take the same x and width from one entry, which keeps each title above its
    // values.
    for (const ColunaDocumentos& c : colunas) {
        rotuloDocumentos(r.columnHeader, c.campo, QString::fromUtf8(c.titulo), {c.x, 0, c.w, 5});
        campoDocumentos(r.data.detail, c.campo, {c.x, 0, c.w, 5}, c.formato);
    }
}

} // namespace

// Looks a duplicata statement up by its dataset name, letter case included. An unknown name gives
// an empty string, which the caller has to test before opening a query with it.
QString TF_eDoc::sqlDuplicata(const QString& nome)
{
    if (nome == QLatin1String("Q_Impressao_Duplicata"))
        return kSqlImpressaoDuplicataTitulos;
    if (nome == QLatin1String("Q_Impressao_Duplicata_MetodoC"))
        return kSqlImpressaoDuplicataMetodoC;
    if (nome == QLatin1String("Q_Duplicata_Marchant"))
        return kSqlDuplicataMarchantNota;
    if (nome == QLatin1String("Q_DuplicataSemTitulo"))
        return kSqlDuplicataSemTituloNota;
    return {};
}

// Picks one statement for the whole click and leaves it in the window's private data. The choice
// rests on the first row alone, which is the newest invoice because the query sorts in descending
// order; the company, load list and distribution mode of the other invoices are not looked at. The
// dataset is left on that first row.
void TF_eDoc::escolherSqlDuplicata(db::Query& documentos)
{
    documentos.first();
    if (documentos.isEmpty()) {
        // With no invoice there is no company to ask about, so the default statement is set and
        // the field reads below are skipped.
        d->sql_impressao_duplicata = kSqlImpressaoDuplicataTitulos;
        return;
    }
    const QString ramo = RamoAtividadeEmpresa(documentos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat()).trimmed().toUpper();
    // Outside these two lines of business neither the distribution mode nor the commission
    // matters: the titles of type 'CA' are printed.
    if (ramo != QLatin1String("FRIG") && ramo != QLatin1String("SOAP")) {
        d->sql_impressao_duplicata = kSqlImpressaoDuplicataTitulos;
    } else if (documentos.fieldByName(QStringLiteral("MARCHANT")).asInteger() > 0
               || documentos.fieldByName(QStringLiteral("DISTRIBUIR")).asString() == QLatin1String("C")) {
        // Either sign is enough: one order represented by its own customer, or distribution mode
        // 'C'. A load list with MARCHANT 0 and DISTRIBUIR 'C' therefore also gets one duplicata
        // per invoice, and the commission type is not queried.
        d->sql_impressao_duplicata = kSqlDuplicataMarchantNota;
    } else {
        // Set first as the fallback and replaced below when the load list has at least one order
        // under commission type 3.
        d->sql_impressao_duplicata = kSqlImpressaoDuplicataMetodoC;
        db::Query marchant(kSqlVerificaMarchantRomaneio);
        marchant.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
            .setAsFloat(documentos.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat());
        marchant.open();
        // A COUNT without GROUP BY returns one row even when nothing matches, so the field can be
        // read without testing for an empty result.
        if (marchant.fieldByName(QStringLiteral("QUANTIDADE")).asInteger() > 0)
            d->sql_impressao_duplicata = kSqlDuplicataSemTituloNota;
    }
}

// Control runs in a fixed order: remittance type, transport documents, then the selected invoices
// are split between duplicatas and boletos, and last come the voucher and the pending stubs. The
// steps pass their invoices through numbered key lists in the database, not through parameters, so
// each list must be filled before the query or window that reads it opens.
void TF_eDoc::btnDocumentosClick()
{
    Private& p = *d;
    const QString remessa = retornaTipoRemessa();
    if (remessa == QLatin1String("PM") || remessa == QLatin1String("PA")) {
        gerenciarBoletosPlugBoleto();
        return;
    }
    // Any other type, an empty one included, ends the click silently. Nothing has been disabled
    // yet, so there is nothing to restore.
    if (remessa != QLatin1String("SM"))
        return;

    const bool paraguai = LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860;
    // The captures are by value because this callable is copied into the guard below. The country
    // is read once, so the same set of controls that was disabled is the one enabled again.
    auto habilita = [this, paraguai](bool h) {
        if (paraguai)
            habilitaControlesImpressao(h, false);
        else
            habilitaBotoesNFe(h, false);
    };
    habilita(false);
    // From here on each way out, whether the early return for the transport documents, an abort or
    // an error, enables the controls again.
    ControlesDocumentosReabilitados reabilita{[habilita] { habilita(true); }};

    // The transport documents of the ticked CT-e.
    // (the MDF-e page's, through the CT-e page beside it).
    if (edoc::PaginaEDoc* cte = pagina(QStringLiteral("cte")); cte && (cte->ativa() || paginaMDFeAtiva()) && cte->documentosTransporte())
        return;

    db::Query& selecao = selecionarNFe();
    // Emptied before it is filled, so that invoices left by an earlier use of the key do not join
    // this selection.
    LimpaClausulaIn(7);
    for (selecao.first(); !selecao.eof(); selecao.next())
        InsereClausulaIn(7, selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    db::Query documentos(kSqlDocumentosFinanceirosNFe);
    documentos.open();
    // Must follow the opening of the query, whose first row decides the statement. It moves the
    // cursor, which is harmless because the loop below starts again from the first row.
    escolherSqlDuplicata(documentos);

    // These two keys hold SEQUENCIAL_NOTA_SAIDA, whereas key 7 holds ID_NOTA_FISCAL; the two
    // identifiers are not interchangeable.
    LimpaClausulaIn(8);
    LimpaClausulaIn(9);
    bool duplicatas = false, boletos = false;
    // Each invoice goes to exactly one list. With DUPLICATA values S, N, S, key 8 receives two
    // invoices, key 9 receives one, and both flags end up true, so both kinds of paper are
    // handled. With no rows both flags stay false and the two steps are skipped.
    for (documentos.first(); !documentos.eof(); documentos.next()) {
        const double nota = documentos.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat();
        if (documentos.fieldByName(QStringLiteral("DUPLICATA")).asString() == QLatin1String("S")) {
            InsereClausulaIn(8, nota);
            duplicatas = true;
        } else {
            InsereClausulaIn(9, nota);
            boletos = true;
        }
    }

    {
        // Declared before the window and the registration, so it is destroyed after them: the keys
        // are still filled while those two are being torn down.
        ChavesDocumentosLimpas limpa;
        TF_eDocImpressaoBoleto janelaBoletos(nullptr);
        janelaBoletos.setEmpresa(documentos.isEmpty() ? 0 : documentos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
        janelaBoletos.SetEnviaBoletoApenasSeNaoExistir(0);
        // Kept in a named variable so that it lasts until the end of the block; as a discarded
        // temporary it would be destroyed at the end of this statement.
        const auto registro = registrarGerenciadorBoletos();

        if (duplicatas) {
            // The original spelling is kept for the warning, while comparisons use the upper-case
            // copy. A blank setting matches no branch, so no duplicata is printed and no message
            // appears, and the click goes on to the boletos.
            const QString layout = LeConfiguracao(QStringLiteral("IMPRIME_DUPLICATA")).toString().trimmed();
            const QString seletor = layout.toUpper();
            if (seletor == QLatin1String("PADRAO")) {
                janelaBoletos.VisualizaDuplicatas();
            } else if (kRotinasDuplicataHomologadas.contains(seletor)) {
                // The routine may be missing from the table or present but empty, and calling an
                // empty one would throw, so both cases are tested. Either one shows an error and
                // the click continues, unlike an unknown layout, which stops it.
                const auto rotina = rotinasImpressaoDuplicata.find(seletor);
                if (rotina == rotinasImpressaoDuplicata.end() || !rotina->second)
                    ui::dialogs().error(QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"));
                else
                    rotina->second(*this);
            } else if (!seletor.isEmpty()) {
                ui::dialogs().warning(QStringLiteral("Layout de Duplicata (") + layout
                                      + QStringLiteral(") não homologado para o eDoc! Verifique os parametros de configuração do sistema."));
                // The abort leaves the whole click: boletos, voucher and stubs are skipped, while
                // the guards still empty the keys and enable the controls.
                db::abort();
            }
        }

        db::Query& autorizadas = selecionarNFe();
        // The duplicatas have already been handled when this check is made; it stands before the
        // boletos and the voucher.
        verificaSelecaoAutorizada(autorizadas);

        if (boletos) {
            // Settled titles block only the boletos. After the warning the click still looks for a
            // voucher and for pending stubs.
            if (titulosReceberBaixados()) {
                ui::dialogs().warning(QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito"
                                                     " direto no programa de Títulos a Receber."));
            } else if (verificaContasBoleto()) {
                // A handler assigned to the window takes the place of the boleto window's own
                // generation; both receive the same operation.
                if (gerarBoletosJanela)
                    gerarBoletosJanela(janelaBoletos, TOperacaoBoleto::opVisualizar);
                else
                    janelaBoletos.GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, true, false);
            }
        }

        // The return voucher of the current selected NF-e.
        db::Query voucher(kSqlVoucherDevolucao);
        // Only the row the selection is standing on is looked up, so a click prints at most one
        // voucher report even when several invoices are ticked. An empty selection searches for
        // identifier 0.
        voucher.paramByName(QStringLiteral("ID_NOTAFISCAL"))
            .setAsFloat(autorizadas.isEmpty() ? 0 : autorizadas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
        voucher.open();
        if (!voucher.isEmpty()) {
            if (db::Field* f = voucher.findField(QStringLiteral("VALOR")))
                f->displayFormat = QStringLiteral("#,0.00");
            // Query, pipeline and report are declared in this order so that they are destroyed in
            // reverse, and the report does not outlive the data it points to.
            rp::DatasetPipeline dados(voucher);
            rp::Report ppVoucher;
            montaRelatorioDocumentos(ppVoucher, QStringLiteral("ppVoucher"), QStringLiteral("VOUCHER DE DEVOLUÇÃO"), dados,
                                     {{"Nota Entrada", "NOTA_ENTRADA", 0, 25, nullptr},
                                      {"Série", "SERIE", 26, 12, nullptr},
                                      {"Nota Saída", "NOTA_SAIDA", 39, 25, nullptr},
                                      {"Cliente", "CLIENTE", 65, 80, nullptr},
                                      {"Valor", "VALOR", 146, 30, nullptr}},
                                     QStringLiteral("ppImage7"), d->logoVoucherDocumentos.carregado,
                                     d->logoVoucherDocumentos.imagem);
            exibeRelatorio(ppVoucher, true);
        }
    }

    // The delivery stubs still out; a failure here stops nothing.
    try {
        // The query reads key 14, not the keys emptied at the end of the block above, so it can
        // run after that clean-up. With a limit of 10 days, an invoice issued 11 days ago is
        // listed and one issued 10 days ago is not, since the comparison is strict. A company
        // whose limit is 0 or null contributes no rows.
        db::Query canhotos(kSqlCanhotosPendentes);
        canhotos.open();
        if (!canhotos.isEmpty()) {
            if (db::Field* f = canhotos.findField(QStringLiteral("VALOR_TOTAL")))
                f->displayFormat = QStringLiteral("#,0.00");
            rp::DatasetPipeline dados(canhotos);
            rp::Report ppRelatorio;
            // This report has its own logo flag and image, separate from the voucher's, so the
            // first print of each reads the logo for itself.
            montaRelatorioDocumentos(ppRelatorio, QStringLiteral("ppRelatorio"), QStringLiteral("CANHOTOS NÃO DEVOLVIDOS"), dados,
                                     {{"Cliente", "CLIENTE", 0, 70, nullptr},
                                      {"Nota", "NOTA_SAIDA", 71, 20, nullptr},
                                      {"Série", "SERIE", 92, 10, nullptr},
                                      {"Emissão", "DATA_EMISSAO", 103, 20, "dd/mm/yyyy"},
                                      {"Valor", "VALOR_TOTAL", 124, 25, nullptr},
                                      {"Dias", "DIAS", 150, 12, nullptr},
                                      {"Romaneio", "ROMANEIO", 163, 20, nullptr}},
                                     QStringLiteral("ppImage3"), d->logoCanhotosDocumentos.carregado,
                                     d->logoCanhotosDocumentos.imagem);
            exibeRelatorio(ppRelatorio, true);
        }
    } catch (const db::Abort&) {
    } catch (const std::exception&) {
    }
}
