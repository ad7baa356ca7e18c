// The freight letters of the ticked CT-e: the first print of each letter, recorded once it
// has printed on paper; the letters printed before as a "Sem Valor" copy, or as a counted copy
// for the users allowed it; the notices of a letter with or without CIOT and the issuer's
// header rule of its transport firm; and the incoming invoices of the letters of a run.
#include "edoc/cte/PaginaCTe.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/PaginaEDocApoio.h"
#include "edoc/cte/PaginaCTePrivate.h"

#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace edoc::janela;
namespace ui = platform::ui;
namespace rp = platform::report;

namespace edoc {

namespace {

// The letters of the ticked CT-e (key 1) under key `chave`: 6 first print, 5 printed before;
// own-fleet trips excluded.
QString sqlCartaFrete(int chave)
{
    // One row per letter: driver, subcontractor and plate come from MIN subqueries so that several
    // of them do not multiply the rows. Series 1 and document 1234 give NUMERO_CARTA 0010000001234
    // and NUMERO_CARTA_FRETE 11234. SALDO_RECEBER takes the deductions from the subcontracted
    // value, nulls counting as zero: 5000 less 550 INSS, 125 SEST/SENAT, 1000 advance, 200 toll,
    // 100 IRRF and 25 insurance leaves 3000. The key enters through arg, so the text must hold no
    // other percent sign followed by a digit.
    return QStringLiteral(
               "SELECT F.SEQUENCIAL_CARTA_FRETE, TO_NUMBER(C.SERIE || C.NUMERO_DOCUMENTO) NUMERO_CARTA_FRETE,"
               "       LPAD(TO_CHAR(C.SERIE), 3, '0') || LPAD(TO_CHAR(C.NUMERO_DOCUMENTO), 10, '0') NUMERO_CARTA,"
               "       C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.REGISTRO_CIOT, E.RAZAO_SOCIAL EMITENTE, KORVA.SO_NUMERO(E.CGC) EMITENTE_CNPJ,"
               "       E.INSCRICAO_ESTADUAL EMITENTE_IE, NVL(E.ENDERECO, '') || CASE WHEN E.NUMERO IS NULL THEN '' ELSE ', ' || E.NUMERO END"
               "       || CASE WHEN E.CIDADE IS NULL THEN '' ELSE ' - ' || E.CIDADE || '/' || NVL(E.UF, '') END EMITENTE_ENDERECO,"
               "       E.CEP EMITENTE_CEP, T.NOME TOMADOR, KORVA.SO_NUMERO(T.CPF_CNPJ) TOMADOR_CNPJ,"
               "       (SELECT MIN(M.NOME) FROM KORVA_FIS.CTE_MOTORISTA M WHERE M.ID_CTE = C.ID_CTE) MOTORISTA,"
               "       (SELECT MIN(S.NOME) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM"
               "          JOIN KORVA_VEN.ENTIDADE S ON S.ID_ENTIDADE = V.SUBCONTRATADO_ID_ENTIDADE WHERE VP.ID_CTE = C.ID_CTE) SUBCONTRATADO,"
               "       (SELECT MIN(V.PLACA) FROM KORVA_FIS.CTE_VEICULO V WHERE V.ID_CTE = C.ID_CTE) PLACA,"
               "       C.PRODUTO_PREDOMINANTE CARGA, C.VALOR_TOTAL_CARGA, C.VALOR_PRESTACAO_SERVICO_TOTAL, F.VALOR_SUBCONTRATACAO,"
               "       (SELECT SUM(S.VALOR_CARGA) FROM KORVA_FIS.CTE_SEGURO S WHERE S.ID_CTE = C.ID_CTE) VALOR_SEGURO,"
               "       F.VALOR_PEDAGIO, F.VALOR_INSS, F.VALOR_SEST_SENAT, F.VALOR_IRRF, F.VALOR_ADIANTAMENTO,"
               "       NVL(F.VALOR_SUBCONTRATACAO, 0) - NVL(F.VALOR_INSS, 0) - NVL(F.VALOR_SEST_SENAT, 0) - NVL(F.VALOR_ADIANTAMENTO, 0)"
               "       - NVL(F.VALOR_PEDAGIO, 0) - NVL(F.VALOR_IRRF, 0)"
               "       - NVL((SELECT SUM(S.VALOR_CARGA) FROM KORVA_FIS.CTE_SEGURO S WHERE S.ID_CTE = C.ID_CTE), 0) SALDO_RECEBER,"
               "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.PARAMETROS P WHERE P.SEQUENCIAL_TRANSPORTADORA = C.ID_ENTIDADE_EMITENTE"
               "            AND P.RETIRAR_CABECALHO_CARTA_FRETE = 1) THEN 1 ELSE 0 END RETIRAR_CABECALHO, C.ID_CTE"
               "  FROM KORVA_FIS.CTE_CARTA_FRETE F JOIN KORVA_FIS.CTE C ON C.ID_CTE = F.ID_CTE"
               "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
               "  LEFT JOIN KORVA_VEN.ENTIDADE T ON T.ID_ENTIDADE = CASE C.TOMADOR_PAPEL WHEN 0 THEN C.ID_ENTIDADE_REMETENTE"
               "       WHEN 1 THEN C.ID_ENTIDADE_EXPEDIDOR WHEN 2 THEN C.ID_ENTIDADE_RECEBEDOR WHEN 3 THEN C.ID_ENTIDADE_DESTINATARIO"
               "       ELSE C.ID_ENTIDADE_TOMADOR END"
               " WHERE C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
               "   AND C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = %1)"
               // A trip of the group's own fleet (its subcontractor is one of the companies) has no letter.
               "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP"
               "          JOIN KORVA_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM"
               "          JOIN KORVA_VEN.ENTIDADE S ON S.ID_ENTIDADE = V.SUBCONTRATADO_ID_ENTIDADE"
               "          JOIN KORVA_FIS.EMPRESA EM ON EM.CGC = S.CPF_CNPJ WHERE VP.ID_CTE = C.ID_CTE)"
               " ORDER BY C.SERIE, C.NUMERO_DOCUMENTO, F.SEQUENCIAL_CARTA_FRETE")
        .arg(chave);
}

// Three copies of 92 mm make 276 mm, which fits the 277 mm that an A4 page leaves between its 10
// mm margins. One more millimetre per copy would already pass the page.
constexpr double kAlturaViaCartaFrete = 92;

// The notices of the three copies (memos ppMemo3, ppMemo1, ppMemo2) and the title.
struct AvisosCartaFrete {
    // Indexed by copy, 0 to 2, in the same order as the captions and memo names in
    // montaCartaFrete.
    QStringList via[3];
    // The two title lines, shown on the first copy only. The second stays empty for a letter
    // without CIOT.
    QString contrato, rodoviario;
};

AvisosCartaFrete avisosCartaFrete(const QString& ciot)
{
    AvisosCartaFrete a;
    const QString atencao = QStringLiteral("A T E N Ç Ã O");
    // Spaces alone count as no CIOT. With one, the three copies carry the same notice and the
    // title becomes that of a transport contract; without it, each copy gets its own text.
    if (!ciot.trimmed().isEmpty()) {
        for (QStringList& v : a.via)
            v = {atencao, QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"), QStringLiteral("REGISTRO NO CIOT: ") + ciot.trimmed()};
        a.contrato = QStringLiteral("CONTRATO DE TRANSPORTES");
        a.rodoviario = QStringLiteral("RODOVIÁRIO DE BENS");
        return a;
    }
    a.via[0] = {atencao, QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"), QStringLiteral("EM ATÉ 10 DIAS DA EMISSÃO")};
    a.via[1] = {atencao, QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"), QStringLiteral("PLACA E DADOS DO MOTORISTA")};
    a.via[2] = {atencao, QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")};
    a.contrato = QStringLiteral("CARTA FRETE");
    return a;
}

QString sufixoViaCartaFrete(int via)
{
    // Copy 0 has no suffix, copies 1 and 2 take their number: EMITENTE, EMITENTE1, EMITENTE2.
    return via == 0 ? QString() : QString::number(via);
}

// The names of the issuer's header of one copy: logo, issuer blocks with their captions and
// the copy's caption.
QStringList cabecalhoViaCartaFrete(int via)
{
    // The names must match those given to the elements in montaCartaFrete. The print handler skips
    // a name it does not find, so a misspelt or forgotten one raises no error and simply stays
    // visible when the header should be hidden.
    const QString s = sufixoViaCartaFrete(via);
    QStringList r{QStringLiteral("ppLogoEmpresa") + s, QStringLiteral("L_Via") + s};
    for (const char* n : {"EMITENTE", "L_CNPJ", "EMITENTE_CNPJ", "L_IE", "EMITENTE_IE", "L_Endereco", "EMITENTE_ENDERECO", "L_CEP",
                          "EMITENTE_CEP"})
        r << QLatin1String(n) + s;
    return r;
}

// One page per letter, three copies (advance, driver, road freight), each with the issuer's
// header, the parties, vehicle, cargo and values, its notice and its "Sem Valor" mark.
void montaCartaFrete(rp::Report& r, rp::Pipeline* pipeline, db::Query& cartas, bool semValor, bool& logoCarregado)
{
    r.name = QStringLiteral("ppCartaFrete");
    r.page = rp::PageSetup::a4();
    r.page.setMargins(10);
    r.onEmpty = rp::OnEmpty::NoPages;
    // The same name is set on the data section in the next line; the two have to agree for the
    // band to receive the letters.
    r.setPipeline(QStringLiteral("ppBDECartaFrete"), pipeline);
    r.data.pipeline = QStringLiteral("ppBDECartaFrete");
    rp::Band& b = r.data.detail;
    b.name = QStringLiteral("ppDetailBand7");
    b.height = 3 * kAlturaViaCartaFrete;
    static const char* const legendasVia[] = {"ADIANTAMENTO DE FRETE", "MOTORISTA", "RODOVIARIO DE BENS"};
    // Parallel to the captions above: the advance copy uses ppMemo3, the driver's ppMemo1 and the
    // freight copy ppMemo2. The order of the numbers is not that of the copies, so reordering one
    // list needs the same change in the other.
    static const char* const memosVia[] = {"ppMemo3", "ppMemo1", "ppMemo2"};
    struct CampoCartaFrete {
        const char* legenda;
        const char* campo;
        const char* formato;
    };
    // Laid out in pairs, left column then right, so the order here is the order on paper. The 18
    // fields make 9 rows of 5 mm, from 22 to 67 mm within the copy, and the notice starts at 70; a
    // tenth row would run into it.
    static const CampoCartaFrete campos[] = {
        {"CT-e", "NUMERO_DOCUMENTO", nullptr},        {"Emissão", "DATA_EMISSAO", "dd/mm/yyyy"},
        {"Tomador", "TOMADOR", nullptr},              {"CNPJ/CPF Tomador", "TOMADOR_CNPJ", nullptr},
        {"Motorista", "MOTORISTA", nullptr},          {"Subcontratado", "SUBCONTRATADO", nullptr},
        {"Placa", "PLACA", nullptr},                  {"Carga", "CARGA", nullptr},
        {"Valor da Carga", "VALOR_TOTAL_CARGA", "#,0.00"}, {"Valor do Frete", "VALOR_PRESTACAO_SERVICO_TOTAL", "#,0.00"},
        {"Valor Subcontratação", "VALOR_SUBCONTRATACAO", "#,0.00"}, {"Adiantamento", "VALOR_ADIANTAMENTO", "#,0.00"},
        {"Pedágio", "VALOR_PEDAGIO", "#,0.00"},       {"INSS", "VALOR_INSS", "#,0.00"},
        {"SEST/SENAT", "VALOR_SEST_SENAT", "#,0.00"}, {"IRRF", "VALOR_IRRF", "#,0.00"},
        {"Valor do Seguro", "VALOR_SEGURO", "#,0.00"}, {"Saldo a Receber", "SALDO_RECEBER", "#,0.00"},
    };
    for (int via = 0; via < 3; ++via) {
        const QString s = sufixoViaCartaFrete(via);
        // The copies start at 0, 92 and 184 mm, and the tops below are offsets from that start.
        const double y0 = via * kAlturaViaCartaFrete;
        // Placed without an image; the print handler fills it in at the first letter whose logo is
        // visible.
        b.add(rp::Element::picture(QStringLiteral("ppLogoEmpresa") + s, {0, y0, 30, 14}, rp::ImageFit::KeepAspect));
        b.add(rp::Element::dataText(QStringLiteral("EMITENTE") + s, QStringLiteral("EMITENTE"), {32, y0, 100, 5})).font.bold = true;
        b.add(rp::Element::label(QStringLiteral("L_CNPJ") + s, QStringLiteral("CNPJ"), {32, y0 + 5, 12, 4})).font.pointSize = 7;
        b.add(rp::Element::dataText(QStringLiteral("EMITENTE_CNPJ") + s, QStringLiteral("EMITENTE_CNPJ"), {44, y0 + 5, 35, 4}));
        b.add(rp::Element::label(QStringLiteral("L_IE") + s, QStringLiteral("Inscr. Estadual"), {80, y0 + 5, 22, 4})).font.pointSize = 7;
        b.add(rp::Element::dataText(QStringLiteral("EMITENTE_IE") + s, QStringLiteral("EMITENTE_IE"), {102, y0 + 5, 30, 4}));
        b.add(rp::Element::label(QStringLiteral("L_Endereco") + s, QStringLiteral("Endereço"), {32, y0 + 9, 14, 4})).font.pointSize = 7;
        b.add(rp::Element::dataText(QStringLiteral("EMITENTE_ENDERECO") + s, QStringLiteral("EMITENTE_ENDERECO"), {46, y0 + 9, 86, 4}));
        b.add(rp::Element::label(QStringLiteral("L_CEP") + s, QStringLiteral("CEP"), {32, y0 + 13, 10, 4})).font.pointSize = 7;
        b.add(rp::Element::dataText(QStringLiteral("EMITENTE_CEP") + s, QStringLiteral("EMITENTE_CEP"), {42, y0 + 13, 30, 4}));
        b.add(rp::Element::label(QStringLiteral("L_Via") + s, QString::fromLatin1(legendasVia[via]), {135, y0, 55, 5})).font.bold = true;
        // The title exists on the first copy only, and its elements carry no suffix. Both texts
        // are replaced for each letter before it prints.
        if (via == 0) {
            b.add(rp::Element::label(QStringLiteral("pplblcontrato"), QStringLiteral("CARTA FRETE"), {135, y0 + 5, 55, 6})).font = {
                QStringLiteral("Arial"), 12, true};
            b.add(rp::Element::label(QStringLiteral("ppLabel278"), QString(), {135, y0 + 11, 55, 5})).font.bold = true;
        }
        b.add(rp::Element::label(QStringLiteral("L_Numero") + s, QStringLiteral("Nº"), {135, y0 + 16, 8, 5}));
        b.add(rp::Element::dataText(QStringLiteral("NUMERO_CARTA") + s, QStringLiteral("NUMERO_CARTA"), {143, y0 + 16, 47, 5})).font.bold = true;
        double y = y0 + 22;
        for (int i = 0; i < int(std::size(campos)); ++i) {
            const CampoCartaFrete& c = campos[i];
            // Even positions go to the left column and odd ones to the column at 95 mm, and y
            // moves down only after an odd one. Motorista, position 4, thus lands at the left, 22
            // + 2 * 5 = 32 mm below the start of its copy.
            const double x = (i % 2) * 95;
            b.add(rp::Element::label(QStringLiteral("L_") + QLatin1String(c.campo) + s, QString::fromUtf8(c.legenda), {x, y, 35, 5}))
                .font.pointSize = 7;
            b.add(rp::Element::dataText(QLatin1String(c.campo) + s, QLatin1String(c.campo), {x + 35, y, 58, 5},
                                        c.formato ? QString::fromLatin1(c.formato) : QString()));
            if (i % 2 == 1)
                y += 5;
        }
        b.add(rp::Element::label(QString::fromLatin1(memosVia[via]), QString(), {0, y0 + 70, 130, 16})).wordWrap = true;
        // Numbered from 1 to 3, unlike the other elements, whose first copy has no number. Its
        // visibility is set once for the whole report, so the letters of one run either all carry
        // the mark or none do.
        rp::Element& semValorVia =
            b.add(rp::Element::label(QStringLiteral("pplblSemValor") + QString::number(via + 1), QStringLiteral("Sem Valor"), {135, y0 + 72, 55, 10}));
        semValorVia.font = {QStringLiteral("Arial"), 20, true};
        semValorVia.visible = semValor;
        // The cut goes 2 mm above the next copy, at 90 and 182 mm; the last copy needs none.
        if (via < 2)
            b.add(rp::Element::line(QStringLiteral("L_Corte") + s, {0, y0 + kAlturaViaCartaFrete - 2, 190, 0})).dashed = true;
    }
    // The handler reads the current row of cartas, the query that also feeds the pipeline, so its
    // fields belong to the letter about to print. It holds the query and the flag by reference,
    // and both must outlive the running of the report.
    b.beforePrint = [&cartas, &logoCarregado](rp::Band& banda) {
        // The logo is read once per window, at the first letter printed.
        rp::Element* logo = banda.find(QStringLiteral("ppLogoEmpresa"));
        if (logo && logo->visible && !logoCarregado) {
            // Set before the reading, so a logo that fails to load is tried once and the letters
            // go out without it.
            logoCarregado = true;
            try {
                const QImage imagem = LogotipoEmpresa();
                // The image is read once and handed to the three copies.
                for (const QString& n : {QStringLiteral("ppLogoEmpresa"), QStringLiteral("ppLogoEmpresa1"), QStringLiteral("ppLogoEmpresa2")})
                    if (rp::Element* e = banda.find(n))
                        e->image = imagem;
            } catch (const std::exception&) {
            }
        }
        // Each letter's own notices and header, by its CIOT and its transport firm.
        const QString ciot = cartas.fieldByName(QStringLiteral("REGISTRO_CIOT")).asString();
        const AvisosCartaFrete avisos = avisosCartaFrete(ciot);
        for (int via = 0; via < 3; ++via)
            if (rp::Element* m = banda.find(QString::fromLatin1(memosVia[via])))
                m->text = avisos.via[via].join(u'\n');
        // Used without a test for null, unlike the lookups around it, so this label and ppLabel278
        // must keep their names in the layout.
        rp::Element* contrato = banda.find(QStringLiteral("pplblcontrato"));
        contrato->text = avisos.contrato;
        banda.find(QStringLiteral("ppLabel278"))->text = avisos.rodoviario;
        // With the rule off, title and header show. With it on, the title is hidden in either
        // case, while the header is hidden only for a letter without CIOT. Visibility is assigned
        // on each letter, both ways, because the same elements serve the next one.
        const bool retira = cartas.fieldByName(QStringLiteral("RETIRAR_CABECALHO")).asInteger() == 1;
        const bool comCiot = !ciot.trimmed().isEmpty();
        contrato->visible = !retira;
        for (int via = 0; via < 3; ++via)
            for (const QString& n : cabecalhoViaCartaFrete(via))
                if (rp::Element* e = banda.find(n))
                    e->visible = !retira || comCiot;
    };
}

// "Reimpressão de Carta frete": the question with the draft box, ticked by default.
class ConfirmaReimpressaoCartaFrete : public platform::ui::Form {
public:
    // Builds the question with its two buttons, which do no more than set the modal result; the
    // caller acts on that and on the box.
    explicit ConfirmaReimpressaoCartaFrete(QWidget* owner, const QString& texto)
        : platform::ui::Form(owner, QStringLiteral("F_ReimpressaoCartaFrete"))
    {
        setCaption(QStringLiteral("Reimpressão de Carta frete"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new platform::ui::Label(this, QStringLiteral("LabelMensagem"), texto));
        modoRascunho = new platform::ui::CheckBox(this, QStringLiteral("CheckModoRascunho"), QStringLiteral("Modo Rascunho."));
        modoRascunho->setChecked(true);
        modoRascunho->setGeometry(8, 100, 300, modoRascunho->sizeHint().height());
        layout->addWidget(modoRascunho);
        auto* botoes = new QHBoxLayout;
        auto* sim = new platform::ui::Button(this, QStringLiteral("BtnSim"), QStringLiteral("&Sim"));
        auto* nao = new platform::ui::Button(this, QStringLiteral("BtnNao"), QStringLiteral("&Não"));
        botoes->addStretch(1);
        botoes->addWidget(sim);
        botoes->addWidget(nao);
        layout->addLayout(botoes);
        QObject::connect(sim, &QAbstractButton::clicked, this, [this] { setModalResult(platform::ui::ModalResult::Yes); });
        QObject::connect(nao, &QAbstractButton::clicked, this, [this] { setModalResult(platform::ui::ModalResult::No); });
        resize(420, 150);
        finishCreate();
    }
    // Public because the caller reads the box after the dialog has closed, while the form object
    // still exists.
    platform::ui::CheckBox* modoRascunho = nullptr;
};

} // namespace

// Builds the report over the query given and sends it to the printer or the preview. It records
// nothing: the callers do that after it returns, so an exception here leaves no print record.
void PaginaCTe::imprimirOuVisualizarCartaFrete(db::Query& cartas, bool p_imprimir, bool semValor)
{
    rp::DatasetPipeline pipeline(cartas);
    rp::Report r;
    montaCartaFrete(r, &pipeline, cartas, semValor, m->logoCartaFreteCarregado);
    if (p_imprimir) {
        // When the hook is set it takes the report in place of the printer.
        if (imprimeCartaFreteNaImpressora)
            imprimeCartaFreteNaImpressora(r);
        else
            rp::print(r.run(), rp::PrintOptions{});
    } else {
        TF_Preview preview(&g());
        preview.Execute(r);
    }
}

void PaginaCTe::registrarImpressaoCartaFrete(double sequencial_carta_frete)
{
    // :1 appears twice and is given once, so the letter's number fills both id_cte_carta_frete and
    // sequencial_carta_frete. The block commits by itself: each record stands even if a later one
    // fails, and anything still uncommitted on the main connection is committed with it.
    db::mainConnection().execute(QStringLiteral("BEGIN INSERT INTO korva_fis.cte_carta_frete_emissao (id_cte_carta_frete_emissao,"
                                                " id_cte_carta_frete, usuario, data, sequencial_carta_frete, data_emissao) VALUES"
                                                " (korva_fis.sq_cte_carta_frete_emissao.NEXTVAL, :1, :2, SYSDATE, :1, SYSDATE); COMMIT; END;"),
                                 {sequencial_carta_frete, UsuarioAtual().trimmed()});
}

// Splits the ticked CT-e by whether they were printed before, prints the first-time letters and
// records them, then passes the others to the reprint question. The CT-e and letters handled are
// kept in two lists of the window, from which geraNotaEntradaCartaFrete works later.
void PaginaCTe::imprimeCartaFrete(bool p_imprimir)
{
    // Declared first, so the buttons come back on the early return for an empty selection and on
    // an exception as well.
    struct Reabilita {
        TF_eDoc* j;
        ~Reabilita() { j->habilitaBotoesNFe(true, false); }
    } reabilita{&g()};
    // Both keys are emptied before the selection is sorted into them; a CT-e left from an earlier
    // run, if ticked again, could otherwise stand under both and print twice.
    LimpaClausulaIn(5);
    LimpaClausulaIn(6);
    g().habilitaBotoesNFe(false, false);
    db::Query& sel = selecionarCTe();
    if (sel.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        return;
    }
    for (sel.first(); !sel.eof(); sel.next()) {
        // Authorisation is demanded only of form of emission 1: such a CT-e with a state other
        // than 'A' is named in a warning and left out, and the rest go on. With another form it
        // passes whatever its state.
        if (sel.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")
            && sel.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1) {
            ui::dialogs().warning(QStringLiteral("O CT-e ") + sel.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                                  + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."));
            continue;
        }
        // The CT-e's own IMPRESSA flag decides the list: 1 goes to key 5, printed before, and
        // anything else to key 6, first print.
        InsereClausulaIn(sel.fieldByName(QStringLiteral("IMPRESSA")).asInteger() == 1 ? 5 : 6,
                         sel.fieldByName(QStringLiteral("ID_CTE")).asFloat());
    }
    // Same statement over the two keys, opened only once the loop has filled them.
    db::Query impressas(sqlCartaFrete(5)), primeiras(sqlCartaFrete(6));
    impressas.open();
    primeiras.open();
    m->cartasFreteNovas.clear();
    m->cartasFreteImpressas.clear();
    if (!primeiras.isEmpty()) {
        imprimirOuVisualizarCartaFrete(primeiras, p_imprimir, false);
        // Recorded once printed: a print that failed leaves the letter unprinted.
        for (primeiras.first(); !primeiras.eof(); primeiras.next()) {
            // A preview leaves no record, so the letter still counts no print from it.
            if (p_imprimir)
                registrarImpressaoCartaFrete(primeiras.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).asFloat());
            // A CT-e with several letters comes up once per letter but enters the list once,
            // because the incoming invoice is generated per CT-e.
            const double cte = primeiras.fieldByName(QStringLiteral("ID_CTE")).asFloat();
            if (!m->cartasFreteNovas.contains(cte))
                m->cartasFreteNovas << cte;
        }
    }
    if (!impressas.isEmpty()) {
        // Filled before the question is asked, so these letters stay listed for their invoices
        // even if the user declines the reprint. The letter's number is kept with the CT-e because
        // the later check goes by letter.
        for (impressas.first(); !impressas.eof(); impressas.next())
            m->cartasFreteImpressas << qMakePair(impressas.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).asFloat(),
                                                impressas.fieldByName(QStringLiteral("ID_CTE")).asFloat());
        confirmarReimpressaoCartaFrete(impressas, p_imprimir);
    }
}

// Chooses between a "Sem Valor" copy and a counted one. A user without the right gets the former
// directly; one with the right decides in the dialog.
void PaginaCTe::confirmarReimpressaoCartaFrete(db::Query& impressas, bool p_imprimir)
{
    // One row for the user is enough to grant the right. Both sides are compared in upper case, so
    // the case of the login does not matter.
    const QVariant permite = db::mainConnection().scalar(
        QStringLiteral("SELECT COUNT(*) FROM korva_fis.parametros_usuario_2via WHERE UPPER(usuario) = :1"),
        {UsuarioAtual().trimmed().toUpper()});
    // Without the second-copy right: an uncounted copy, without a question.
    if (permite.toInt() == 0) {
        imprimirOuVisualizarCartaFrete(impressas, p_imprimir, true);
        return;
    }
    QStringList numeros;
    for (impressas.first(); !impressas.eof(); impressas.next())
        numeros << QString::number(impressas.fieldByName(QStringLiteral("NUMERO_CARTA_FRETE")).asInteger());
    ConfirmaReimpressaoCartaFrete pergunta(&g(), QStringLiteral("Carta Frete  Nº [") + numeros.join(QStringLiteral(", "))
                                                     + QStringLiteral("] já impressa.") + kCr + QStringLiteral("Deseja reimprimir?"));
    // Anything but Yes counts as a refusal, and nothing is printed or recorded.
    if (pergunta.showModal() != ui::ModalResult::Yes)
        return;
    // The box decides two things: a draft carries the mark on its copies, and it is left out of
    // the print records below.
    const bool rascunho = pergunta.modoRascunho->isChecked();
    imprimirOuVisualizarCartaFrete(impressas, p_imprimir, rascunho);
    // A counted copy therefore needs the box cleared and a real printing; a preview without the
    // draft box shows no mark but adds no record.
    if (rascunho || !p_imprimir)
        return;
    // A counted copy: one more print record per letter, once printed.
    for (impressas.first(); !impressas.eof(); impressas.next())
        registrarImpressaoCartaFrete(impressas.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).asFloat());
}

// Works from the lists left by imprimeCartaFrete, so it has to run after it. First prints generate
// their invoice directly, earlier ones only where it is still lacking.
void PaginaCTe::geraNotaEntradaCartaFrete()
{
    const QString gera = QStringLiteral("BEGIN korva_fis.pkg_cte.gerar_nota_entrada_carta_frete(:1); END;");
    for (double cte : std::as_const(m->cartasFreteNovas))
        db::mainConnection().execute(gera, {cte});
    // as_const keeps the loop from detaching, and so copying, the shared Qt list.
    for (const auto& [carta, cte] : std::as_const(m->cartasFreteImpressas)) {
        // MIN returns one row even when no invoice matches, with a null value, so null here means
        // that the letter has no incoming invoice yet. Letters that have one are skipped, and no
        // second invoice is asked for them.
        const QVariant nota = db::mainConnection().scalar(
            QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE sequencial_carta_frete = :1"), {carta});
        if (nota.isNull())
            db::mainConnection().execute(gera, {cte});
    }
}

} // namespace edoc
