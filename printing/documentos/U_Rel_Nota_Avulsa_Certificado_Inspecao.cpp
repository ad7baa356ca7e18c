/*
 * Collects the details of a transit guide or sanitary certificate for one invoice and prints them
 * at fixed line and column positions through a text printer. DefineNota has to name the invoice
 * before the dialog is shown, because FormShowCertificado loads the defaults of that invoice's
 * company into the inputs. A click reopens the product query, takes the page geometry from the
 * configured name and hands over to executaRotina, which looks the same name up among the
 * registered routines and runs it between Abrir and Fechar. A registered routine first sums the
 * product rows and then prints its block. The two steps share the totals, the first consignee and
 * the column offset held in Private, so their order matters.
 */
#include "printing/documentos/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/textprint/TextPrinter.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumEdit.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QTimeEdit>

namespace ui = platform::ui;
namespace db = platform::db;
using platform::textprint::Linha;
using platform::textprint::Tamanho;
using platform::textprint::TextPrinter;
using platform::textprint::TipoFonte;

// The routines receive the dialog through this pointer, by reference; executaRotina points it at
// the running dialog just before the call.
TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;

namespace {

// kGuia and kCertificado are configuration keys whose values name the routine to run. kSinop is
// not a key but one possible value of kGuia, the one that switches the product query to its other
// column set.
const QString kGuia = QStringLiteral("imprime_guia_transito");
const QString kCertificado = QStringLiteral("imprime_certificado_inspecao");
const QString kSinop = QStringLiteral("ex_impressao_guia_transito_sinop");

// The plants' registered inspection numbers, printed when the company prints its own data.
const QString kSifTrevisco = QStringLiteral("S.I.F. 2486");
const QString kSifQuintaro = QStringLiteral("S.I.F. 1731");
// Held without the S.I.F. prefix, unlike the two numbers above, because the Pelordi block puts a
// different prefix before it in each of its two places.
const QString kSifPelordi = QStringLiteral("3094");

// The product rows of the invoice; the Trevisco form reads the product code with the
// plant's inspection number instead of the issue date.
QString sqlRelatorio(bool trevisco)
{
    // The inner MAX, MIN or SUM works within one product group and the outer one with OVER () runs
    // across the groups, so the invoice-wide columns are the same on each row and a block can read
    // them from the first. Two groups weighing 10 and 5 give PESO 10 and 5, but PESO_TOTAL 15 on
    // both. The left join keeps items that have no product record; they fall back to the item's
    // own description and unit. Rows are ordered by description.
    return QStringLiteral(
               "SELECT NVL(P.DESCRICAO_CERTIFICADO, ITEM.DESCRICAO) DESCRICAO,\n"
               "       NVL(P.ESPECIE_VOLUME, ITEM.UNIDADE) NATUREZA_VOLUME,\n"
               "       E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE, E.ENDERECO ENDERECO_ORIGEM,\n"
               "       E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, E.ESTABELECIMENTO_ORIGEM, E.SIF,\n"
               "       MAX(MAX(NVL(NOTA.MARCA, ' '))) OVER () MARCA,\n"
               "       CASE WHEN MIN(MIN(C.RAZAO_SOCIAL)) OVER () <> MAX(MAX(C.RAZAO_SOCIAL)) OVER () THEN 'DIVERSOS'\n"
               "            ELSE MAX(MAX(C.RAZAO_SOCIAL)) OVER () END CONSIGNATARIO,\n"
               "       CASE WHEN MIN(MIN(C.CIDADE || ' - ' || C.UF)) OVER () <> MAX(MAX(C.CIDADE || ' - ' || C.UF)) OVER ()\n"
               "            THEN 'DIVERSOS' ELSE MAX(MAX(C.CIDADE || ' - ' || C.UF)) OVER () END DESTINO,\n"
               "       CASE WHEN MIN(MIN(C.ENDERECO || ', ' || C.NUMERO)) OVER () <> MAX(MAX(C.ENDERECO || ', ' || C.NUMERO)) OVER ()\n"
               "            THEN 'DIVERSOS' ELSE MAX(MAX(C.ENDERECO || ', ' || C.NUMERO)) OVER () END ENDERECO_DESTINO,\n"
               "       CASE WHEN MIN(MIN(NOTA.NOTA_SAIDA)) OVER () = MAX(MAX(NOTA.NOTA_SAIDA)) OVER ()\n"
               "            THEN TO_CHAR(MIN(MIN(NOTA.NOTA_SAIDA)) OVER ())\n"
               "            ELSE TO_CHAR(MIN(MIN(NOTA.NOTA_SAIDA)) OVER ()) || ' a ' || TO_CHAR(MAX(MAX(NOTA.NOTA_SAIDA)) OVER ()) END NOTAS,\n"
               "       SUM(ITEM.QUANTIDADE) QUANTIDADE, SUM(ITEM.PESO) PESO,\n"
               "       COUNT(*) OVER () QUANTIDADE_TOTAL, SUM(SUM(ITEM.PESO)) OVER () PESO_TOTAL,\n")
        + (trevisco ? QStringLiteral("       ITEM.CODIGO_PRODUTO || '-' || E.SIF CODIGO_PRODUTO_SIF,\n")
                    : QStringLiteral("       NOTA.DATA_EMISSAO,\n"))
        + QStringLiteral(
               "       NOTA.NOTA_SAIDA, ITEM.CODIGO_PRODUTO PRODUTO\n"
               "FROM korva_mat.nota_saida NOTA\n"
               "JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = NOTA.CODIGO_CLIENTE\n"
               "JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = NOTA.CODIGO_EMPRESA\n"
               "JOIN korva_mat.item_nota_servico ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA\n"
               "LEFT JOIN korva_ven.produto P ON P.CODIGO_PRODUTO = ITEM.CODIGO_PRODUTO\n"
               "WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA AND NOTA.SITUACAO = 'I'\n"
               "GROUP BY ITEM.CODIGO_PRODUTO, NVL(P.DESCRICAO_CERTIFICADO, ITEM.DESCRICAO), NVL(P.ESPECIE_VOLUME, ITEM.UNIDADE),\n"
               "         E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL, E.ESTABELECIMENTO_ORIGEM, E.SIF, NOTA.DATA_EMISSAO, NOTA.NOTA_SAIDA\n"
               "ORDER BY 1");
}

// Geometry rows: the selector values of one row, then lines, columns, lines per inch and
// pitch (0 and Keep keep what the component holds).
enum class Lpp { Keep, Seis, Oito };
// The names follow the printer's S17 and S20 pitches; the result is stored as the flag
// Comprimido20, so a third pitch would need more than a new value here.
enum class Pitch { Keep, S17, S20 };
// Several selectors can share one row. The initializer_list only refers to its strings, so rows
// belong in static tables like the two below; a row built as a temporary and copied would leave
// the list pointing at an array that is gone.
struct LinhaGeometria {
    std::initializer_list<const char*> seletores;
    int linhas, colunas;
    Lpp lpp;
    Pitch pitch;
};

// Applied over the guide's base of 44 lines by 136 columns, six lines per inch and 17 pitch. The
// sinop row, for instance, gives no size and only changes the pitch, which yields 44 by 136 at 20
// pitch. The kastrino guide has no row because its size depends on the products; GeometriaGuia
// handles it.
const LinhaGeometria kGeometriaGuia[] = {
    {{"ex_impressao_guia_transito_tarunel_para"}, 51, 0, Lpp::Keep, Pitch::Keep},
    {{"ex_impressao_guia_transito_velmora", "ex_ImpressaoGuiaTransitoVelmoraSinop", "ex_impressao_guia_transito_velmora_iguatemi"},
     57, 155, Lpp::Oito, Pitch::S20},
    {{"ex_impressao_guia_transito_sinop"}, 0, 0, Lpp::Seis, Pitch::S20},
    {{"ex_impressao_guia_transito_quintaro"}, 64, 160, Lpp::Oito, Pitch::S17},
    {{"ex_impressao_guia_transito_pelordi"}, 51, 136, Lpp::Seis, Pitch::S17},
    {{"ex_ImpressaoGuiaTransitoZavrenti"}, 48, 133, Lpp::Seis, Pitch::S17},
    {{"ex_impressao_guia_transito_lumecra"}, 64, 133, Lpp::Oito, Pitch::S17},
    {{"ex_impressao_guia_transito_trevisco_cassilandia"}, 48, 0, Lpp::Keep, Pitch::Keep},
    {{"ex_impressao_guia_transito_obrelda"}, 44, 136, Lpp::Seis, Pitch::S17},
};

// Same scheme as the guide table, but over a base of 44 lines by 142 columns, so the first row
// comes out as 51 by 142.
const LinhaGeometria kGeometriaCertificado[] = {
    {{"ex_impressao_certificado_sanitario_selvarim", "ex_impressao_certificado_sanitario_tarunel_para"}, 51, 0, Lpp::Keep, Pitch::Keep},
    {{"ex_impressao_certificado_sanitario_velmora", "ex_impressao_certificado_sanitario_matupa",
      "ex_impressao_certificado_sanitario_velmora_iguatemi", "ex_ImpressaoCertificadoSanitarioVelmoraSinop",
      "ex_impressao_certificado_sanitario_velmora_jiparana"},
     57, 155, Lpp::Oito, Pitch::S20},
    {{"ex_impressao_certificado_sanitario_quintaro"}, 64, 160, Lpp::Oito, Pitch::S17},
    {{"ex_ImpressaoCertificadoSanitarioZavrenti"}, 48, 133, Lpp::Seis, Pitch::S17},
    {{"ex_impressao_certificado_sanitario_lumecra"}, 64, 133, Lpp::Oito, Pitch::S17},
    {{"ex_impressao_certificado_sanitario_kastrino"}, 44, 136, Lpp::Seis, Pitch::S17},
    {{"ex_impressao_certificado_sanitario_obrelda"}, 48, 136, Lpp::Seis, Pitch::S17},
};

// Compares case-sensitively and without trimming, so callers trim first; the mixed-case names in
// the tables must match the configuration letter for letter. The first matching row wins, which
// means a selector repeated further down would have no effect. The result points into the static
// table and needs no release.
const LinhaGeometria* linhaGeometria(const LinhaGeometria* tabela, size_t n, const QString& seletor)
{
    for (size_t i = 0; i < n; ++i)
        for (const char* s : tabela[i].seletores)
            if (seletor == QLatin1String(s))
                return &tabela[i];
    return nullptr;
}

// Takes the geometry by value and overlays only what the row sets, so the caller's base stays
// untouched. A null row returns the base as it is. The tarunel_para guide row, with 51 lines and
// the rest left open, turns 44 by 136 into 51 by 136 and keeps six lines per inch and 17 pitch.
GeometriaCertificado aplicaLinhaGeometria(GeometriaCertificado g, const LinhaGeometria* l)
{
    if (!l)
        return g;
    if (l->linhas)
        g.Linhas = l->linhas;
    if (l->colunas)
        g.Colunas = l->colunas;
    if (l->lpp != Lpp::Keep)
        g.OitoLinhas = l->lpp == Lpp::Oito;
    if (l->pitch != Pitch::Keep)
        g.Comprimido20 = l->pitch == Pitch::S20;
    return g;
}

// The routines of the installations whose plant prints one of the totals blocks: the
// totals, the first consignee and destination and the consignee check are taken from the
// invoice's product rows, then the block prints at the column offset 0.
template <void (TF_Rel_Nota_Avulsa_Certificado_Inspecao::*Bloco)()>
void rotinaDoBloco(TF_Rel_Nota_Avulsa_Certificado_Inspecao*& dialogo)
{
    // Being a template parameter, the block is fixed at compile time, and each instantiation is an
    // ordinary function whose address fits the routine table without any captured state.
    TF_Rel_Nota_Avulsa_Certificado_Inspecao& f = *dialogo;
    // Must come before the block: it zeroes the column offset, fills the totals and the first
    // consignee, and leaves the query back on its first row, all of which the block reads.
    f.SomaProdutosNota();
    (f.*Bloco)();
}

// Pairs the name as written in the configuration with the function to call; the name is plain
// Latin-1 text.
struct RotinaRegistrada {
    const char* nome;
    RotinaImpressaoCertificado rotina;
};

using DialogoCertificado = TF_Rel_Nota_Avulsa_Certificado_Inspecao;
// A configured name prints only if it is listed here; a row in the geometry tables alone is not
// enough. A new form therefore needs an entry here, plus a geometry row when the base page size
// does not suit it.
const RotinaRegistrada kRotinas[] = {
    {"ex_impressao_guia_transito_quintaro", &rotinaDoBloco<&DialogoCertificado::ImprimeTotaisGuiaTransitoQuintaro>},
    {"ex_impressao_certificado_sanitario_quintaro", &rotinaDoBloco<&DialogoCertificado::ImprimeTotaisCertificadoSanitarioQuintaro>},
    {"ex_impressao_guia_transito_pelordi", &rotinaDoBloco<&DialogoCertificado::ImprimeTotaisGuiaTransitoPelordi>},
    {"ex_impressao_guia_transito_trevisco_cassilandia", &rotinaDoBloco<&DialogoCertificado::ImprimeTotaisGuiaTransitoTreviscoCassilandia>},
};

} // namespace

// Returns null for an unknown or empty name, which executaRotina turns into an error message
// before any report is opened. Surrounding blanks in the configured value are ignored, but case is
// not.
RotinaImpressaoCertificado BuscaRotinaImpressao(const QString& nome)
{
    const QString n = nome.trimmed();
    for (const RotinaRegistrada& r : kRotinas)
        if (n == QLatin1String(r.nome))
            return r.rotina;
    return nullptr;
}

// Gives the names in table order, straight from the table BuscaRotinaImpressao searches, so the
// list cannot drift from what can be run.
QStringList RotinasImpressaoRegistradas()
{
    QStringList r;
    for (const RotinaRegistrada& x : kRotinas)
        r << QString::fromLatin1(x.nome);
    return r;
}

// comestivel matters only for the kastrino guide: 63 lines by 140 columns at eight lines per inch
// when true, 44 by 136 at six when false. For other selectors the base is overlaid with the table
// row, and an unlisted or empty selector keeps the base.
GeometriaCertificado GeometriaGuia(const QString& seletor, bool comestivel)
{
    const QString s = seletor.trimmed();
    GeometriaCertificado g{44, 136, false, false};
    if (s == u"ex_impressao_guia_transito_kastrino")
        return comestivel ? GeometriaCertificado{63, 140, true, false} : GeometriaCertificado{44, 136, false, false};
    return aplicaLinhaGeometria(g, linhaGeometria(kGeometriaGuia, std::size(kGeometriaGuia), s));
}

// Unlike the guide, this depends on the selector alone. A name without a row gets the base of 44
// by 142, six lines per inch and 17 pitch.
GeometriaCertificado GeometriaCertificadoSanitario(const QString& seletor)
{
    const QString s = seletor.trimmed();
    GeometriaCertificado g{44, 142, false, false};
    const LinhaGeometria* l = linhaGeometria(kGeometriaCertificado, std::size(kGeometriaCertificado), s);
    return l ? aplicaLinhaGeometria(g, l) : GeometriaCertificado{44, 142, false, false};
}

struct TF_Rel_Nota_Avulsa_Certificado_Inspecao::Private {
    ui::RadioGroup* rgTipoDocumento = nullptr;
    ui::Edit* edSerie = nullptr;
    ui::Edit* edGrau1 = nullptr;
    ui::Edit* edGrau2 = nullptr;
    ui::TNumEdit* edVias = nullptr;
    QTimeEdit* AdrockDateTimeEdit3 = nullptr;
    ui::Edit* edNumeroLacre = nullptr;
    ui::Edit* edtEstabelecimentoOrigem = nullptr;
    ui::Edit* edMeioTransporte = nullptr;
    ui::Edit* edPlaca = nullptr;
    ui::Memo* Memo1 = nullptr;
    ui::Edit* EdtSif = nullptr;
    ui::Label* LblSIF = nullptr;
    // Held by pointer because the whole component is replaced when a routine fails; see
    // descartaImpressora.
    std::unique_ptr<TextPrinter> RDprint1;
    db::Query Q_Relatorio;
    // Opened when the dialog is shown and left open, since the blocks read the company's print
    // flag from it later.
    db::Query Q_Verifica_Imprime_Dados;
    db::Query Q_Parametro_Impressao;
    // The two identify the invoice differently: the sequential is bound to the product query, the
    // invoice number to the check on edible products.
    double sequencialNotaSaida = 0;
    double notaSaida = 0;
    // The company of the invoice, which selects the parameters and the inspection number loaded on
    // show.
    int empresa = 0;
    QString cidadeEmpresa, nomeEmpresa;
    // Once set, DefineNota stops looking up the city and company name, so values given by the
    // caller survive later calls.
    bool dadosEmpresaDefinidos = false;

    // The page position and the totals the blocks print.
    int LinIni = 0;
    int Lin = 0;
    // Added to the column of each printed field. SomaProdutosNota sets it back to 0.
    int Col = 0;
    double Total_Quantidade = 0;
    double Total_Peso = 0;
    double Total_Formulario_Qtde = 0;
    double Total_Formulario_Peso = 0;
    // The consignee and destination of the first product row. The blocks print the consignee from
    // here but take the destination from the query.
    QString Consignatario_Ini;
    QString Consignatario_Fim;
    QString Destino_Ini;
    QString Destino_Fim;
    bool ImprimeDiversos = false;
    bool ChecouDiversos = false;
    // 1 stands for edible products. It is refreshed only for the guides that ask for the check,
    // just before the geometry is chosen.
    int layout_comestivel = 0;
    // The date printed by most blocks. It is taken when the dialog is built, not when it prints,
    // unless setDataImpressao replaces it.
    QDate DataImpressao = QDate::currentDate();

    // Builds a printer with the design values and does not open a report. The constructor and
    // descartaImpressora both use it, so a printer put in after a failure is configured exactly
    // like the first one.
    static std::unique_ptr<TextPrinter> novaImpressora()
    {
        auto p = std::make_unique<TextPrinter>();
        platform::textprint::ControlCodes c;
        // The second argument is the number of bytes and has to change together with the literal:
        // Reset, for example, holds eleven bytes, and a smaller count would cut the sequence
        // short.
        c.Inicializar = QByteArray("\x1b\x40", 2);
        c.Reset = QByteArray("\x1b\x50\x12\x14\x1b\x35\x1b\x46\x1b\x2d\x30", 11);
        c.AvancaSextos = QByteArray("\x1b\x32", 2);
        c.AvancaOitavos = QByteArray("\x1b\x30", 2);
        c.TamanhoPagina = QByteArray("\x1b\x43", 2);
        c.SaltoPagina = QByteArray("\x0c", 1);
        c.Normal10 = QByteArray("\x12\x1b\x50", 3);
        c.Comprimir12 = QByteArray("\x12\x1b\x4d", 3);
        c.Comprimir15 = platform::textprint::ControlCodes::epson().Comprimir15;
        c.Comprimir17 = QByteArray("\x1b\x50\x1b\x0f", 4);
        c.Comprimir20 = QByteArray("\x1b\x4d\x1b\x0f", 4);
        c.Negrito = QByteArray("\x1b\x45", 2);
        c.Italico = QByteArray("\x1b\x34", 2);
        c.Sublinhado = QByteArray("\x1b\x2d\x31", 3);
        c.Expandido = QByteArray("\x1b\x0e", 2);
        p->CodigosControle = c;
        // Page size, line spacing and pitch are starting values only; a click overwrites all four
        // with the geometry of the chosen form. The port, print manager and accent settings stay
        // as set here.
        p->TamanhoQteLinhas = 44;
        p->TamanhoQteColunas = 142;
        p->TamanhoQteLPP = Linha::Seis;
        p->FonteTamanhoPadrao = Tamanho::S17cpp;
        p->PortaComunicacao = QStringLiteral("LPT1");
        p->UsaGerenciadorImpr = true;
        p->Acentuacao = platform::textprint::Acentuacao::SemAcento;
        p->OpcoesPreview.Preview = false;
        return p;
    }
};

TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(QWidget* owner)
    : TF_Print_Form(owner, QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    d->RDprint1 = Private::novaImpressora();
    // Only a starting text; B_VisualizaClick sets the query again on each run because the column
    // set depends on the configuration.
    d->Q_Relatorio.setSql(sqlRelatorio(false));
    d->Q_Verifica_Imprime_Dados.setSql(QStringLiteral(
        "SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA FROM korva_ven.parametros WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    d->Q_Parametro_Impressao.setSql(QStringLiteral(
        "/*PRG 6005*/ SELECT NVL(SERIE_CERTIFICADO, 1) SERIE, NVL(GRAUS_CERTIFICADO, 0) GRAUS,"
        " NVL(VIAS_CERTIFICADO, 3) VIAS, INFORMAR_NUMERO_SIF FROM korva_ven.parametros WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    montaTela();
    // Replaces the plain show handler; FormShowCertificado calls the base FormShow itself. The
    // inputs it fills exist by then, because montaTela has already run.
    OnShow = [this] { FormShowCertificado(); };
    // Both buttons run the same handler, which tells them apart by the sender.
    EventoImprimeFilho = [this](QObject* s) { B_VisualizaClick(s); };
    finishCreate();
}

TF_Rel_Nota_Avulsa_Certificado_Inspecao::~TF_Rel_Nota_Avulsa_Certificado_Inspecao() = default;

// Creates the inputs with fallback values; series, degrees and copies are overwritten on show with
// the company's parameters. The inputs are reached later through the pointers in Private, so one
// that is not stored there cannot be read by the print blocks.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::montaTela()
{
    // The form sits in the base's client column.
    auto* corpo = new QWidget(Cliente());
    corpo->setObjectName(QStringLiteral("pnlParametros"));
    Cliente()->layout()->addWidget(corpo);
    auto* form = new QFormLayout(corpo);
    d->rgTipoDocumento = new ui::RadioGroup(Cliente(), QStringLiteral("rgTipoDocumento"), QStringLiteral("Tipo Documento"));
    // The order is part of the logic: index 0 is the guide, and any other chosen index is treated
    // as the certificate.
    d->rgTipoDocumento->setItems({QStringLiteral("Guia Trânsito"), QStringLiteral("Certificado Sanitário")});
    form->addRow(d->rgTipoDocumento);
    auto linha = [&](const QString& rotulo, QWidget* w) {
        form->addRow(new ui::Label(Cliente(), QString(), rotulo), w);
    };
    // Turns typed text into capitals at once. textEdited fires for user input only, so the setText
    // inside does not trigger the handler again. setText also moves the cursor to the end, hence
    // the saved position: without it, typing in the middle of a word would jump to the end after
    // one letter.
    auto maiusculas = [](ui::Edit* e) {
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    };
    d->edSerie = new ui::Edit(Cliente(), QStringLiteral("edSerie"));
    d->edSerie->setText(QStringLiteral("1"));
    linha(QStringLiteral("Série"), d->edSerie);
    auto* graus = new QWidget(Cliente());
    graus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* gl = new QHBoxLayout(graus);
    gl->setContentsMargins(0, 0, 0, 0);
    d->edGrau1 = new ui::Edit(graus, QStringLiteral("edGrau1"));
    d->edGrau1->setText(QStringLiteral("0"));
    d->edGrau2 = new ui::Edit(graus, QStringLiteral("edGrau2"));
    // The unit is an editable text of its own and is not reloaded on show, so a change made here
    // remains while the dialog lives.
    d->edGrau2->setText(QStringLiteral("GRAUS"));
    gl->addWidget(d->edGrau1);
    gl->addWidget(d->edGrau2);
    linha(QStringLiteral("Graus"), graus);
    d->edVias = new ui::TNumEdit(Cliente(), QStringLiteral("edVias"));
    d->edVias->setDecimals(0);
    d->edVias->setValue(3);
    linha(QStringLiteral("Vias"), d->edVias);
    d->AdrockDateTimeEdit3 = new QTimeEdit(Cliente());
    d->AdrockDateTimeEdit3->setObjectName(QStringLiteral("AdrockDateTimeEdit3"));
    d->AdrockDateTimeEdit3->setDisplayFormat(QStringLiteral("HH:mm"));
    d->AdrockDateTimeEdit3->setTime(QTime(0, 0));
    linha(QStringLiteral("Hora Lacre"), d->AdrockDateTimeEdit3);
    d->edNumeroLacre = new ui::Edit(Cliente(), QStringLiteral("edNumeroLacre"));
    linha(QStringLiteral("Número Lacre"), d->edNumeroLacre);
    d->edtEstabelecimentoOrigem = new ui::Edit(Cliente(), QStringLiteral("edtEstabelecimentoOrigem"));
    maiusculas(d->edtEstabelecimentoOrigem);
    linha(QStringLiteral("Estabelecimento de Origem"), d->edtEstabelecimentoOrigem);
    d->edMeioTransporte = new ui::Edit(Cliente(), QStringLiteral("edMeioTransporte"));
    maiusculas(d->edMeioTransporte);
    linha(QStringLiteral("Meio Transporte"), d->edMeioTransporte);
    d->edPlaca = new ui::Edit(Cliente(), QStringLiteral("edPlaca"));
    maiusculas(d->edPlaca);
    linha(QStringLiteral("Placa"), d->edPlaca);
    d->Memo1 = new ui::Memo(Cliente(), QStringLiteral("Memo1"));
    d->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    d->Memo1->setFixedHeight(70);
    linha(QStringLiteral("Observações"), d->Memo1);
    d->LblSIF = new ui::Label(Cliente(), QStringLiteral("LblSIF"), QStringLiteral("SIF"));
    d->EdtSif = new ui::Edit(Cliente(), QStringLiteral("EdtSif"));
    // Label and input are added as a named pair, not through the helper above, because
    // FormShowCertificado hides or shows both together.
    form->addRow(d->LblSIF, d->EdtSif);
    resize(520, 460);
}

// Has to run before the dialog is shown, as the show handler loads parameters for the company
// stored here. The city and name come from the company record unless DefineDadosEmpresa has
// supplied them.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::DefineNota(double SequencialNotaSaida, double NotaSaida, int CodigoEmpresa)
{
    d->sequencialNotaSaida = SequencialNotaSaida;
    d->notaSaida = NotaSaida;
    d->empresa = CodigoEmpresa;
    if (!d->dadosEmpresaDefinidos) {
        db::Query q(QStringLiteral("SELECT CIDADE, RAZAO_SOCIAL FROM korva_fis.empresa WHERE CODIGO_EMPRESA = :EMPRESA"));
        q.paramByName(QStringLiteral("EMPRESA")).setAsInteger(CodigoEmpresa);
        q.open();
        d->cidadeEmpresa = q.fieldByName(QStringLiteral("CIDADE")).asString();
        d->nomeEmpresa = q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    }
}

// Works before or after DefineNota: called first, it spares the lookup; called later, it
// overwrites what the lookup found. The given values then hold for later invoices too, even those
// of another company.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::DefineDadosEmpresa(const QString& Cidade, const QString& NomeEmpresa)
{
    d->cidadeEmpresa = Cidade;
    d->nomeEmpresa = NomeEmpresa;
    d->dadosEmpresaDefinidos = true;
}

// Runs on each show, so series, degrees, copies and the inspection number typed earlier are
// replaced by the company's values. Seal, vehicle, origin and remarks are left as they were.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShowCertificado()
{
    FormShow();
    d->Q_Verifica_Imprime_Dados.close();
    d->Q_Verifica_Imprime_Dados.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(d->empresa);
    d->Q_Verifica_Imprime_Dados.open();
    db::Query& p = d->Q_Parametro_Impressao;
    p.close();
    p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(d->empresa);
    p.open();
    d->edSerie->setText(p.fieldByName(QStringLiteral("SERIE")).asString());
    d->edGrau1->setText(p.fieldByName(QStringLiteral("GRAUS")).asString());
    d->edVias->setValue(p.fieldByName(QStringLiteral("VIAS")).asFloat());
    const bool informaSif = p.fieldByName(QStringLiteral("INFORMAR_NUMERO_SIF")).asInteger() == 1;
    // The inspection number is offered only when the company's parameter is 1. Otherwise the input
    // is hidden and cleared, so Sif() returns an empty text and a number from an earlier show
    // cannot reach the print.
    d->EdtSif->setVisible(informaSif);
    d->LblSIF->setVisible(informaSif);
    d->EdtSif->clear();
    if (informaSif) {
        // The inspection number of the invoice's plant, not of the connection's company.
        const QVariant sif = BuscaValor(QStringLiteral("korva_fis.empresa"), QStringLiteral("SIF"),
                                        QStringLiteral("CODIGO_EMPRESA"), QString(), QString::number(d->empresa));
        if (sif.isValid() && !sif.isNull())
            d->EdtSif->setText(sif.toString());
    }
    // Its values now live in the inputs. The print-flag query above stays open instead, because
    // valoresBloco still needs it.
    p.close();
}

// Do not keep this reference across a failed run: descartaImpressora destroys the object behind it
// and puts another in its place.
platform::textprint::TextPrinter& TF_Rel_Nota_Avulsa_Certificado_Inspecao::RDprint1() { return *d->RDprint1; }
db::Query& TF_Rel_Nota_Avulsa_Certificado_Inspecao::Q_Relatorio() { return d->Q_Relatorio; }
db::Query& TF_Rel_Nota_Avulsa_Certificado_Inspecao::Q_Verifica_Imprime_Dados() { return d->Q_Verifica_Imprime_Dados; }

double TF_Rel_Nota_Avulsa_Certificado_Inspecao::Total_Quantidade() const { return d->Total_Quantidade; }
// SomaProdutosNota overwrites both totals, as well as the first consignee and the DIVERSOS flag.
// Values given through these setters therefore hold only for a block called directly, or when set
// after the sum.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::setTotal_Quantidade(double quantidade) { d->Total_Quantidade = quantidade; }
double TF_Rel_Nota_Avulsa_Certificado_Inspecao::Total_Peso() const { return d->Total_Peso; }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::setTotal_Peso(double peso) { d->Total_Peso = peso; }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::setConsignatario_Ini(const QString& consignatario) { d->Consignatario_Ini = consignatario; }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::setImprimeDiversos(bool diversos) { d->ImprimeDiversos = diversos; }
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::setDataImpressao(const QDate& data) { d->DataImpressao = data; }

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::Serie() const { return d->edSerie->text(); }
// Joins number and unit with a blank: the starting values give "0 GRAUS".
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::Graus() const
{
    return d->edGrau1->text() + u' ' + d->edGrau2->text();
}
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::Vias() const { return int(d->edVias->Value()); }
// The input shows hours and minutes, but the printed text carries seconds as well: 14:30 becomes
// 14:30:00.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::HoraLacre() const
{
    return d->AdrockDateTimeEdit3->time().toString(QStringLiteral("HH:mm:ss"));
}
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::NumeroLacre() const { return d->edNumeroLacre->text(); }
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::EstabelecimentoOrigem() const { return d->edtEstabelecimentoOrigem->text(); }
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::MeioTransporte() const { return d->edMeioTransporte->text(); }
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::Placa() const { return d->edPlaca->text(); }
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::Observacoes() const { return d->Memo1->toPlainText(); }
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::Sif() const { return d->EdtSif->text(); }

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::descartaImpressora()
{
    // A report left open by a failing routine is dropped with the component; the next
    // click starts from the design values again.
    auto nova = Private::novaImpressora();
    // The handlers were attached from outside and are not part of the design values, so they are
    // carried over; otherwise the next click would run without them.
    nova->setupHandler = d->RDprint1->setupHandler;
    nova->previewHandler = d->RDprint1->previewHandler;
    d->RDprint1 = std::move(nova);
}

// Returns false after showing the given message when the setting is empty or names no registered
// routine. An exception from the routine is passed on once the printer has been replaced, so it
// reports failure by throwing and not through the result.
bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::executaRotina(const QString& Configuracao, const QString& Falha)
{
    const QString nome = LeConfiguracao(Configuracao).toString().trimmed();
    RotinaImpressaoCertificado rotina = nome.isEmpty() ? nullptr : BuscaRotinaImpressao(nome);
    if (!rotina) {
        ui::dialogs().error(Falha);
        return false;
    }
    // Opened only after the routine has been found, so a wrong setting leaves no report open.
    RDprint1().Abrir();
    F_Rel_Nota_Avulsa_Certificado_Inspecao = this;
    try {
        rotina(F_Rel_Nota_Avulsa_Certificado_Inspecao);
    } catch (...) {
        descartaImpressora();
        throw;
    }
    // Reached only when the routine returns normally. The printer object is still the one opened
    // above, as it is replaced only on the exception path.
    RDprint1().Fechar();
    return true;
}

// Runs one print from start to end: check the choice, reload the rows, set the page, call the
// routine. The query is closed and opened again on each click, so a second print sees the invoice
// as it is then.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(QObject* Sender)
{
    // A negative index means nothing has been chosen yet.
    const int tipo = d->rgTipoDocumento->itemIndex();
    if (tipo < 0) {
        ui::dialogs().information(QStringLiteral("Informe o tipo de Documento para imprimir!"));
        return;
    }
    const QString guia = LeConfiguracao(kGuia).toString().trimmed();
    d->Q_Relatorio.close();
    // The guide setting picks the column set even when a certificate is being printed. With kSinop
    // the rows lack DATA_EMISSAO, and valoresBloco copes with that by testing for the field.
    d->Q_Relatorio.setSql(sqlRelatorio(guia == kSinop));
    d->Q_Relatorio.paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(d->sequencialNotaSaida);
    d->Q_Relatorio.open();
    if (d->Q_Relatorio.isEmpty()) {
        ui::dialogs().error(QStringLiteral("Não há produtos para imprimir!"));
        db::abort();
    }
    TextPrinter& rd = RDprint1();
    // The sender is the only difference between the two buttons: the preview button shows the
    // report, any other sender prints it.
    rd.OpcoesPreview.Preview = Sender == B_Visualiza();
    GeometriaCertificado g;
    QString configuracao, falha;
    if (tipo == 0) {
        // The check runs only for these two guides. It joins the product table strictly, so it can
        // stop the print for an invoice whose items have no product record, although the main
        // query returned rows.
        if (guia == u"ex_impressao_guia_transito_kastrino" || guia == u"ex_impressao_guia_transito_obrelda")
            d->layout_comestivel = VerificaProdutoComestivelNaoComestivel();
        g = GeometriaGuia(guia, d->layout_comestivel == 1);
        configuracao = kGuia;
        falha = QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!");
    } else {
        g = GeometriaCertificadoSanitario(LeConfiguracao(kCertificado).toString());
        configuracao = kCertificado;
        falha = QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!");
    }
    // The geometry must be in place before executaRotina, which opens the report with it. The four
    // assignments cover everything a form varies, so nothing is left over from the previous click.
    rd.TamanhoQteLinhas = g.Linhas;
    rd.TamanhoQteColunas = g.Colunas;
    rd.TamanhoQteLPP = g.OitoLinhas ? Linha::Oito : Linha::Seis;
    rd.FonteTamanhoPadrao = g.Comprimido20 ? Tamanho::S20cpp : Tamanho::S17cpp;
    executaRotina(configuracao, falha);
}

// Returns the highest COMESTIVEL value on the invoice, since the descending order puts it first.
// An invoice with both 1 and 0 therefore counts as edible and gets that layout; a product with no
// value counts as 0.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel()
{
    db::Query q(QStringLiteral("/*PRG#8939*/ SELECT DISTINCT NVL(P.COMESTIVEL, 0) COMESTIVEL"
                               " FROM korva_mat.nota_saida N"
                               " JOIN korva_mat.item_nota_servico I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA"
                               " JOIN korva_ven.produto P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO"
                               " WHERE N.NOTA_SAIDA = :NOTA_SAIDA ORDER BY 1 DESC"));
    q.paramByName(QStringLiteral("NOTA_SAIDA")).setAsFloat(d->notaSaida);
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().error(QStringLiteral("Não há produtos para imprimir!"));
        db::abort();
    }
    return int(q.field(0).asInteger());
}

// Reads the row the query stands on and compares it with the starting values, so SomaProdutosNota
// must have stored those first.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos()
{
    d->Consignatario_Fim = d->Q_Relatorio.fieldByName(QStringLiteral("CONSIGNATARIO")).asString();
    d->Destino_Fim = d->Q_Relatorio.fieldByName(QStringLiteral("DESTINO")).asString();
    if (!d->ChecouDiversos) {
        d->ImprimeDiversos = d->Consignatario_Ini != d->Consignatario_Fim && d->Destino_Ini != d->Destino_Fim;
        d->ChecouDiversos = true;
    }
}

// Prepares the state the blocks read and can be repeated safely, because it starts from zero each
// time: rows of 10 and 5 give 15 on a first run and 15 again on a second. It needs Q_Relatorio
// open.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::SomaProdutosNota()
{
    db::Query& q = d->Q_Relatorio;
    d->Col = 0;
    d->Total_Quantidade = 0;
    d->Total_Peso = 0;
    // Has to be cleared before the loop, or the result of the previous print would be kept.
    d->ChecouDiversos = false;
    q.first();
    d->Consignatario_Ini = q.fieldByName(QStringLiteral("CONSIGNATARIO")).asString();
    d->Destino_Ini = q.fieldByName(QStringLiteral("DESTINO")).asString();
    for (; !q.eof(); q.next()) {
        d->Total_Quantidade += q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        d->Total_Peso += q.fieldByName(QStringLiteral("PESO")).asFloat();
        VerificaDiversos();
    }
    // The loop leaves the query past its last row; without this step the blocks would not find the
    // consignment fields they read from the current row.
    q.first();
}

// Replaces each line break by one blank, so the length does not change. The bound is the trimmed
// length, which leaves trailing breaks in place: "A\r\nB\r\n" has a trimmed length of 4 and
// becomes "A", two blanks, "B" and the final break.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const QString& Line)
{
    QString r = Line;
    const int n = int(Line.trimmed().size());
    for (int i = 0; i < n && i < r.size(); ++i)
        if (r[i] == u'\r' || r[i] == u'\n')
            r[i] = u' ';
    return r;
}

// ---- totals blocks -------------------------------------------------------------------------

namespace {

// What every block prints, read once from the dialog.
struct ValoresBloco {
    // Selects a second set of positions in the Trevisco blocks. The Quintaro and Pelordi blocks
    // ignore it.
    bool metodoC = false;
    bool dadosEmpresa = false;   // IMPRIME_DADOS_CERTIFICADO = 1
    QString notas, pontoEmbarque, remetente, embarcador, origem, destino, cidade;
    // Stays an invalid date when the query has no DATA_EMISSAO column.
    QDate emissao;
    QString peso, quantidade, graus, vias, hora;
};

} // namespace

namespace {

// Expects Q_Relatorio on the row to print and the totals already summed. It changes nothing in the
// dialog, apart from opening the print-flag query if that is closed.
ValoresBloco valoresBloco(TF_Rel_Nota_Avulsa_Certificado_Inspecao& f)
{
    ValoresBloco v;
    v.metodoC = LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() == u"METODO_C";
    // Here d is the print-flag query, not the dialog's private data as in the member functions.
    db::Query& d = f.Q_Verifica_Imprime_Dados();
    if (!d.active()) {
        d.open();
    }
    // The emptiness test comes first so that no field is read without a row; a company without
    // parameters counts as not printing its own data.
    v.dadosEmpresa = !d.isEmpty() && d.fieldByName(QStringLiteral("IMPRIME_DADOS_CERTIFICADO")).asInteger() == 1;
    db::Query& q = f.Q_Relatorio();
    // Uses findField, which lets a missing column be tested for, so a block can run on either form
    // of the product query and gets an empty text for what is not there.
    auto campo = [&](const char* n) {
        const db::Field* c = q.findField(QString::fromLatin1(n));
        return c ? c->asString() : QString();
    };
    v.notas = campo("NOTAS");
    v.pontoEmbarque = campo("PONTO_EMBARQUE");
    v.remetente = campo("REMETENTE");
    v.embarcador = campo("EMBARCADOR");
    v.origem = campo("ESTABELECIMENTO_ORIGEM");
    v.destino = campo("DESTINO");
    v.cidade = campo("CIDADE");
    if (const db::Field* e = q.findField(QStringLiteral("DATA_EMISSAO")))
        v.emissao = e->asDateTime().date();
    // The totals come from the dialog and not from PESO_TOTAL in the query, so a caller's own
    // totals are printed when a block is called directly.
    v.peso = EspacosEsquerda(platform::text::FormatFloat(QStringLiteral(",0.000"), f.Total_Peso()), 15);
    v.quantidade = EspacosEsquerda(platform::text::FormatFloat(QStringLiteral(",0.00"), f.Total_Quantidade()), 10);
    v.graus = f.Graus();
    v.vias = platform::text::FormatFloat(QStringLiteral("00"), f.Vias());
    v.hora = f.HoraLacre();
    return v;
}

} // namespace

// Blocks print in the font set [comp17] at the dialog's column offset; the place-and-date
// line in [normal].
#define IMP(L, C, T) RDprint1().ImpF((L), d->Col + (C), (T), {TipoFonte::comp17})
// Both macros use d and RDprint1() of the surrounding method and so work only inside members of
// the dialog. The parentheses around the column are needed: without them d->Col + m ? 24 : 32
// would treat the sum as the condition and drop the offset from the printed column.
#define IMPN(L, C, T) RDprint1().ImpF((L), d->Col + (C), (T), {TipoFonte::normal})

namespace {
// The comma is added after EspacosEsquerda has handled the city, so it does not count towards the
// 24.
QString cidadeData(const QString& cidade) { return EspacosEsquerda(cidade, 24) + u','; }
// The day has two digits: the 5th prints as 05.
QString diaDaData(const QDate& d) { return d.toString(QStringLiteral("dd")); }
QString mesDaData(const QDate& d) { return NomeDoMes(d.month()); }
} // namespace

// Prints with two sets of columns on mostly the same lines: the notes, for example, start at
// column 24 with metodoC and at 32 without. Positions are absolute apart from d->Col, so moving
// one field does not shift its neighbours.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario()
{
    const ValoresBloco v = valoresBloco(*this);
    const bool m = v.metodoC;
    IMP(23, m ? 24 : 32, v.notas);
    IMP(23, m ? 44 : 60, Serie());
    IMP(23, m ? 66 : 76, v.peso);
    IMP(23, m ? 87 : 97, v.quantidade);
    IMP(23, m ? 103 : 113, v.graus);
    // Loading place, sender and shipper are printed from the query only in this mode.
    if (m) {
        IMP(26, 31, v.pontoEmbarque);
        IMP(26, 95, v.remetente);
        IMP(28, 97, v.embarcador);
    }
    if (v.dadosEmpresa) {
        IMP(26, 37, d->cidadeEmpresa);
        IMP(26, 103, d->nomeEmpresa);
    }
    IMP(27, m ? 25 : 33, QStringLiteral("TREVISCO"));
    if (d->ImprimeDiversos)
        IMP(27, m ? 89 : 103, QStringLiteral("DIVERSOS"));
    else if (m)
        IMP(27, 99, d->Consignatario_Ini);
    else
        IMP(26, 95, d->Consignatario_Ini);
    // When the company prints its own data, the fixed plant number and name replace the origin and
    // the typed inspection number, and the road prefix is put before the means of transport.
    if (v.dadosEmpresa) {
        IMP(28, 47, kSifTrevisco);
        IMP(28, 103, d->nomeEmpresa);
        IMP(29, 39, QStringLiteral("Rodoviário - ") + MeioTransporte());
    } else {
        IMP(28, 47, v.origem + QStringLiteral("- S.I.F ") + Sif());
        IMP(29, m ? 28 : 35, MeioTransporte());
    }
    if (d->ImprimeDiversos)
        IMP(29, 96, QStringLiteral("DIVERSOS"));
    else
        IMP(29, m ? 92 : 96, v.destino);
    IMP(30, m ? 38 : 47, v.hora);
    IMP(30, m ? 89 : 100, NumeroLacre());
    IMP(31, m ? 79 : 87, v.vias);
    // This block prints no city before the date and takes day, month and year from DataImpressao.
    IMPN(34, m ? 87 : 94, diaDaData(d->DataImpressao));
    IMPN(34, m ? 97 : 106, mesDaData(d->DataImpressao));
    IMPN(34, m ? 122 : 135, d->DataImpressao.toString(QStringLiteral("yyyy")));
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioQuintaro()
{
    const ValoresBloco v = valoresBloco(*this);
    IMP(38, 25, v.notas);
    IMP(38, 83, Serie());
    IMP(38, 135, v.graus);
    IMP(41, 34, v.pontoEmbarque);
    IMP(41, 101, v.remetente);
    IMP(42, 103, d->ImprimeDiversos ? QStringLiteral("DIVERSOS") : d->Consignatario_Ini);
    // Prints either the fixed plant number followed by the company name, as in "S.I.F. 1731" and
    // the name, or the origin from the query with the number typed in the dialog.
    IMP(43, 41, v.dadosEmpresa ? kSifQuintaro + u' ' + d->nomeEmpresa : v.origem + QStringLiteral("- S.I.F ") + Sif());
    IMP(43, 100, v.embarcador);
    IMP(44, 33, v.dadosEmpresa ? QStringLiteral("Rodoviário - ") + MeioTransporte() : MeioTransporte());
    IMP(44, 98, d->ImprimeDiversos ? QStringLiteral("DIVERSOS") : v.destino);
    IMP(45, 48, v.hora);
    IMP(46, 30, NumeroLacre());
    IMP(47, 99, v.vias);
    // The city comes from the invoice's company in the query, not from DefineDadosEmpresa.
    IMPN(51, 68, cidadeData(v.cidade));
    IMPN(51, 114, diaDaData(d->DataImpressao));
    IMPN(51, 125, mesDaData(d->DataImpressao));
    IMPN(51, 151, d->DataImpressao.toString(QStringLiteral("yyyy")));
}

// The guide uses the certificate's positions unchanged, so moving a field there moves it on both
// documents.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoQuintaro()
{
    ImprimeTotaisCertificadoSanitarioQuintaro();
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTrevisco()
{
    const ValoresBloco v = valoresBloco(*this);
    const bool m = v.metodoC;
    IMP(23, m ? 25 : 32, v.notas);
    IMP(23, m ? 55 : 60, Serie());
    IMP(23, m ? 71 : 76, v.peso);
    IMP(23, m ? 92 : 97, v.quantidade);
    IMP(23, m ? 107 : 113, v.graus);
    if (m) {
        IMP(24, 31, v.pontoEmbarque);
        IMP(24, 95, v.remetente);
        IMP(26, 97, v.embarcador);
        // The origin and typed inspection number are printed only in this mode and only when the
        // company does not print its own data; otherwise the fixed plant number further down takes
        // that role.
        if (!v.dadosEmpresa)
            IMP(26, 41, v.origem + QStringLiteral("- S.I.F ") + Sif());
    }
    if (v.dadosEmpresa) {
        IMP(26, 37, d->cidadeEmpresa);
        IMP(26, 103, d->nomeEmpresa);
        IMP(28, 47, kSifTrevisco);
        IMP(28, 103, d->nomeEmpresa);
        IMP(29, 39, QStringLiteral("Rodoviário - ") + MeioTransporte());
    } else {
        IMP(m ? 27 : 28, m ? 30 : 35, MeioTransporte());
    }
    IMP(m ? 25 : 27, m ? 28 : 33, QStringLiteral("TREVISCO"));
    IMP(m ? 25 : 27, m ? 98 : 103, d->ImprimeDiversos ? QStringLiteral("DIVERSOS") : d->Consignatario_Ini);
    if (d->ImprimeDiversos)
        IMP(27, 92, QStringLiteral("DIVERSOS"));
    else
        IMP(m ? 27 : 29, m ? 92 : 96, v.destino);
    IMP(m ? 28 : 30, m ? 40 : 47, v.hora);
    IMP(m ? 28 : 30, m ? 96 : 100, NumeroLacre());
    IMP(m ? 29 : 31, m ? 80 : 87, v.vias);
    // Only this mode prints the city before the date, which is why day, month and year have their
    // own columns in each branch.
    if (m) {
        IMPN(32, 25, cidadeData(v.cidade));
        IMPN(32, 77, diaDaData(d->DataImpressao));
        IMPN(32, 95, mesDaData(d->DataImpressao));
        IMPN(32, 126, d->DataImpressao.toString(QStringLiteral("yyyy")));
    } else {
        IMPN(34, 94, diaDaData(d->DataImpressao));
        IMPN(34, 106, mesDaData(d->DataImpressao));
        IMPN(34, 135, d->DataImpressao.toString(QStringLiteral("yyyy")));
    }
}

// Keeps both modes on the same lines, from 24 to 34, and lets mainly the columns differ. Sender,
// shipper and loading place are printed with metodoC only.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTreviscoCassilandia()
{
    const ValoresBloco v = valoresBloco(*this);
    const bool m = v.metodoC;
    if (m) {
        IMP(24, 25, v.notas);
        IMP(24, 55, Serie());
        IMP(24, 71, v.peso);
        IMP(24, 92, v.quantidade);
        IMP(24, 107, v.graus);
        IMP(26, 26, v.pontoEmbarque);
        IMP(26, 87, v.remetente);
        IMP(28, 87, v.embarcador);
        if (!v.dadosEmpresa)
            IMP(28, 27, v.origem + QStringLiteral("- S.I.F ") + Sif());
    } else {
        // The form's own positions: weight and quantity share a column.
        IMP(24, 25, v.notas);
        IMP(24, 28, Serie());
        IMP(24, 92, v.peso);
        IMP(24, 92, v.quantidade);
        IMP(24, 107, v.graus);
    }
    if (v.dadosEmpresa) {
        IMP(28, 37, d->cidadeEmpresa);
        IMP(28, 103, d->nomeEmpresa);
    }
    IMP(27, 26, QStringLiteral("TREVISCO"));
    if (d->ImprimeDiversos)
        IMP(27, 90, QStringLiteral("DIVERSOS"));
    else
        IMP(27, 87, d->Consignatario_Ini);
    // The position is the same either way; only the road prefix depends on the company's flag.
    IMP(29, 26, v.dadosEmpresa ? QStringLiteral("Rodoviário - ") + MeioTransporte() : MeioTransporte());
    IMP(29, 87, d->ImprimeDiversos ? QStringLiteral("DIVERSOS") : v.destino);
    IMP(30, m ? 30 : 50, v.hora);
    IMP(30, 87, NumeroLacre());
    IMP(31, m ? 56 : 60, v.vias);
    if (m) {
        IMPN(34, 23, cidadeData(v.cidade));
        IMPN(34, 70, diaDaData(d->DataImpressao));
        IMPN(34, 93, mesDaData(d->DataImpressao));
        // The year has two digits here and four in the other branch: 2031 prints as 31 or as 2031.
        IMPN(34, 117, d->DataImpressao.toString(QStringLiteral("yy")));
    } else {
        IMPN(34, 75, diaDaData(d->DataImpressao));
        IMPN(34, 95, mesDaData(d->DataImpressao));
        IMPN(34, 120, d->DataImpressao.toString(QStringLiteral("yyyy")));
    }
}

// Uses one set of positions whatever the billing method is, and prints both the weight and the
// quantity totals.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoPelordi()
{
    const ValoresBloco v = valoresBloco(*this);
    IMP(24, 25, v.notas);
    IMP(24, 55, Serie());
    IMP(24, 71, v.peso);
    IMP(24, 89, v.quantidade);
    IMP(24, 107, v.graus);
    IMP(27, 28, v.pontoEmbarque);
    IMP(27, 88, v.remetente);
    IMP(28, 26, QStringLiteral("PELORDI - S.I.F.: ") + kSifPelordi);
    IMP(28, 90, d->ImprimeDiversos ? QStringLiteral("DIVERSOS") : d->Consignatario_Ini);
    IMP(29, 90, v.embarcador);
    if (v.dadosEmpresa) {
        IMP(29, 37, d->cidadeEmpresa);
        IMP(29, 103, d->nomeEmpresa);
        IMP(29, 47, QStringLiteral("S.I.F. ") + kSifPelordi);
        IMP(29, 103, d->nomeEmpresa);
        IMP(30, 39, QStringLiteral("Rodoviário - ") + MeioTransporte());
    } else {
        // An origin typed in the dialog takes precedence over the one from the query; an empty
        // input falls back to the query. It applies only when the company does not print its own
        // data.
        const QString origem = EstabelecimentoOrigem().isEmpty() ? v.origem : EstabelecimentoOrigem();
        IMP(29, 36, origem + QStringLiteral("- S.I.F ") + Sif());
        IMP(30, 27, MeioTransporte());
    }
    IMP(30, 87, d->ImprimeDiversos ? QStringLiteral("DIVERSOS") : v.destino);
    IMP(31, 38, v.hora);
    IMP(31, 89, NumeroLacre());
    IMP(32, 78, v.vias);
    IMPN(35, 28, cidadeData(v.cidade));
    // The date is the invoice's issue date, so setDataImpressao has no effect on this block. It
    // relies on DATA_EMISSAO being in the product query, which holds here because the guide
    // setting then names this form and not kSinop.
    IMPN(35, 73, diaDaData(v.emissao));
    IMPN(35, 96, mesDaData(v.emissao));
    IMPN(35, 121, v.emissao.toString(QStringLiteral("yyyy")));
}

#undef IMP
#undef IMPN
