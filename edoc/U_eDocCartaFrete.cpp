// The freight letters of the ticked CT-e: the first print of each letter, recorded once it
// has printed, and the second copy of the letters printed before, for the users allowed it.
#include "edoc/U_eDocPrivate.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
namespace rp = platform::report;

namespace {

// The letters of the ticked CT-e (key 1) under key `chave`: 6 first print, 5 printed before.
QString sqlCartaFrete(int chave)
{
    // One row per letter, so a CT-e with two letters gives two. The MIN subqueries pick a single
    // driver, subcontractor and plate, and the insurance is summed, so several such records do not
    // multiply the rows. NUMERO_CARTA pads the series to 3 digits and the number to 10: series 1,
    // document 123 gives "0010000000123". The payer is the party TOMADOR_PAPEL names with 0 to 3,
    // and the CT-e's own payer entity otherwise. A CT-e must be under both keys to appear.
    return QStringLiteral(
               "SELECT F.SEQUENCIAL_CARTA_FRETE, LPAD(TO_CHAR(C.SERIE), 3, '0') || LPAD(TO_CHAR(C.NUMERO_DOCUMENTO), 10, '0') NUMERO_CARTA,"
               "       C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, E.RAZAO_SOCIAL EMITENTE, KORVA.SO_NUMERO(E.CGC) EMITENTE_CNPJ,"
               "       T.NOME TOMADOR, KORVA.SO_NUMERO(T.CPF_CNPJ) TOMADOR_CNPJ,"
               "       (SELECT MIN(M.NOME) FROM KORVA_FIS.CTE_MOTORISTA M WHERE M.ID_CTE = C.ID_CTE) MOTORISTA,"
               "       (SELECT MIN(S.NOME) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM"
               "          JOIN KORVA_VEN.ENTIDADE S ON S.ID_ENTIDADE = V.SUBCONTRATADO_ID_ENTIDADE WHERE VP.ID_CTE = C.ID_CTE) SUBCONTRATADO,"
               "       (SELECT MIN(V.PLACA) FROM KORVA_FIS.CTE_VEICULO V WHERE V.ID_CTE = C.ID_CTE) PLACA,"
               "       C.PRODUTO_PREDOMINANTE CARGA, C.VALOR_TOTAL_CARGA, C.VALOR_PRESTACAO_SERVICO_TOTAL, F.VALOR_SUBCONTRATACAO,"
               "       (SELECT SUM(S.VALOR_CARGA) FROM KORVA_FIS.CTE_SEGURO S WHERE S.ID_CTE = C.ID_CTE) VALOR_SEGURO,"
               "       F.VALOR_PEDAGIO, F.VALOR_INSS, F.VALOR_SEST_SENAT, F.VALOR_IRRF, C.ID_CTE"
               "  FROM KORVA_FIS.CTE_CARTA_FRETE F JOIN KORVA_FIS.CTE C ON C.ID_CTE = F.ID_CTE"
               "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN KORVA_VEN.ENTIDADE T ON T.ID_ENTIDADE = CASE C.TOMADOR_PAPEL WHEN 0 THEN C.ID_ENTIDADE_REMETENTE"
               "       WHEN 1 THEN C.ID_ENTIDADE_EXPEDIDOR WHEN 2 THEN C.ID_ENTIDADE_RECEBEDOR WHEN 3 THEN C.ID_ENTIDADE_DESTINATARIO"
               "       ELSE C.ID_ENTIDADE_TOMADOR END"
               " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
               "   AND C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = %1)"
               " ORDER BY C.SERIE, C.NUMERO_DOCUMENTO, F.SEQUENCIAL_CARTA_FRETE")
        .arg(chave);
}

// The letter: one page per letter with its parties, vehicle, cargo and values.
void montaCartaFrete(rp::Report& r, rp::Pipeline* pipeline)
{
    r.name = QStringLiteral("ppCartaFrete");
    r.page = rp::PageSetup::a4();
    r.page.setMargins(10);
    // An empty query yields no page instead of a blank form.
    r.onEmpty = rp::OnEmpty::NoPages;
    // The report only refers to the pipeline; the caller owns it and must keep it alive until the
    // report has run.
    r.setPipeline(QStringLiteral("DS_CartaFrete"), pipeline);
    r.data.pipeline = QStringLiteral("DS_CartaFrete");
    rp::Band& b = r.data.detail;
    // Two bands of 150 do not fit the height of an A4 page, which gives each letter its own page.
    // The 18 rows start at 12 and step by 7, so the last begins at 131 and ends at 137; one more
    // row fits, a second would pass 150.
    b.height = 150;
    b.add(rp::Element::label(QStringLiteral("L_Titulo"), QStringLiteral("CARTA FRETE"), {0, 0, 120, 8})).font = {QStringLiteral("Arial"), 14, true};
    b.add(rp::Element::label(QStringLiteral("L_Numero"), QStringLiteral("Nº"), {125, 0, 8, 8}));
    b.add(rp::Element::dataText(QStringLiteral("NUMERO_CARTA"), QStringLiteral("NUMERO_CARTA"), {133, 0, 57, 8})).font.bold = true;
    struct Campo {
        const char* legenda;
        const char* campo;
        const char* formato;
    };
    // `campo` must match a column alias of sqlCartaFrete() and also names the elements. A null
    // format prints the value without a mask.
    static const Campo campos[] = {
        {"Emitente", "EMITENTE", nullptr},           {"CNPJ Emitente", "EMITENTE_CNPJ", nullptr},
        {"CT-e", "NUMERO_DOCUMENTO", nullptr},       {"Emissão", "DATA_EMISSAO", "dd/mm/yyyy"},
        {"Tomador", "TOMADOR", nullptr},             {"CNPJ/CPF Tomador", "TOMADOR_CNPJ", nullptr},
        {"Motorista", "MOTORISTA", nullptr},         {"Subcontratado", "SUBCONTRATADO", nullptr},
        {"Placa", "PLACA", nullptr},                 {"Carga", "CARGA", nullptr},
        {"Valor da Carga", "VALOR_TOTAL_CARGA", "#,0.00"}, {"Valor do Frete", "VALOR_PRESTACAO_SERVICO_TOTAL", "#,0.00"},
        {"Valor Subcontratação", "VALOR_SUBCONTRATACAO", "#,0.00"}, {"Valor do Seguro", "VALOR_SEGURO", "#,0.00"},
        {"Pedágio", "VALOR_PEDAGIO", "#,0.00"},      {"INSS", "VALOR_INSS", "#,0.00"},
        {"SEST/SENAT", "VALOR_SEST_SENAT", "#,0.00"}, {"IRRF", "VALOR_IRRF", "#,0.00"},
    };
    double y = 12;
    for (const Campo& c : campos) {
        b.add(rp::Element::label(QStringLiteral("L_") + QLatin1String(c.campo), QString::fromUtf8(c.legenda), {0, y, 50, 6}));
        b.add(rp::Element::dataText(QLatin1String(c.campo), QLatin1String(c.campo), {50, y, 140, 6},
                                    c.formato ? QString::fromLatin1(c.formato) : QString()));
        y += 7;
    }
}

void registrarImpressaoCartaFrete(double sequencial)
{
    // The insert and its COMMIT run as one block, so each letter's record is final at once and an
    // error on a later letter does not undo it. The COMMIT also ends whatever the session had
    // pending.
    db::mainConnection().execute(QStringLiteral("BEGIN INSERT INTO korva_fis.cte_carta_frete_emissao (id_cte_carta_frete_emissao,"
                                                " sequencial_carta_frete, usuario, data_emissao) VALUES"
                                                " (korva_fis.sq_cte_carta_frete_emissao.NEXTVAL, :1, :2, SYSDATE); COMMIT; END;"),
                                 {sequencial, UsuarioAtual().trimmed()});
}

} // namespace

void TF_eDoc::imprimirRelatorioCartaFrete(db::Query& cartas, bool p_imprimir)
{
    // The pipeline is declared before the report that points to it, so it is destroyed after the
    // report.
    rp::DatasetPipeline pipeline(cartas);
    rp::Report r;
    montaCartaFrete(r, &pipeline);
    if (p_imprimir) {
        // The hook, when set, takes the report instead of the normal printing.
        if (imprimeCartaFreteNaImpressora)
            imprimeCartaFreteNaImpressora(r);
        else
            rp::print(r.run(), rp::PrintOptions{});
    } else {
        // The preview returns through the same path as a print but its callers record nothing for
        // it.
        TF_Preview preview(this);
        preview.Execute(r);
    }
}

void TF_eDoc::imprimeCartaFrete(bool p_imprimir)
{
    // Turns the toolbar back on at every way out of the method, the early return and exceptions
    // included.
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true, false); }
    } reabilita{this};
    // Both keys are emptied first; CT-e left from an earlier print would otherwise be sorted into
    // the wrong group.
    LimpaClausulaIn(5);
    LimpaClausulaIn(6);
    habilitaBotoesNFe(false, false);
    // This call also fills key 1 with the ticked CT-e, which both letter queries below depend on.
    db::Query& sel = selecionarCTe();
    if (sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        return;
    }
    for (sel.first(); !sel.eof(); sel.next()) {
        // Only the emission mode 1 demands situation A. A CT-e in mode 5 goes on in any situation,
        // while one in mode 1 and situation P is reported and skipped, and the loop carries on
        // with the rest.
        if (sel.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")
            && sel.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1) {
            ui::dialogs().warning(QStringLiteral("O CT-e ") + sel.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                                  + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."));
            continue;
        }
        // The split is made per CT-e, so all the letters of one CT-e land in the same group.
        InsereClausulaIn(sel.fieldByName(QStringLiteral("IMPRESSA")).asInteger() == 1 ? 5 : 6,
                         sel.fieldByName(QStringLiteral("ID_CTE")).asFloat());
    }
    // A CT-e without a letter appears in neither query and so prints nothing.
    db::Query impressas(sqlCartaFrete(5)), primeiras(sqlCartaFrete(6));
    impressas.open();
    primeiras.open();
    if (!primeiras.isEmpty()) {
        imprimirRelatorioCartaFrete(primeiras, p_imprimir);
        // Recorded once printed: a print that failed leaves the letter unprinted.
        if (p_imprimir)
            for (primeiras.first(); !primeiras.eof(); primeiras.next())
                registrarImpressaoCartaFrete(primeiras.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).asFloat());
    }
    if (!impressas.isEmpty())
        reimprimirCartaFrete(impressas, p_imprimir);
}

void TF_eDoc::reimprimirCartaFrete(db::Query& impressas, bool p_imprimir)
{
    // A user without a row counts as not allowed, since the NVL gives 0. Both names are compared
    // in upper case.
    const QVariant permite = db::mainConnection().scalar(
        QStringLiteral("SELECT NVL(MAX(permite_2via_carta_frete), 0) FROM korva.parametros_usuario_2via WHERE UPPER(username) = :1"),
        {UsuarioAtual().trimmed().toUpper()});
    QStringList cartas;
    // The numbers are gathered before the permission is judged because the refusal and the
    // question both list them.
    for (impressas.first(); !impressas.eof(); impressas.next())
        cartas << impressas.fieldByName(QStringLiteral("NUMERO_CARTA")).asString();
    // The permission and the question below apply to a preview as well as to a print. The first
    // prints have already gone out by now, so a refusal here affects the second copies alone.
    if (permite.toInt() != 1) {
        ui::dialogs().warning(QStringLiteral("A(s) Carta(s) Frete ") + cartas.join(QStringLiteral(", "))
                              + QStringLiteral(" já foi(ram) impressa(s) e o usuário não tem permissão para imprimir a 2ª via!"));
        return;
    }
    if (ui::dialogs().confirm(QStringLiteral("A(s) Carta(s) Frete abaixo já foi(ram) impressa(s):") + kCr + cartas.join(kCr) + kCr
                                  + QStringLiteral("Deseja imprimir a 2ª via?"),
                              ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    imprimirRelatorioCartaFrete(impressas, p_imprimir);
    // A second copy is recorded like a first print, one more row per letter, and a preview is not.
    if (p_imprimir)
        for (impressas.first(); !impressas.eof(); impressas.next())
            registrarImpressaoCartaFrete(impressas.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).asFloat());
}
