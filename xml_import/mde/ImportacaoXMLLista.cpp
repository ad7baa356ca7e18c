/*
 * Builds the XML import tab of the incoming invoice list and carries out its operations: sending
 * manifestation events, requesting downloads, handing an XML file to the manager and generating
 * invoices. One object is attached to a list, and its constructor builds this tab and the Multi
 * CTe tab. The ticked rows are copied out by marcadas(), each operation works through that copy,
 * and outcomes go to the list's result panel as coloured lines. Plain functions at the top hold
 * the rules for event codes, replies and colours. The mapping window comes from a factory that
 * must be registered before an invoice is generated.
 */
#include "xml_import/mde/ImportacaoXMLLista.h"

#include "incoming_invoice/ModosImportacao.h"
#include "xml_import/mde/U_HistoricoManifesto.h"
#include "xml_import/mde/U_Notas_Destinadas_Mde.h"
#include "xml_import/mde/VerificacaoDocumentoFiscal.h"

#include "fiscal_documents/identificacao/IdentificacaoDocumento.h"
#include "shell/C_Comum.h"
#include "shell/C_EntryGridComum.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QFile>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <vector>

using namespace platform;
using ui::ResultColor;

namespace {

// A static inside the function is built on first use, so registering at start-up does not depend
// on the order in which other files' globals are initialised. It stays empty until
// RegistraMapeamento is called, and criaMapeamento checks for that.
FabricaMapeamento& fabricaMapeamento()
{
    static FabricaMapeamento f;
    return f;
}

DialogoImportacaoXml& dialogoImportacaoXml()
{
    static DialogoImportacaoXml d;
    return d;
}

OperacoesImportacaoXML* extensaoDa(const TF_Nota_Entrada_Novo& lista);
// Pairs each living list with its operations so that DaLista can find them. The constructor adds
// the pair and the destructor removes it; the pointers own nothing.
std::vector<std::pair<const TF_Nota_Entrada_Novo*, OperacoesImportacaoXML*>>& instancias()
{
    static std::vector<std::pair<const TF_Nota_Entrada_Novo*, OperacoesImportacaoXML*>> v;
    return v;
}
// Compares addresses, not contents, and gives nullptr for a list that has no operations attached,
// which callers of DaLista must allow for.
OperacoesImportacaoXML* extensaoDa(const TF_Nota_Entrada_Novo& lista)
{
    for (const auto& [l, e] : instancias())
        if (l == &lista)
            return e;
    return nullptr;
}

// A missing column and a null value both give an empty string, so the comparisons with codes such
// as "S" or "Sim" further down simply fail for them and need no null test.
QString campo(const db::Dataset& q, const char* nome)
{
    const db::Field* f = q.findField(QString::fromLatin1(nome));
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// The limit of 50 is written here only as text; b_mdeClick and b_downloadClick test the number
// themselves, so a change of limit touches all three places.
const QString TituloSelecao = QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves.");

// The last events after which a document makes no incoming invoice: disowned, not carried
// out, disputed (CT-e); and the reason said for it, as the unseen import says it.
bool EventoRecusaEntrada(const QString& evento)
{
    // The codes are those of the list's EVENTO column, where "3" and "DO" are both shown as
    // Desconhecimento, "4" and "OR" as Operação não Realizada and "X" as Desacordo. The match is
    // exact, and a document with no event yet has an empty code, which is not refused.
    return QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("DO"), QStringLiteral("OR"), QStringLiteral("X")}
        .contains(evento);
}

QString MotivoEventoRecusaEntrada(const QString& chave)
{
    return QStringLiteral("Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da "
                          "Operação\", \"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: ")
           + chave;
}

} // namespace

void RegistraMapeamento(FabricaMapeamento fabrica)
{
    // A later registration replaces the earlier one. Windows already created are not touched,
    // since the factory is consulted only when criaMapeamento runs.
    fabricaMapeamento() = std::move(fabrica);
}

void RegistraDialogoImportacaoXml(DialogoImportacaoXml dialogo)
{
    dialogoImportacaoXml() = std::move(dialogo);
}

// ---------------------------------------------------------------- rules

QString CodigoEventoManifestacao(const QString& evento)
{
    // The texts must match the dialog's entries letter for letter; any other text gives an empty
    // code. Desacordo shares code 1 with Confirmação, and executaMde sends the document's species
    // beside the code.
    if (evento == QStringLiteral("Conhecimento da Operação")) return QStringLiteral("2");
    if (evento == QStringLiteral("Confirmação da Operação")) return QStringLiteral("1");
    if (evento == QStringLiteral("Desconhecimento da Operação")) return QStringLiteral("3");
    if (evento == QStringLiteral("Operação não realizada")) return QStringLiteral("4");
    if (evento == QStringLiteral("Desacordo")) return QStringLiteral("1");
    return {};
}

bool EventoLevaJustificativa(const QString& especie, const QString& evento)
{
    // For a CT-e the justification goes with whatever event is chosen; for other species only with
    // the two events that deny the operation. The species is compared without regard to case, the
    // event exactly.
    return especie.toUpper() == QStringLiteral("CTE") || evento == QStringLiteral("Desconhecimento da Operação")
           || evento == QStringLiteral("Operação não realizada");
}

// Turns the service's reply into panel lines and a success flag. The tests run in order and a
// later one wins: a reply with both AUTORIZADA and REJEITADA gives a green and a red line and ends
// as failure. A reply that matches nothing gives no line and hands back sucessoAntes, so over a
// batch the flag tells the outcome of the last reply that was recognised.
RetornoManifestacao ClassificaRetornoManifestacao(const QString& retorno, const QString& delimitador, bool sucessoAntes)
{
    RetornoManifestacao r;
    r.sucesso = sucessoAntes;
    // The delimiter is escaped because the usual "|" means alternation in a regular expression.
    // AUTORIZADA has to open a field and be followed by a delimiter or comma: "100|AUTORIZADA|"
    // matches, while "100|NAO AUTORIZADA|" does not.
    const QString d = QRegularExpression::escape(delimitador.isEmpty() ? QStringLiteral("|") : delimitador);
    const QRegularExpression autorizada(QStringLiteral("(^|%1|,)\\s*AUTORIZADA(%1|,)").arg(d));
    if (autorizada.match(retorno).hasMatch()) {
        r.linhas.push_back({QStringLiteral("Operação executada com sucesso!"), ResultColor::Green});
        r.sucesso = true;
    }
    if (retorno.contains(QStringLiteral("Duplicidade de evento"))) {
        r.linhas.push_back({QStringLiteral("Essa operação já foi executada!"), ResultColor::Green});
        r.sucesso = true;
    }
    if (retorno.contains(QStringLiteral("REJEITADA"))) {
        r.linhas.push_back({retorno, ResultColor::Red});
        r.sucesso = false;
    }
    if (retorno.contains(QStringLiteral("EXCEPTION"))) {
        r.linhas.push_back({retorno, ResultColor::Red});
        r.sucesso = false;
    }
    return r;
}

// The order of the tests counts: an invalid file is reported before the download and export flags
// are looked at. After that, N/N is unavailable, S/N was downloaded but not exported, and S/S is
// done. Anything else, such as the blank state estadoDownload returns for an unknown key, falls to
// the last line.
LinhaResultado LinhaEstadoDownload(const EstadoDownload& e)
{
    if (e.arquivo_xml_invalido == QStringLiteral("S"))
        return {QStringLiteral("XML não disponível!") + e.retorno, ResultColor::Red};
    if (e.xml_download == QStringLiteral("N") && e.xml_exportado == QStringLiteral("N"))
        return {QStringLiteral("XML não disponível ou com mais 6 meses de emissão."), ResultColor::Red};
    if (e.xml_download == QStringLiteral("S") && e.xml_exportado == QStringLiteral("N"))
        return {QStringLiteral("XML Autorizado o uso da NF-e e importado com falha na exportação do arquivo,aguarde alguns "
                               "minutos e solicite novamente."),
                ResultColor::Purple};
    if (e.xml_download == QStringLiteral("S") && e.xml_exportado == QStringLiteral("S"))
        return {QStringLiteral("XML exportado com sucesso!"), ResultColor::Green};
    return {QStringLiteral("Nenhum documento Encontrado."), ResultColor::Red};
}

// Used both for the legend labels and for the rows, so the two cannot drift apart as long as the
// texts match. A legend not named here is black, which is how the Desconhecimento one gets its
// colour.
QColor CorLegenda(const QString& legenda)
{
    if (legenda == QStringLiteral("Pendente")) return ui::toColor(ResultColor::Red);
    if (legenda == QStringLiteral("Manifestado")) return ui::toColor(ResultColor::Fuchsia);
    if (legenda == QStringLiteral("Manifestado e Confirmado")) return ui::toColor(ResultColor::Green);
    if (legenda == QStringLiteral("XML Baixado")) return ui::toColor(ResultColor::Blue);
    return QColor(Qt::black);
}

// Chooses how a row is drawn. A document that is not AUTORIZADA is struck through and looked at no
// further. Otherwise the first matching legend gives the colour: MDE "Sim", XML "Não", event "2"
// and ciência "S" give Manifestado, fuchsia; the same row with XML "Sim" gives XML Baixado, blue;
// with ciência "N" it is Pendente, red. When nothing matches, the style keeps its default colour.
EstiloLinhaImportacao EstiloImportacao(const QString& situacao, const QString& mde, const QString& xml,
                                       const QString& cadastrado, const QString& evento, const QString& ciencia)
{
    EstiloLinhaImportacao e;
    if (situacao.trimmed().toUpper() != QStringLiteral("AUTORIZADA")) {
        e.riscada = true;
        return e;
    }
    const bool nao = cadastrado == QStringLiteral("Não");
    const bool sim = mde == QStringLiteral("Sim"), confirmado = mde == QStringLiteral("Sim/Confirmado");
    const bool s = ciencia == QStringLiteral("S"), n = ciencia == QStringLiteral("N");
    // Tells whether the event is one of the given codes. Two notations are in use for the same
    // event, digits and letters, so each legend lists both.
    auto em = [&](std::initializer_list<const char*> codigos) {
        for (const char* c : codigos)
            if (evento == QString::fromLatin1(c))
                return true;
        return false;
    };
    const char* legenda = nullptr;
    if (mde == QStringLiteral("Não") && xml == QStringLiteral("Não") && nao && n)
        legenda = "Pendente";
    else if (sim && xml == QStringLiteral("Não") && nao && em({"2", "CC"}) && s)
        legenda = "Manifestado";
    else if (confirmado && xml == QStringLiteral("Não") && nao && em({"1", "CO"}) && s)
        legenda = "Manifestado e Confirmado";
    else if (sim && xml == QStringLiteral("Não") && nao && em({"3", "4", "DO", "OR"}) && s)
        legenda = "Manifestado - Desconhecimento ou Operação não realizada";
    else if ((sim || confirmado) && xml == QStringLiteral("Sim") && nao && s)
        legenda = "XML Baixado";
    else if ((sim || confirmado) && n)
        legenda = "Pendente";
    if (legenda)
        e.cor = CorLegenda(QString::fromUtf8(legenda));
    return e;
}

QString MensagemVersaoCTe()
{
    return QStringLiteral("Versão de XML não suportada! Apenas permitidas as versões 3.00 e 4.00 do layout do CTe!");
}

// ---------------------------------------------------------------- the operations

void OperacoesImportacaoXML::Registra()
{
    // Later calls return at once, so the factory is handed to the list class a single time however
    // often start-up code calls this.
    static bool registrado = false;
    if (registrado)
        return;
    registrado = true;
    TF_Nota_Entrada_Novo::RegistraExtensao(
        [](TF_Nota_Entrada_Novo& l) -> std::unique_ptr<ExtensaoListaNotas> { return std::make_unique<OperacoesImportacaoXML>(l); });
}

OperacoesImportacaoXML* OperacoesImportacaoXML::DaLista(const TF_Nota_Entrada_Novo& lista)
{
    return extensaoDa(lista);
}

OperacoesImportacaoXML::OperacoesImportacaoXML(TF_Nota_Entrada_Novo& lista) : j(lista)
{
    // Entered before the tabs are built, so DaLista already finds this object while they are being
    // set up.
    instancias().push_back({&lista, this});
    montaAbaImportacao();
    montaAbaMultiCte();
}

OperacoesImportacaoXML::~OperacoesImportacaoXML()
{
    auto& v = instancias();
    // Removes the pair by this object's own address; from then on DaLista gives nullptr for the
    // list.
    std::erase_if(v, [this](const auto& p) { return p.second == this; });
}

double OperacoesImportacaoXML::empresa() const
{
    return j.EmpresaSelecionada();
}

void OperacoesImportacaoXML::escreve(const QString& texto, ResultColor cor)
{
    j.EscreveResultado(texto, cor);
}

// The document list with the manifestation columns, its grid, legend and buttons.
void OperacoesImportacaoXML::montaAbaImportacao()
{
    using namespace platform::ui;
    db::Query& q = j.Q_ImportaXML();
    q.close();
    // The latest event comes from the highest history id. Suppliers and clients are grouped by the
    // digits of their CNPJ and reduced to the lowest code, so two records with one CNPJ do not
    // double the document's row; the client is joined only when no supplier was found. Documents
    // whose key already has an incoming invoice are left out. ORDER BY 2 sorts by
    // ID_MDE_CONSULTARETORNO, highest first.
    q.setSql(QStringLiteral(
        "SELECT 0 CHECK_XML, MDE.ID_MDE_CONSULTARETORNO, MDE.CHAVE, MDE.SITUACAO_NFE SITUACAO, MDE.SERIE, MDE.NNF,"
        "       MDE.CNPJ_EMITENTE CNPJ, MDE.NOME_EMITENTE NOMEEMITENTE, MDE.VALOR_TOTAL VALORTOTAL, MDE.DATA_EMISSAO DTEMISSAO,"
        "       MDE.HANDLE, MDE.TIPO_CONSULTA ESPECIE, MDE.ARQUIVO_XML_INVALIDO, MDE.CIENCIAOPERACAO_CONFIRMADA,"
        "       DECODE(MDE.XML_DOWNLOAD, 'S', 'Sim', 'Não') XML, 'Não' CADASTRADO,"
        "       HM.TIPO_EVENTO EVENTO,"
        "       DECODE(HM.TIPO_EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',"
        "              '2', 'Ciência da Operação', 'CC', 'Ciência da Operação', '3', 'Desconhecimento',"
        "              'DO', 'Desconhecimento', '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',"
        "              'X', 'Desacordo') MDEDESCRICAO,"
        "       CASE WHEN HM.ID_HISTORICO_MANIFESTO IS NULL THEN 'Não' WHEN HM.TIPO_EVENTO = '1' THEN 'Sim/Confirmado'"
        "            ELSE 'Sim' END MDE,"
        "       NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) CODIGO_CLIENTE_FORNECEDOR,"
        "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_MULTICTE IM WHERE IM.CTE_CHAVE_ACESSO = MDE.CHAVE)"
        "            THEN 'Sim' ELSE 'Não' END MULTICTE"
        "  FROM KORVA_FIS.MDE_CONSULTARETORNO MDE"
        "  LEFT JOIN KORVA_NFE.HISTORICO_MANIFESTO HM ON HM.ID_HISTORICO_MANIFESTO ="
        "       (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO H2 WHERE H2.CHAVE_ACESSO = MDE.CHAVE)"
        "  LEFT JOIN (SELECT KORVA.SO_NUMERO(CGC) CNPJ, MIN(CODIGO_FORNECEDOR) CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR"
        "              GROUP BY KORVA.SO_NUMERO(CGC)) F ON F.CNPJ = MDE.CNPJ_EMITENTE"
        "  LEFT JOIN (SELECT KORVA.SO_NUMERO(CGC) CNPJ, MIN(CODIGO_CLIENTE) CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE"
        "              GROUP BY KORVA.SO_NUMERO(CGC)) C ON F.CODIGO_FORNECEDOR IS NULL AND C.CNPJ = MDE.CNPJ_EMITENTE"
        " WHERE MDE.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA NE WHERE NE.CHAVE_ACESSO_NFE = MDE.CHAVE)"
        "   /*FILTRO*/"
        "   AND (MDE.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999 OR :ELIMINAR_FILTRO_DATA = 1)"
        " ORDER BY 2 DESC"));
    // CHECK_XML is the constant 0 in the SELECT and no table column, so the ticks can live only in
    // the query's cache. Cached updates are what let marcaTodas and the grid edit and post the
    // rows.
    q.setCachedUpdates(true);
    j.setSQLOriginalImportaXML(q.sql().text());

    Grid* g = &j.GradeAba(nota_entrada::Aba::ImportacaoXML);
    g->removeColumns();
    GridColumn* tick = g->addColumn(QStringLiteral("CHECK_XML"), QString(), GridColumn::CheckBox);
    tick->width = 30;
    // The checkbox texts must equal the values CHECK_XML takes, since marcadas() counts a row as
    // ticked when the field is 1.
    tick->displayChecked = QStringLiteral("1");
    tick->displayUnchecked = QStringLiteral("0");
    struct Col {
        const char* campo;
        const char* titulo;
        int largura;
    };
    const Col cols[] = {
        {"SITUACAO", "Situação", 95},   {"SERIE", "Série", 45},         {"NNF", "Documento", 75},
        {"VALORTOTAL", "Valor Total", 95}, {"CNPJ", "CNPJ / CPF", 120}, {"NOMEEMITENTE", "Nome Emitente", 240},
        {"XML", "XML", 45},             {"DTEMISSAO", "Emissão", 82},   {"ESPECIE", "Esp.", 45},
        {"MDEDESCRICAO", "MDe", 150},   {"CHAVE", "Chave", 300},        {"MULTICTE", "Multi Cte", 60},
    };
    for (const Col& c : cols) {
        const bool mde = qstrcmp(c.campo, "MDEDESCRICAO") == 0;
        GridColumn* col = g->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo),
                                       mde ? GridColumn::ButtonEdit : GridColumn::Text);
        col->width = c.largura;
        col->readOnly = true;
        if (qstrcmp(c.campo, "VALORTOTAL") == 0)
            col->displayFormat = QStringLiteral("###,###,##0.00");
        if (qstrcmp(c.campo, "DTEMISSAO") == 0)
            col->displayFormat = QStringLiteral("dd/mm/yyyy");
        if (mde) {
            col->buttonHint = QStringLiteral("Histórico de Manifesto");
            // The history button appears only on rows with a manifestation; rows whose MDE is
            // "Não" have no history to open.
            col->showButton = [](const GridRow& r) {
                const QString v = r.text(QStringLiteral("MDE"));
                return v == QStringLiteral("Sim") || v == QStringLiteral("Sim/Confirmado");
            };
            col->onGetCellHint = [](const GridRow&) {
                return QStringLiteral("Clique aqui para visualizar os Detalhes da Manifestação");
            };
            col->onButtonClick = [this](GridColumn&) { cxEditRepository1ButtonItem1PropertiesButtonClick(false); };
        }
    }
    const int banda = g->addBand(QString());
    (void)banda;
    g->columnsChanged();
    g->onCheckChanged = [this](GridColumn&) { ui::firewall([&] { view_ImportacaoXmlCheckPropertiesEditValueChanged(); }); };
    // Each cell starts from plain black text, then takes the row's style. The selected state is
    // applied last, so white on navy wins over the legend colour, while the strike-through of an
    // unauthorised document stays visible.
    g->onCustomDrawCell = [](const GridRow& r, const GridColumn&, CellStyle& s) {
        s.text = QColor(Qt::black);
        s.font.setBold(false);
        s.font.setStrikeOut(false);
        const EstiloLinhaImportacao e =
            EstiloImportacao(r.text(QStringLiteral("SITUACAO")), r.text(QStringLiteral("MDE")), r.text(QStringLiteral("XML")),
                             r.text(QStringLiteral("CADASTRADO")), r.text(QStringLiteral("EVENTO")),
                             r.text(QStringLiteral("CIENCIAOPERACAO_CONFIRMADA")));
        s.font.setStrikeOut(e.riscada);
        s.text = e.cor;
        if (s.selected) {
            s.text = QColor(Qt::white);
            s.background = QColor(0, 0, 128);
        }
    };

    // The first tab's "MDe" button opens the same history, with "&Sincronizar".
    Grid& notas = j.GradeAba(nota_entrada::Aba::NotasEntrada);
    // The column is looked up by name and may be absent, in which case the invoices tab simply
    // gets no history button.
    if (GridColumn* mdeNotas = notas.column(QStringLiteral("ULTIMO_EVENTO"))) {
        mdeNotas->buttonEnabled = true;
        mdeNotas->onButtonClick = [this](GridColumn&) { cxEditRepository1ButtonItem1PropertiesButtonClick(true); };
        notas.columnsChanged();
    }

    TabSheet& pagina = j.PaginaAba(nota_entrada::Aba::ImportacaoXML);
    auto* l = qobject_cast<QVBoxLayout*>(pagina.layout());
    auto* barra = new QHBoxLayout;
    // The pointer is taken by reference so that the member itself is set, ready for the click
    // connections below. Buttons join the bar in the order of the calls. Titles and hints are read
    // as UTF-8 because they carry accents.
    auto botao = [&](SpeedButton*& b, const char* nome, const char* titulo, const char* dica) {
        b = new SpeedButton(&pagina, QString::fromLatin1(nome), QString::fromUtf8(titulo));
        b->setToolTip(QString::fromUtf8(dica));
        barra->addWidget(b);
    };
    botao(b_SelecionarTodos, "b_SelecionarTodos", "Todos", "Selecionar Todos");
    botao(b_DesmarcarTodos, "b_DesmarcarTodos", "Nenhum", "Desmarcar Todos");
    botao(b_InverterSelecao, "b_InverterSelecao", "Inverter", "Inverter Seleção");
    barra->addSpacing(12);
    botao(b_mde, "b_mde", "MDe", "Manifestação");
    botao(b_download, "b_download", "Download", "Forçar download do XML no servidor");
    botao(SpeedButton3, "SpeedButton3", "Carregar XML", "Fazer carga do XML manualmente");
    botao(b_importa_nota, "b_importa_nota", "&Gerar Nota Entrada", "Importar XML e Gerar Documento de Entrada");
    botao(b_ImportarXML, "b_ImportarXML", "Importar XML", "Importar um XML pela chave de acesso, por arquivo ou por pasta");
    barra->addStretch(1);
    // The colours' legend on a row of its own: beside the buttons it made the list wider
    // than a 1366-pixel screen.
    auto* legendas = new QHBoxLayout;
    // These texts must stay equal to the ones CorLegenda compares and EstiloImportacao assigns, or
    // a label would show a colour its rows do not have.
    for (const char* legenda : {"Pendente", "Manifestado", "Manifestado e Confirmado",
                                "Manifestado - Desconhecimento ou Operação não realizada", "XML Baixado"}) {
        auto* lb = new Label(&pagina, QString(), QString::fromUtf8(legenda));
        QPalette p = lb->palette();
        p.setColor(QPalette::WindowText, CorLegenda(QString::fromUtf8(legenda)));
        lb->setPalette(p);
        legendas->addWidget(lb);
    }
    legendas->addStretch(1);
    if (l) {
        // Position 1 puts the buttons after the layout's first item and position 2 puts the legend
        // under them; the progress bar goes last and stays hidden until a batch runs.
        l->insertLayout(1, barra);
        l->insertLayout(2, legendas);
        ProgressBar1 = new ProgressBar(&pagina, QStringLiteral("ProgressBar1"));
        ProgressBar1->setVisible(false);
        l->addWidget(ProgressBar1);
    }
    AoClicar(b_SelecionarTodos, &j, [this] { b_SelecionarTodosClick(); });
    AoClicar(b_DesmarcarTodos, &j, [this] { b_DesmarcarTodosClick(); });
    AoClicar(b_InverterSelecao, &j, [this] { b_InverterSelecaoClick(); });
    AoClicar(b_mde, &j, [this] { b_mdeClick(); });
    AoClicar(b_download, &j, [this] { b_downloadClick(); });
    AoClicar(SpeedButton3, &j, [this] { SpeedButton3Click(); });
    AoClicar(b_importa_nota, &j, [this] { b_importa_notaClick(); });
    AoClicar(b_ImportarXML, &j, [this] { b_ImportarXMLClick(); });
}

void OperacoesImportacaoXML::b_ImportarXMLClick()
{
    exigeDireitoInclusao();
    if (!dialogoImportacaoXml())
        throw db::Error(QStringLiteral("A importação de XML não está disponível nesta instalação."));
    const double e = empresa();
    // Uses the company selected in the list and falls back to the current one when none is
    // selected: a selection of 0 or less means EmpresaAtual().
    dialogoImportacaoXml()(j, e > 0 ? e : EmpresaAtual().toDouble());
}

// Copies the ticked rows in list order, so that callers can loop over them while the query moves
// or is opened again. Controls are off during the walk and the bookmark brings the cursor back, so
// the user's current row does not change. A closed or empty query gives an empty vector. The
// braces fill Marcada by position, so their order must follow its fields.
std::vector<OperacoesImportacaoXML::Marcada> OperacoesImportacaoXML::marcadas() const
{
    std::vector<Marcada> r;
    db::Query& q = j.Q_ImportaXML();
    if (!q.active() || q.isEmpty())
        return r;
    const db::Bookmark volta = q.bookmark();
    q.disableControls();
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName(QStringLiteral("CHECK_XML")).asInteger() == 1)
            r.push_back({campo(q, "CHAVE"), campo(q, "ESPECIE"), campo(q, "SITUACAO"), campo(q, "XML"), campo(q, "EVENTO"),
                         campo(q, "NNF"), campo(q, "ARQUIVO_XML_INVALIDO"), campo(q, "CIENCIAOPERACAO_CONFIRMADA")});
    q.gotoBookmark(volta);
    q.enableControls();
    return r;
}

// Sets the tick on every row the query holds: modo 1 ticks, 0 clears, 2 inverts. The cursor
// returns to where the user was.
void OperacoesImportacaoXML::marcaTodas(int modo)
{
    db::Query& q = j.Q_ImportaXML();
    if (!q.active() || q.isEmpty())
        return;
    const db::Bookmark volta = q.bookmark();
    q.disableControls();
    try {
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            db::Field& f = q.fieldByName(QStringLiteral("CHECK_XML"));
            // When inverting, 1 becomes 0 and any other value, null included if it reads as 0,
            // becomes 1.
            f.setAsInteger(modo == 2 ? (f.asInteger() == 1 ? 0 : 1) : modo);
            q.post();
        }
    } catch (...) {
        // The same restoring is done on failure before the error goes on, as the grid would
        // otherwise stay with its controls disabled.
        q.gotoBookmark(volta);
        q.enableControls();
        throw;
    }
    q.gotoBookmark(volta);
    q.enableControls();
}

void OperacoesImportacaoXML::b_SelecionarTodosClick() { marcaTodas(1); }
void OperacoesImportacaoXML::b_DesmarcarTodosClick() { marcaTodas(0); }
void OperacoesImportacaoXML::b_InverterSelecaoClick() { marcaTodas(2); }

// Runs when the user changes a tick and keeps the selection to one species, because b_mdeClick
// chooses the events on offer from a single document of the batch.
void OperacoesImportacaoXML::view_ImportacaoXmlCheckPropertiesEditValueChanged()
{
    db::Query& q = j.Q_ImportaXML();
    if (!q.active() || q.isEmpty())
        return;
    const QString especie = campo(q, "ESPECIE");
    // marcadas() puts the cursor back on the row just changed, so the edit below undoes that row's
    // tick and no other. With two NF-e ticked, ticking a CT-e ends with the CT-e cleared and the
    // two NF-e still ticked.
    for (const Marcada& m : marcadas())
        if (m.especie != especie) {
            escreve(QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!"), ResultColor::Red);
            q.edit();
            q.fieldByName(QStringLiteral("CHECK_XML")).setAsInteger(0);
            q.post();
            return;
        }
    // A document the company disowned stays ticked (another event may still be sent for it), but
    // the user learns at once that no invoice will come of it.
    if (q.fieldByName(QStringLiteral("CHECK_XML")).asInteger() == 1 && EventoRecusaEntrada(campo(q, "EVENTO")))
        escreve(MotivoEventoRecusaEntrada(campo(q, "CHAVE")), ResultColor::Red);
}

// Loads the selected company's parameters and prepares IdHTTP1. Every missing setting gets its own
// red line before the exception, so the user sees the whole list at once. Callers rely on the
// exception to stop: past this call the parameters are complete. Passing false for anuncia leaves
// the "Conectado" line to the caller.
void OperacoesImportacaoXML::ConfiguraClienteManager(bool anuncia)
{
    Q_ParametrosEDoc = edoc::LeParametrosManager(empresa());
    const QStringList faltam = edoc::ConfiguracoesAusentes(Q_ParametrosEDoc);
    for (const QString& m : faltam)
        escreve(m, ResultColor::Red);
    // The delimiter is kept in the list because EnviaManifestacao splits the service's replies
    // with it; a blank setting means "|".
    j.setE_delimitador(Q_ParametrosEDoc.delimitador.isEmpty() ? QStringLiteral("|") : Q_ParametrosEDoc.delimitador);
    if (!faltam.isEmpty())
        throw db::Error(QStringLiteral("Atenção! Host não configurado para CNPJ ") + Q_ParametrosEDoc.cnpj);
    IdHTTP1.configura(Q_ParametrosEDoc, edoc::Autenticacao::Basica);
    j.setServerURL(IdHTTP1.ServerURL());
    if (anuncia)
        AnunciaConexao();
}

void OperacoesImportacaoXML::AnunciaConexao()
{
    escreve(QStringLiteral("Conectado no e-Doc (") + j.ServerURL() + QStringLiteral("). CNPJ: ") + Q_ParametrosEDoc.cnpj,
            ResultColor::Black);
}

// Checks the selection, fills the dialog with the ticked keys and sends only when it is closed
// with OK. The copy in chaves goes along to EnviaManifestacao, since the dialog holds bare keys
// without species or flags.
void OperacoesImportacaoXML::b_mdeClick()
{
    db::Query& q = j.Q_ImportaXML();
    if (!q.active() || q.isEmpty())
        return;
    const std::vector<Marcada> chaves = marcadas();
    if (chaves.empty()) {
        escreve(QStringLiteral("Nenhuma nota foi selecionada para Manifestar!"), ResultColor::Red);
        return;
    }
    ConfiguraClienteManager();
    auto dialogo = std::make_unique<TF_Notas_Destinadas_Mde>(&j);
    dialogo->edFuso()->setText(Q_ParametrosEDoc.fusoHorario);
    QStringList linhas;
    for (const Marcada& m : chaves)
        linhas << m.chave;
    dialogo->Memo1()->setLines(linhas);
    j.LimpaResultado();
    if (chaves.size() > 50) {
        escreve(TituloSelecao, ResultColor::Red);
        return;
    }
    // The last ticked document decides for the whole batch. A CT-e can only be disputed, so the
    // choice is fixed to Desacordo and locked; for other species that entry is taken out of the
    // list.
    if (chaves.back().especie.toUpper() == QStringLiteral("CTE")) {
        dialogo->ComboBox1()->setCurrentText(QStringLiteral("Desacordo"));
        dialogo->ComboBox1()->setEnabled(false);
    } else {
        dialogo->ComboBox1()->removeItem(dialogo->ComboBox1()->findText(QStringLiteral("Desacordo")));
        dialogo->ComboBox1()->setCurrentIndex(0);
        dialogo->ComboBox1()->setEnabled(true);
    }
    // An optional hook that receives the filled dialog just before it is shown; when none is set,
    // nothing happens.
    if (AntesDoDialogo)
        AntesDoDialogo(*dialogo);
    if (dialogo->showModal() == ui::ModalResult::Ok)
        EnviaManifestacao(*dialogo, chaves);
}

// Calls the package procedure for one document. b_downloadClick uses the same call with an empty
// event, justification and terceiro to ask for the XML alone, so an empty evento is a valid
// argument here.
void OperacoesImportacaoXML::executaMde(double emp, const Marcada& m, const QString& evento, const QString& justificativa,
                                        const QString& terceiro)
{
    db::Query bloco;
    bloco.setDatabaseName(QStringLiteral("Data_Base"));
    // The COMMIT inside the block makes the procedure's work final before the caller reads the
    // history or download state again.
    bloco.setSql(QStringLiteral(
        "BEGIN korva_fis.pkg_mde.pr_executar_mde(:pn_cod_empresa, :pv_tipo_consulta, :pv_chave, :pv_manifesto,"
        " :pv_justificativa, :pv_manifesto_terc, :pv_xml_invalido_resolve); COMMIT; END;"));
    bloco.paramByName(QStringLiteral("pn_cod_empresa")).setAsInteger(qint64(emp));
    bloco.paramByName(QStringLiteral("pv_tipo_consulta")).setAsString(m.especie);
    bloco.paramByName(QStringLiteral("pv_chave")).setAsString(m.chave);
    bloco.paramByName(QStringLiteral("pv_manifesto")).setAsString(evento);
    bloco.paramByName(QStringLiteral("pv_justificativa")).setAsString(justificativa);
    bloco.paramByName(QStringLiteral("pv_manifesto_terc")).setAsString(terceiro);
    bloco.paramByName(QStringLiteral("pv_xml_invalido_resolve")).setAsString(m.arquivo_xml_invalido);
    bloco.execSQL();
}

// Each key goes with its own species, ciência and invalid-file flags.
void OperacoesImportacaoXML::EnviaManifestacao(const TF_Notas_Destinadas_Mde& dialogo, const std::vector<Marcada>& chaves)
{
    CursorEspera espera;
    j.LimpaResultado();
    ConfiguraClienteManager();
    const QString entrada = dialogo.ComboBox1()->currentText();
    const QStringList linhas = dialogo.Memo1()->lines();
    // The range counts the memo's lines, blank ones included, so the value is advanced before the
    // lines that are skipped.
    ProgressBar1->setRange(0, int(linhas.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    bool sucesso = false;
    // The destructor hides the bar when the loop ends and also when a document's call throws.
    struct Esconde {
        ui::ProgressBar* p;
        ~Esconde() { p->setVisible(false); }
    } esconde{ProgressBar1};
    for (const QString& linha : linhas) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        const QString chave = linha.trimmed();
        if (chave.isEmpty())
            continue;
        // The memo's text is matched with the ticked documents again. A line that is none of them
        // is skipped, because its species and flags would be unknown; a key deleted from the memo
        // is not sent.
        Marcada m;
        for (const Marcada& c : chaves)
            if (c.chave == chave)
                m = c;
        if (m.chave.isEmpty())
            continue;
        const QString codigo = CodigoEventoManifestacao(entrada);
        const QString justificativa = EventoLevaJustificativa(m.especie, entrada) ? dialogo.Memo2()->toPlainText() : QString();
        escreve(QStringLiteral("Chave: ") + chave, ResultColor::Black);
        escreve(QStringLiteral("Enviando MDe a Sefaz..."), ResultColor::Blue);
        executaMde(empresa(), m, codigo, justificativa, m.ciencia);
        db::Query Q_ResultadoCiencia;
        // The reply is taken from the key's newest history row, read after the procedure has
        // returned. With no row, the text is empty and ClassificaRetornoManifestacao leaves the
        // success flag as it was.
        Q_ResultadoCiencia.setSql(QStringLiteral(
            "SELECT WEBSERVICE_RETORNO FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE ID_HISTORICO_MANIFESTO ="
            " (SELECT MAX(ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :CHAVE)"));
        Q_ResultadoCiencia.paramByName(QStringLiteral("CHAVE")).setAsString(chave);
        Q_ResultadoCiencia.open();
        const RetornoManifestacao r = ClassificaRetornoManifestacao(
            campo(Q_ResultadoCiencia, "WEBSERVICE_RETORNO"), j.e_delimitador(), sucesso);
        for (const LinhaResultado& l : r.linhas)
            escreve(l.texto, l.cor);
        sucesso = r.sucesso;
    }
    // The download hint follows only the event that leads on to a download, and only when the flag
    // carried through the batch ended as success.
    if (sucesso && entrada == QStringLiteral("Conhecimento da Operação"))
        escreve(QStringLiteral("O próximo passo é o Download XML, atualize a pesquisa (F3). Recomendamos aguardar alguns "
                               "minutos, porque mesmo após o manifesto, a SEFAZ pode demorar para disponibilizar o XML para "
                               "Download."),
                ResultColor::Blue);
}

// Reads one document's flags for the selected company, together with the newest manifestation
// reply for its key. With no row it returns an empty state, which LinhaEstadoDownload turns into
// "Nenhum documento Encontrado."
EstadoDownload OperacoesImportacaoXML::estadoDownload(const QString& chave)
{
    db::Query Q_ResultadoDownload;
    Q_ResultadoDownload.setSql(QStringLiteral(
        "SELECT R.XML_DOWNLOAD, R.XML_EXPORTADO, R.ARQUIVO_XML_INVALIDO, R.CNPJ_EMITENTE, X.ARQUIVO_ZIP_NOME,"
        "       (SELECT H.WEBSERVICE_RETORNO FROM KORVA_NFE.HISTORICO_MANIFESTO H WHERE H.ID_HISTORICO_MANIFESTO ="
        "          (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO H2"
        "            WHERE H2.CHAVE_ACESSO = R.CHAVE)) RETORNO"
        "  FROM KORVA_FIS.MDE_CONSULTARETORNO R"
        "  LEFT JOIN KORVA_FIS.MDE_XMLNFE X ON X.ID_MDE_XMLNFE = (SELECT MAX(X2.ID_MDE_XMLNFE) FROM KORVA_FIS.MDE_XMLNFE X2"
        "                                                        WHERE X2.CHAVE = R.CHAVE)"
        " WHERE R.CHAVE = :CHAVE AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_ResultadoDownload.paramByName(QStringLiteral("CHAVE")).setAsString(chave);
    Q_ResultadoDownload.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa());
    Q_ResultadoDownload.open();
    if (Q_ResultadoDownload.isEmpty())
        return {};
    return {campo(Q_ResultadoDownload, "XML_DOWNLOAD"), campo(Q_ResultadoDownload, "XML_EXPORTADO"),
            campo(Q_ResultadoDownload, "ARQUIVO_XML_INVALIDO"), campo(Q_ResultadoDownload, "RETORNO")};
}

// Works on all the ticked documents that are AUTORIZADA; others are dropped silently before the
// limit is tested. With 60 ticked and 45 of them authorised, the batch goes ahead.
void OperacoesImportacaoXML::b_downloadClick()
{
    CursorEspera espera;
    j.LimpaResultado();
    std::vector<Marcada> chaves;
    for (const Marcada& m : marcadas())
        if (m.situacao.toUpper() == QStringLiteral("AUTORIZADA"))
            chaves.push_back(m);
    if (chaves.empty() || chaves.size() > 50) {
        escreve(TituloSelecao, ResultColor::Red);
        return;
    }
    ConfiguraClienteManager();
    ProgressBar1->setRange(0, int(chaves.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    struct Esconde {
        ui::ProgressBar* p;
        ~Esconde() { p->setVisible(false); }
    } esconde{ProgressBar1};
    for (const Marcada& m : chaves) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        if (m.chave.isEmpty())
            continue;
        // The request is made only when the XML is neither exported nor marked invalid. A document
        // already exported goes straight to its green line without a call to the procedure.
        const EstadoDownload antes = estadoDownload(m.chave);
        if (antes.xml_exportado != QStringLiteral("S") && antes.arquivo_xml_invalido != QStringLiteral("S")) {
            escreve(QStringLiteral("Solicitando XML a Sefaz da chave '") + m.chave + QStringLiteral("'. Aguarde..."),
                    ResultColor::Blue);
            executaMde(empresa(), m, QString(), QString(), QString());
        }
        // The state is read again after the request, so the line tells what the request achieved
        // and not what stood before it.
        const LinhaResultado l = LinhaEstadoDownload(estadoDownload(m.chave));
        escreve(l.texto, l.cor);
    }
}

// Opens the history of the current row's key from either tab. From the invoices tab (true) the
// synchronise button is visible, and the species and company it works with are handed over; from
// the import tab the dialog only shows. The key parameter has to be set before the query is
// opened.
void OperacoesImportacaoXML::cxEditRepository1ButtonItem1PropertiesButtonClick(bool abaNotas)
{
    auto dialogo = std::make_unique<TF_HistoricoManifesto>(&j);
    db::Query& h = dialogo->Q_Historico();
    if (abaNotas) {
        db::Query& n = j.Q_Nota_Entrada();
        dialogo->B_Grava()->setVisible(true);
        h.paramByName(QStringLiteral("CHAVE")).setAsString(campo(n, "CHAVE_ACESSO_NFE"));
        dialogo->setSEspecie(campo(n, "ESPECIE"));
        dialogo->setEmpresa(QString::number(qint64(empresa())));
    } else {
        dialogo->B_Grava()->setVisible(false);
        h.paramByName(QStringLiteral("CHAVE")).setAsString(campo(j.Q_ImportaXML(), "CHAVE"));
    }
    h.open();
    dialogo->showModal();
}

// Sends one chosen file to the manager. Closing the file dialog without a choice ends quietly,
// before the panel is cleared. Missing settings throw in ConfiguraClienteManager, so the file is
// not even opened without a configured host.
void OperacoesImportacaoXML::SpeedButton3Click()
{
    const QString arquivo = ui::dialogs().openFile(QStringLiteral("Abrir"), {}, QStringLiteral("xml (*.xml)"));
    if (arquivo.isEmpty())
        return;
    j.LimpaResultado();
    // The file goes to the manager itself: "Conectado" only once the manager answered, so a
    // manager out of reach is not told connected before its error.
    ConfiguraClienteManager(false);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        escreve(QStringLiteral("Erro na comunicação com o Manager eDOC"), ResultColor::Red);
        escreve(QStringLiteral("Não foi possível ler o arquivo ") + arquivo, ResultColor::Red);
        return;
    }
    const QString texto = QString::fromUtf8(f.readAll());
    escreve(QStringLiteral("Tentando importar arquivo XML para o eDoc..."), ResultColor::Blue);
    QString resposta;
    try {
        resposta = IdHTTP1.post(edoc::CaminhoNFeImporta, {{QStringLiteral("arquivo"), texto}});
    } catch (const edoc::ErroManager& e) {
        if (e.tipo() != edoc::ErroManager::Tipo::Transporte)
            AnunciaConexao();   // the manager was reached: its answer was the fault
        escreve(QStringLiteral("Erro na comunicação com o Manager eDOC"), ResultColor::Red);
        escreve(e.mensagem(), ResultColor::Red);
        return;
    }
    AnunciaConexao();
    if (edoc::EhRespostaExcecao(resposta)) {
        // An exception reply is the manager's refusal: shown as it came, never read as "OK".
        escreve(resposta, ResultColor::Red);
        return;
    }
    escreve(resposta, ResultColor::Purple);
    if (resposta.contains(QStringLiteral("OK")))
        escreve(QStringLiteral("Atualize a pesquisa (F3), e importe Notas de Entrada."), ResultColor::Blue);
}

// ---------------------------------------------------------------- entry generation

std::unique_ptr<JanelaMapeamento> OperacoesImportacaoXML::criaMapeamento(GeracaoMapeamento g)
{
    if (!fabricaMapeamento())
        throw db::Error(QStringLiteral("A janela de mapeamento de XML não está disponível nesta instalação."));
    std::unique_ptr<JanelaMapeamento> w = fabricaMapeamento()(g, j);
    if (!w)
        throw db::Error(QStringLiteral("A janela de mapeamento de XML não está disponível nesta instalação."));
    return w;
}

// Throws instead of returning a flag, so a caller that begins with it cannot go on by mistake. The
// dialog import, the invoice generation and the Multi CTe import all begin with it.
void OperacoesImportacaoXML::exigeDireitoInclusao() const
{
    if (DireitosNavegacao(QStringLiteral("TF_Nota_Entrada_Novo")).NO_Insert)
        throw db::Error(QStringLiteral("Usuário sem permissão para incluir registros nesta tela!"));
}

// Generates invoices for up to ten documents, counted after the ones that are not AUTORIZADA are
// dropped. A document with no XML or with a refusing event is passed over and the batch continues;
// a failure inside GeraEntradaDocumento ends the batch. The loop runs over a copy, so the download
// it may start can use the query freely.
void OperacoesImportacaoXML::b_importa_notaClick()
{
    exigeDireitoInclusao();
    std::vector<Marcada> chaves;
    for (const Marcada& m : marcadas())
        if (m.situacao.toUpper() == QStringLiteral("AUTORIZADA"))
            chaves.push_back(m);
    if (chaves.empty()) {
        escreve(QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), ResultColor::Red);
        return;
    }
    if (chaves.size() > 10) {
        escreve(QStringLiteral("Não é permitido selecionar mais que 10 notas simultaneamente!"), ResultColor::Red);
        return;
    }
    // A transaction someone else opened stays theirs: the batch commits none it did not open.
    j.LimpaResultado();
    for (const Marcada& m : chaves) {
        bool pulada = false;
        if (m.xml == QStringLiteral("Não")) {
            escreve(QStringLiteral("O XML está sendo baixado. É necessário aguardar o fim do download. Chave de acesso: ") + m.chave,
                    ResultColor::Blue);
            // This requests the XML of all the ticked documents, not just this one. The present
            // document is still passed over, as m.xml was read before the download and is not read
            // again in this run.
            b_downloadClick();
            escreve(QStringLiteral("XML não encontrado! Chave de acesso: ") + m.chave, ResultColor::Red);
            pulada = true;
        } else if (m.situacao.toUpper() == QStringLiteral("CANCELADA")) {
            escreve(QStringLiteral("Operação não permitida, a Nota está Cancelada. Chave de acesso: ") + m.chave, ResultColor::Red);
            pulada = true;
        } else if (EventoRecusaEntrada(m.evento)) {
            escreve(MotivoEventoRecusaEntrada(m.chave), ResultColor::Red);
            pulada = true;
        } else {
            // A document whose generation stops ends the batch: its red lines stay in the panel
            // and the list is not searched again.
            if (!GeraEntradaDocumento(empresa(), m.chave, m.especie, m.numero))
                return;
        }
        if (pulada)
            escreve(QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ") + m.chave, ResultColor::Red);
    }
    j.btnLocalizaClick();
}

// Reads a CT-e into a new V3 window and leaves it in the member, where GeraEntradaDocumento picks
// it up. Failures are thrown, so the return value is true whenever there is one. Callers must have
// set Q_ParametrosEDoc and the list's codEmpresa beforehand, because the company and its state are
// taken from there.
bool OperacoesImportacaoXML::ImportaCTeMapeamento(const QString& texto, const QString& especie)
{
    // The version is checked before a window is made, so an unsupported layout costs nothing and
    // leaves the member as it was.
    const QString v = VersaoDocumento(texto, especie);
    if (v != QStringLiteral("4.00") && v != QStringLiteral("3.00"))
        throw db::Error(MensagemVersaoCTe());
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = criaMapeamento(GeracaoMapeamento::V3);
    // The company and its state before the document is read: the mapping looks the tax rules
    // up for the company's state while it reads (as for an NF-e).
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->CodigoEmpresa = j.codEmpresa().toDouble();
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->UfEmpresa = Q_ParametrosEDoc.uf;
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->CarregaXML(texto.toUtf8());
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->ExecutaWS(especie);
    return true;
}

// Takes one document from its stored XML to the mapping window. The checks go from the text itself
// (is it XML, which version) to its fitness for this company (refusal, recipient), and only then
// is a window created. Each failure writes its red line and returns false, which makes
// b_importa_notaClick stop the batch.
bool OperacoesImportacaoXML::GeraEntradaDocumento(double emp, const QString& chave, const QString& especie, const QString& numero)
{
    (void)numero;
    const QString esp = especie.toUpper();
    Q_ParametrosEDoc = edoc::LeParametrosManager(emp);
    j.setCodEmpresa(emp);
    db::Query xml;
    // A key may have several stored files; the one with the highest id is used.
    xml.setSql(QStringLiteral("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE ID_MDE_XMLNFE ="
                              " (SELECT MAX(ID_MDE_XMLNFE) FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :CHAVE)"));
    xml.paramByName(QStringLiteral("CHAVE")).setAsString(chave);
    xml.open();
    if (xml.isEmpty()) {
        escreve(QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + chave + QStringLiteral(" não encontrada!"),
                ResultColor::Red);
        return false;
    }
    const QString texto = xml.fieldByName(QStringLiteral("ARQUIVO_XML")).asString();
    // The %1 takes the reason and the key follows it. db::Abort fills it with an empty string, so
    // that line names the key without a reason.
    const QString linhaErro = QStringLiteral("Erro ao importar XML: %1 - Chave de Acesso: ") + chave;
    // Writes the line and returns false, so that a check can refuse in a single return statement.
    auto pula = [&](const QString& mensagem) {
        escreve(mensagem, ResultColor::Red);
        return false;
    };
    if (!TextoEhXML(texto))
        return pula(QStringLiteral("O documento armazenado não é um arquivo XML! Chave de Acesso: ") + chave);
    if (esp == QStringLiteral("NFE")) {
        // An NF-e is accepted only in layout 4.00; the other branch also lets 3.00 through.
        if (VersaoDocumento(texto, esp) != QStringLiteral("4.00")) {
            const QString m =
                QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: ") + chave;
            escreve(m, ResultColor::Red);
            return pula(linhaErro.arg(m));
        }
    } else {
        QString v;
        // Finding the version may throw. The error is turned into a panel line here, so it ends
        // this document like the other refusals and does not escape to the click.
        try {
            v = VersaoDocumento(texto, esp);
        } catch (const std::exception& e) {
            return pula(linhaErro.arg(ui::exceptionMessage(std::current_exception())));
        }
        if (v != QStringLiteral("4.00") && v != QStringLiteral("3.00")) {
            const QString m = MensagemVersaoCTe();
            escreve(m, ResultColor::Red);
            return pula(linhaErro.arg(m));
        }
    }
    if (const QString recusa = RecusaDocumentoFiscal(texto, esp, emp); !recusa.isEmpty())
        return pula(recusa);
    // The company's CNPJ must be among the document's recipients. A CNPJ in a different form, with
    // punctuation on one side only, would not match in this comparison.
    if (!DestinatariosDocumento(texto, esp).contains(Q_ParametrosEDoc.cnpj))
        return pula(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada. Chave de Acesso: ") + chave);

    try {
        if (esp == QStringLiteral("NFE")) {
            F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = criaMapeamento(GeracaoMapeamento::V3);
            // For an NF-e the company, state and key are set before the XML is loaded, since the
            // mapping looks up tax rules for the state while it reads.
            JanelaMapeamento& w = *F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
            w.CodigoEmpresa = emp;
            w.UfEmpresa = Q_ParametrosEDoc.uf;
            w.nChaveAcesso = chave;
            w.CarregaXML(texto.toUtf8());
            w.ExecutaWS(QStringLiteral("NFE"));
        } else {
            ImportaCTeMapeamento(texto, esp);
        }
    } catch (const db::Abort&) {
        escreve(linhaErro.arg(QString()), ResultColor::Red);
        return false;
    } catch (...) {
        escreve(linhaErro.arg(ui::exceptionMessage(std::current_exception())), ResultColor::Red);
        return false;
    }
    JanelaMapeamento& w = *F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
    // Only an NF-e is checked for an existing invoice and a known supplier here; a CT-e goes
    // directly to the window.
    if (esp == QStringLiteral("NFE")) {
        db::Query Q_ConsultaNota;
        // The list already hides keys with an invoice, but one may have been saved since the list
        // was last searched, so the table is asked again just before the window opens.
        Q_ConsultaNota.setSql(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                                             " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE_ACESSO"));
        Q_ConsultaNota.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(emp);
        Q_ConsultaNota.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(chave);
        Q_ConsultaNota.open();
        if (!Q_ConsultaNota.isEmpty()) {
            escreve(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\rDocumento: ")
                        + campo(Q_ConsultaNota, "NOTA_ENTRADA") + QStringLiteral("\rData de Entrada: ")
                        + campo(Q_ConsultaNota, "DATA_ENTRADA") + QStringLiteral("\rChave de Acesso: ") + chave,
                    ResultColor::Red);
            return false;
        }
        db::Query fornecedor;
        // MIN without a GROUP BY returns one row even when no supplier matches, so the test below
        // is for a null code and not for an empty result. The issuer's CNPJ comes from the window,
        // which has to have loaded the XML by now.
        fornecedor.setSql(QStringLiteral("SELECT MIN(F.CODIGO_FORNECEDOR) CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
                                         " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE E.CPF_CNPJ = :CNPJ"));
        fornecedor.paramByName(QStringLiteral("CNPJ")).setAsString(w.CNPJEmitente());
        fornecedor.open();
        if (fornecedor.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).isNull()) {
            escreve(QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ") + chave, ResultColor::Red);
            return false;
        }
        w.codigo_fornecedor = fornecedor.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    }
    // Set for both species. For a CT-e this is where the key and species first reach the window,
    // as ImportaCTeMapeamento sets only the company and state.
    w.CodigoEmpresa = emp;
    w.nChaveAcesso = chave;
    w.nEspecie = esp;
    // Waits until the user closes the window. Its outcome is not looked at: true is returned even
    // if nothing was saved, and the batch moves on to the next document.
    w.MostraModal();
    // Frees the window before the next document creates its own. The reference w is not valid
    // after this line.
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
    return true;
}
