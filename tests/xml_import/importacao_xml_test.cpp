// The list's "Importação XML" and "Multi CTe" tabs on the demo documents: the rules of a
// reply, a download state, a row's drawing and a document's version; ticks and their
// limits; manifestation events and downloads through the manifestation package; the manual
// load against the loopback manager; entry generation up to the hand-over to a mapping
// window; the Multi-CTe pre-checks and routing.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/ui/UiTestSupport.h"

#include "xml_import/mde/ImportacaoXMLLista.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "xml_import/mde/U_HistoricoManifesto.h"
#include "xml_import/mde/U_Notas_Destinadas_Mde.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultPanel.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QRegularExpression>
#include <QAbstractItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tui = korva::test::ui;
namespace ui = platform::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

// One hand-over from the list to a mapping window. A record is added when the window is shown or
// saved, so a window that got both calls would leave two, the second carrying the flags of the
// first.
struct Entrega {
    GeracaoMapeamento geracao = GeracaoMapeamento::V3;
    QString especie, chave, categoria;
    double fornecedor = 0, empresa = 0;
    QDate emissao;
    bool mostrada = false, gravada = false, emLote = false;
};

// A mapping window that records what the list gave it.
class JanelaRegistrada : public JanelaMapeamento {
public:
    // The deliveries are kept by reference, so the vector has to outlive the window; here it
    // belongs to the fixture. The failure text is taken by value, so it is fixed when the window
    // is created.
    JanelaRegistrada(GeracaoMapeamento g, std::vector<Entrega>& entregas, QString falha)
        : m_entregas(entregas), m_falha(std::move(falha))
    {
        m_r.geracao = g;
        nota_entrada::EncerraMultiCTeEmLote();   // creating a mapping window ends the batch mode
    }
    void CarregaXML(const QByteArray& utf8) override { m_xml = QString::fromUtf8(utf8); }
    void ExecutaWS(const QString& especie) override
    {
        // The "Proc" in a root such as nfeProc stands in for real parsing. It also makes the call
        // order matter: without CarregaXML first the text is empty and this throws.
        if (!m_xml.contains(QLatin1String("Proc")))
            throw platform::db::Error(QStringLiteral("Documento ilegível"));
        m_r.especie = especie;
    }
    QString CNPJEmitente() const override
    {
        // Gives an empty string when the pattern does not match. The pattern wants the CNPJ as the
        // first element inside emit, with no white space between the two tags.
        return QRegularExpression(QStringLiteral("<emit><CNPJ>(\\d+)</CNPJ>")).match(m_xml).captured(1);
    }
    void DefineDatas(const QDate& emissao) override { m_r.emissao = emissao; }
    void DefineCategoria(const QString& categoria) override { m_r.categoria = categoria; }
    // The record is written before the failure is thrown, so a test can inspect what was handed
    // over even when the save goes wrong.
    void B_GravaClick() override
    {
        m_r.gravada = true;
        // The constructor has just ended the batch mode, so true here means that the list switched
        // it on after creating this window. Switching it on before would be recorded as false.
        m_r.emLote = nota_entrada::ImportacaoMultiCTeEmLote();
        registra();
        if (!m_falha.isEmpty())
            throw platform::db::Error(m_falha);
    }
    void MostraModal() override
    {
        m_r.mostrada = true;
        registra();
    }

private:
    // Reads the members that the list sets directly on the window at the moment of the hand-over,
    // so a value assigned after the call is not seen. The record is copied, and later changes to
    // m_r leave it alone.
    void registra()
    {
        m_r.chave = nChaveAcesso;
        m_r.fornecedor = codigo_fornecedor;
        m_r.empresa = CodigoEmpresa;
        // The kind given to ExecutaWS wins; nEspecie fills in when that call gave none.
        if (m_r.especie.isEmpty())
            m_r.especie = nEspecie;
        m_entregas.push_back(m_r);
    }
    std::vector<Entrega>& m_entregas;
    QString m_falha, m_xml;
    Entrega m_r;
};

// Runs the real list form on the demo database with the mapping window replaced by the recording
// double. Tests tick rows through the list's own query, click through ops, and then look at the
// panel lines and at entregas.
class AbasImportacao : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        qputenv("KORVA_EDOC_SENHA", "senha-do-manager");
        // The modes live outside the form, so they are reset before and after a test; a batch mode
        // left on would otherwise reach the next one.
        nota_entrada::ReiniciaModos();
        OperacoesImportacaoXML::Registra();
        // The factory captures the fixture and reads falhaGravacao when a window is created. A
        // test may therefore set the failure at any moment before the import, but the factory has
        // to be removed before the fixture goes away.
        RegistraMapeamento([this](GeracaoMapeamento g, TF_Nota_Entrada_Novo&) -> std::unique_ptr<JanelaMapeamento> {
            return std::make_unique<JanelaRegistrada>(g, entregas, falhaGravacao);
        });
        lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        // ops is looked up from the form, so the form has to exist first. It is not owned here,
        // and TearDown destroys the list it came from.
        ops = OperacoesImportacaoXML::DaLista(*lista);
        ASSERT_NE(ops, nullptr);
        // Every line written, also those a later search of the tab clears.
        QObject::connect(lista->component<ui::ResultPanel>("redtResultado"), &QTextEdit::textChanged, lista.get(), [this] {
            // Copies the lines that are new since the last signal into escritas, colour included.
            // The list is the context object of the connection, so the lambda is no longer called
            // once the form is destroyed.
            const auto& l = lista->component<ui::ResultPanel>("redtResultado")->lines();
            // Fewer lines than were already copied means that the panel was cleared, so copying
            // starts again at the top. With visto at 4 and one line now in the panel, visto drops
            // to 0, that line is copied and visto becomes 1.
            if (l.size() < visto)
                visto = 0;
            for (size_t i = visto; i < l.size(); ++i)
                escritas.push_back(l[i]);
            visto = l.size();
        });
        // Both tabs start 30 days back, so documents dated relative to today stay within the
        // searched period whenever the tests run.
        const QDate hoje = QDate::currentDate();
        lista->component<ui::DateEdit>("cxDataInicial")->setDate(hoje.addDays(-30));
        lista->component<ui::DateEdit>("cxDataInicialMultiCTE")->setDate(hoje.addDays(-30));
        // The tab is activated before the search, as the Multi-CTe fixture does again for its own
        // tab.
        lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsImportacaoXML"));
        lista->btnLocalizaClick();
    }
    void TearDown() override
    {
        // The list goes first, while the factory and the vectors that its callbacks write to still
        // exist.
        lista.reset();
        RegistraMapeamento({});
        qunsetenv("KORVA_EDOC_SENHA");
        nota_entrada::ReiniciaModos();
    }
    // This is the live query of the form, not a copy. Moving its cursor moves the row on which the
    // list's handlers work, and a test has to allow for that.
    platform::db::Query& docs() { return lista->Q_ImportaXML(); }
    // Ticks by writing the field, without running the grid's change handler; tests of that handler
    // call it themselves. The cursor stays on the row. A failed ASSERT leaves this helper but not
    // the test that called it.
    void marca(int id, int valor = 1)
    {
        ASSERT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), id)) << id;
        docs().edit();
        docs().fieldByName(QStringLiteral("CHECK_XML")).setAsInteger(valor);
        docs().post();
    }
    // Reads the access key from the table rather than from the list, so expectations do not depend
    // on what the list has loaded or on its cursor.
    QString chave(int id)
    {
        return conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno = :1", {id}).toString();
    }
    // What the panel holds now, without the lines that a search has cleared. Use it to check that
    // a line stayed or that the panel is empty; temLinha looks at the whole record instead.
    QStringList linhas() const
    {
        QStringList r;
        for (const auto& l : lista->component<ui::ResultPanel>("redtResultado")->lines())
            r << l.text;
        return r;
    }
    // Text and colour have to match on the same line. Because escritas keeps cleared lines too, a
    // test that expects a line to be absent after an earlier action has to empty escritas first.
    bool temLinha(const QString& parte, ResultColor cor) const
    {
        for (const auto& l : escritas)
            if (l.text.contains(parte) && l.color == cor)
                return true;
        return false;
    }

    // Joins the recorded lines for the failure messages of the checks.
    QString todas() const
    {
        QStringList r;
        for (const auto& l : escritas)
            r << l.text;
        return r.join(QStringLiteral(" / "));
    }
    std::vector<platform::ui::ResultPanel::Line> escritas;
    // Number of lines of the current panel content already copied to escritas. It belongs to the
    // panel, so emptying escritas must not reset it, or old lines would be copied again.
    size_t visto = 0;
    std::vector<Entrega> entregas;
    // Message that the double throws on saving; while it is empty, saving succeeds.
    QString falhaGravacao;
    std::unique_ptr<TF_Nota_Entrada_Novo> lista;
    OperacoesImportacaoXML* ops = nullptr;
};

} // namespace

// ---------------------------------------------------------------- rules

TEST(RegrasImportacaoXML, EventoEJustificativaPorEntradaDaCaixa)
{
    // "Desacordo" shares code "1" with "Confirmação da Operação", so the code alone does not tell
    // the two apart; the document's kind has to go with it.
    const struct {
        const char* entrada;
        const char* codigo;
        bool justificaNFe;
    } casos[] = {
        {"Conhecimento da Operação", "2", false}, {"Confirmação da Operação", "1", false},
        {"Desconhecimento da Operação", "3", true}, {"Operação não realizada", "4", true},
        {"Desacordo", "1", false},
    };
    for (const auto& c : casos) {
        const QString e = QString::fromUtf8(c.entrada);
        EXPECT_EQ(CodigoEventoManifestacao(e), QString::fromLatin1(c.codigo)) << c.entrada;
        EXPECT_EQ(EventoLevaJustificativa(QStringLiteral("NFE"), e), c.justificaNFe) << c.entrada;
        // A CT-e takes the justification for all five entries, also for the three where an NF-e
        // takes none.
        EXPECT_TRUE(EventoLevaJustificativa(QStringLiteral("CTE"), e)) << c.entrada;
    }
}

// A rejection decides the result even when other rules match: with "REJEITADA" and "Duplicidade"
// in one reply the green line comes first, the red one follows and success is false, while the
// duplicate alone counts as success. "NÃO AUTORIZADA" must not pass as "AUTORIZADA", and a comma
// after the word serves as well as the delimiter passed in.
TEST(RegrasImportacaoXML, RetornoDoEventoClassificadoNaOrdemComAPalavraInteira)
{
    const struct {
        const char* retorno;
        // The success flag before this reply. "EM PROCESSAMENTO" matches no rule, so it adds no
        // line and hands this value back unchanged.
        bool antes;
        std::vector<LinhaResultado> linhas;
        bool sucesso;
    } casos[] = {
        {"AUTORIZADA|135|Evento registrado", false, {{"Operação executada com sucesso!", ResultColor::Green}}, true},
        {"AUTORIZADA,135,Evento registrado", false, {{"Operação executada com sucesso!", ResultColor::Green}}, true},
        {"REJEITADA|999|Evento NÃO AUTORIZADA|x", true, {{"REJEITADA|999|Evento NÃO AUTORIZADA|x", ResultColor::Red}}, false},
        {"NÃO AUTORIZADA|999", false, {}, false},
        {"REJEITADA|573|Duplicidade de evento", true,
         {{"Essa operação já foi executada!", ResultColor::Green}, {"REJEITADA|573|Duplicidade de evento", ResultColor::Red}},
         false},
        {"Duplicidade de evento", false, {{"Essa operação já foi executada!", ResultColor::Green}}, true},
        {"EXCEPTION|EspdManException|falhou", true, {{"EXCEPTION|EspdManException|falhou", ResultColor::Red}}, false},
        {"EM PROCESSAMENTO", true, {}, true},
    };
    for (const auto& c : casos) {
        const RetornoManifestacao r = ClassificaRetornoManifestacao(QString::fromUtf8(c.retorno), QStringLiteral("|"), c.antes);
        EXPECT_EQ(r.linhas, c.linhas) << c.retorno;
        EXPECT_EQ(r.sucesso, c.sucesso) << c.retorno;
    }
}

// Rows three and four differ only in the second field: "N" gives the purple failure, "S" the green
// success. In the first row "S" in the third field turns the result red, and the text of the
// fourth field is appended to the message. Four empty fields mean that no document was found.
TEST(RegrasImportacaoXML, LinhaDoEstadoDoDownload)
{
    const struct {
        EstadoDownload e;
        const char* texto;
        ResultColor cor;
    } casos[] = {
        {{"S", "N", "S", "|REJEITADA|arquivo"}, "XML não disponível!|REJEITADA|arquivo", ResultColor::Red},
        {{"N", "N", "N", ""}, "XML não disponível ou com mais 6 meses de emissão.", ResultColor::Red},
        {{"S", "N", "N", ""}, "XML Autorizado o uso da NF-e e importado com falha", ResultColor::Purple},
        {{"S", "S", "N", ""}, "XML exportado com sucesso!", ResultColor::Green},
        {{"", "", "", ""}, "Nenhum documento Encontrado.", ResultColor::Red},
    };
    for (const auto& c : casos) {
        const LinhaResultado l = LinhaEstadoDownload(c.e);
        // Just the beginning is compared; whatever the function adds after the listed text is left
        // open.
        EXPECT_TRUE(l.texto.startsWith(QString::fromUtf8(c.texto))) << c.texto;
        EXPECT_EQ(l.cor, c.cor) << c.texto;
    }
}

// The order of the rules shows in the last row: its XML is there ("Sim"), yet "N" in ciencia makes
// it "Pendente", so that test comes before "XML Baixado". The cancelled row also has "N" but is
// struck through in black, so cancellation comes first of all. The situation also matches in lower
// case.
TEST(RegrasImportacaoXML, CorDaLinhaPelaPrimeiraRegraQueServe)
{
    const struct {
        // An empty legenda stands for a row without a legend colour, which is expected in black.
        const char *situacao, *mde, *xml, *evento, *ciencia, *legenda;
        bool riscada;
    } casos[] = {
        {"CANCELADA", "Não", "Não", "", "N", "", true},
        {"autorizada", "Não", "Não", "", "N", "Pendente", false},
        {"AUTORIZADA", "Sim", "Não", "CC", "S", "Manifestado", false},
        {"AUTORIZADA", "Sim/Confirmado", "Não", "1", "S", "Manifestado e Confirmado", false},
        {"AUTORIZADA", "Sim", "Não", "OR", "S", "Manifestado - Desconhecimento ou Operação não realizada", false},
        {"AUTORIZADA", "Sim/Confirmado", "Sim", "1", "S", "XML Baixado", false},
        {"AUTORIZADA", "Sim", "Sim", "2", "N", "Pendente", false},
    };
    for (const auto& c : casos) {
        const EstiloLinhaImportacao e = EstiloImportacao(c.situacao, QString::fromUtf8(c.mde), QString::fromUtf8(c.xml),
                                                         QStringLiteral("Não"), c.evento, c.ciencia);
        EXPECT_EQ(e.riscada, c.riscada) << c.situacao;
        // The expected colour is fetched by its legend caption, so the test ties the row to the
        // legend and keeps holding when a colour is changed in both places.
        EXPECT_EQ(e.cor, *c.legenda ? CorLegenda(QString::fromUtf8(c.legenda)) : QColor(Qt::black)) << c.legenda;
    }
}

// ---------------------------------------------------------------- ticks and limits

TEST_F(AbasImportacao, NFeECTeNuncaMarcadosJuntos)
{
    // Document 101 is an NF-e and 104 a CT-e. marca leaves the cursor on the ticked row, which is
    // where the handler finds the row the user has just changed.
    marca(101);
    ops->view_ImportacaoXmlCheckPropertiesEditValueChanged();
    marca(104);
    ops->view_ImportacaoXmlCheckPropertiesEditValueChanged();
    EXPECT_TRUE(temLinha(QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!"), ResultColor::Red));
    ASSERT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), 104));
    // The tick that came last is the one taken back; the earlier one on 101 stays. Swapping the
    // two calls of marca would swap the results.
    EXPECT_EQ(docs().fieldByName(QStringLiteral("CHECK_XML")).asInteger(), 0);
    ASSERT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), 101));
    EXPECT_EQ(docs().fieldByName(QStringLiteral("CHECK_XML")).asInteger(), 1);
}

TEST_F(AbasImportacao, DocumentoDesconhecidoMarcadoDizPorQueNaoGeraEntrada)
{
    // The text ends where the access key follows. The negative checks use it as it is, so they
    // rule out the message for any key; the positive check adds the key of the document.
    const QString motivo = QStringLiteral("Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da "
                                          "Operação\", \"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: ");
    // An ordinary authorised NF-e ticked says nothing.
    marca(101);
    ops->view_ImportacaoXmlCheckPropertiesEditValueChanged();
    EXPECT_FALSE(temLinha(motivo, ResultColor::Red)) << todas().toStdString();
    // Takes the tick off again without running the handler, so that the next step has a single
    // ticked document.
    marca(101, 0);
    // 7310, which the company disowned: the reason at once, the tick kept (another event may follow).
    const int id = conn().scalar("SELECT id_mde_consultaretorno FROM korva_fis.mde_consultaretorno WHERE nnf = 7310").toInt();
    marca(id);
    ops->view_ImportacaoXmlCheckPropertiesEditValueChanged();
    EXPECT_TRUE(temLinha(motivo + chave(id), ResultColor::Red)) << todas().toStdString();
    // The cursor is still on the row that marca located, so this reads the same document.
    EXPECT_EQ(docs().fieldByName(QStringLiteral("CHECK_XML")).asInteger(), 1);
    // Unticking it says nothing more.
    escritas.clear();
    marca(id, 0);
    ops->view_ImportacaoXmlCheckPropertiesEditValueChanged();
    EXPECT_FALSE(temLinha(motivo, ResultColor::Red)) << todas().toStdString();
}

// With 105 alone ticked, inverting has to leave every row but that one ticked, so the count is
// total - 1. This needs a fresh search without other ticks.
TEST_F(AbasImportacao, SelecionarDesmarcarEInverterVoltamAoRegistroAtual)
{
    ASSERT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), 105));
    marca(105);
    ops->b_InverterSelecaoClick();
    int marcadas = 0;
    const int total = docs().recordCount();
    // CHECK_XML holds 0 or 1, so the sum of the column is the number of ticked rows.
    for (docs().first(); !docs().eof(); docs().next())
        marcadas += int(docs().fieldByName(QStringLiteral("CHECK_XML")).asInteger());
    EXPECT_EQ(marcadas, total - 1);
    // The loop above left the cursor at the end. It is placed on a known row first, so that the
    // check after selecting everything can tell whether the cursor was put back.
    ASSERT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), 103));
    ops->b_SelecionarTodosClick();
    EXPECT_EQ(docs().fieldByName(QStringLiteral("ID_MDE_CONSULTARETORNO")).asInteger(), 103) << "the current row comes back";
    ops->b_DesmarcarTodosClick();
    for (docs().first(); !docs().eof(); docs().next())
        EXPECT_EQ(docs().fieldByName(QStringLiteral("CHECK_XML")).asInteger(), 0);
}

// Tests both ends of the limit of ten. Nothing may reach a mapping window in the three refused
// attempts, which the empty entregas at the end confirms for the whole test.
TEST_F(AbasImportacao, GeracaoRecusaNenhumaOuMaisDeDezAutorizadas)
{
    ops->b_importa_notaClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), ResultColor::Red));
    marca(106);   // cancelled: counts neither way
    ops->b_importa_notaClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), ResultColor::Red));
    int n = 0;
    // Ticks eleven authorised NF-e, one above the limit. The kind is filtered as well, because a
    // CT-e among them could bring in the rule against mixing kinds. The cancelled 106 is still
    // ticked and does not count.
    for (docs().first(); !docs().eof() && n < 11; docs().next())
        if (docs().fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("AUTORIZADA")
            && docs().fieldByName(QStringLiteral("ESPECIE")).asString() == QLatin1String("NFE")) {
            docs().edit();
            docs().fieldByName(QStringLiteral("CHECK_XML")).setAsInteger(1);
            docs().post();
            ++n;
        }
    // Guards the test's own data: with fewer than eleven suitable documents the limit would not be
    // reached and the check below would mean nothing.
    ASSERT_EQ(n, 11);
    lista->component<ui::ResultPanel>("redtResultado")->clearLines();
    ops->b_importa_notaClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Não é permitido selecionar mais que 10 notas simultaneamente!"), ResultColor::Red));
    EXPECT_TRUE(entregas.empty());
}

// Tests the limit at its edge: 50 ticked keys go through, and the same 50 plus document 101 are
// refused by both the download and the manifestation.
TEST_F(AbasImportacao, ManifestacaoEDownloadRecusamMaisDeCinquentaChaves)
{
    // The fixed part of the key has 25 digits and the number is padded to 19, which makes 44: i =
    // 0 gives ten zeros followed by 600000000. Ids run from 500 to 549 and today's date puts the
    // rows in the searched period.
    for (int i = 0; i < 50; ++i)
        conn().execute("INSERT INTO korva_fis.mde_consultaretorno (id_mde_consultaretorno, codigo_empresa, chave, nnf, serie,"
                       " data_emissao, situacao_nfe, tipo_consulta) VALUES (:1, 1, :2, :3, '1', TRUNC(SYSDATE), 'AUTORIZADA', 'NFE')",
                       {500 + i, QStringLiteral("5026031122233300018155001%1").arg(600000000 + i, 19, 10, QLatin1Char('0')).left(44),
                        9000 + i});
    // The rows were inserted behind the list's back, so the search has to run again before marca
    // can locate them.
    lista->btnLocalizaClick();
    for (int i = 0; i < 50; ++i)
        marca(500 + i);
    ops->b_downloadClick();
    EXPECT_FALSE(temLinha(QStringLiteral("Selecione no mímino 1 chave"), ResultColor::Red)) << "50 pass";
    marca(101);
    lista->component<ui::ResultPanel>("redtResultado")->clearLines();
    ops->b_downloadClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves."), ResultColor::Red));
    lista->component<ui::ResultPanel>("redtResultado")->clearLines();
    // No answer is prepared for the event dialog, since the refusal has to come before it opens.
    ops->b_mdeClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves."), ResultColor::Red));
    // The inserted keys share this prefix, so a count of zero covers the whole set: none of the
    // attempts registered an event for them.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_nfe.historico_manifesto WHERE chave_acesso LIKE '50260311222%'").toInt(), 0);
}

// ---------------------------------------------------------------- manifestation and download

TEST_F(AbasImportacao, CienciaDepoisDownloadDeixamOXmlProntoParaGerar)
{
    // Document 102 starts without a stored XML, so it has to go through the manifestation before
    // the download can deliver one.
    marca(102);
    // The hook receives the dialog before it is answered, which is the one chance to look at what
    // the list has set. On its own the dialog starts with "-03:00" and five events; for this NF-e
    // the list gives "-04:00" and takes "Desacordo" out.
    ops->AntesDoDialogo = [](TF_Notas_Destinadas_Mde& d) {
        EXPECT_EQ(d.edFuso()->text(), QStringLiteral("-04:00"));
        EXPECT_TRUE(d.ComboBox1()->isEnabled());
        EXPECT_EQ(d.ComboBox1()->findText(QStringLiteral("Desacordo")), -1);
        EXPECT_EQ(d.ComboBox1()->currentText(), QStringLiteral("Conhecimento da Operação"));
    };
    // The answer has to be prepared before the click, because the click opens the dialog modally
    // and does not return until it is closed.
    tui::modal().when(QStringLiteral("F_Notas_Destinadas_Mde"), ModalResult::Ok);
    ops->b_mdeClick();
    const QStringList esperadas{QStringLiteral("Conectado no e-Doc (http://127.0.0.1:8090). CNPJ: 12345678000195"),
                                QStringLiteral("Chave: ") + chave(102), QStringLiteral("Enviando MDe a Sefaz..."),
                                QStringLiteral("Operação executada com sucesso!")};
    // Compares the first four lines in their exact order; what the list adds after them is checked
    // by fragment.
    EXPECT_EQ(linhas().mid(0, 4), esperadas);
    EXPECT_TRUE(temLinha(QStringLiteral("O próximo passo é o Download XML"), ResultColor::Blue));

    // A new search reads the state that the event left in the database. It also loads the rows
    // again, so the document is ticked a second time.
    lista->btnLocalizaClick();
    marca(102);
    ops->b_downloadClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Solicitando XML a Sefaz da chave '") + chave(102) + QStringLiteral("'. Aguarde..."),
                         ResultColor::Blue));
    EXPECT_TRUE(temLinha(QStringLiteral("XML exportado com sucesso!"), ResultColor::Green));
    // Already exported: not requested again, its state reported.
    escritas.clear();
    // The document is still ticked from before. escritas was emptied, so a line found now comes
    // from this second click.
    ops->b_downloadClick();
    EXPECT_FALSE(temLinha(QStringLiteral("Solicitando XML"), ResultColor::Blue));
    EXPECT_TRUE(temLinha(QStringLiteral("XML exportado com sucesso!"), ResultColor::Green));
}

// For a CT-e the event is fixed: the list chooses "Desacordo" and locks the box, leaving the
// justification as the user's input.
TEST_F(AbasImportacao, CTeSempreDesacordoComAJustificativaDoSegundoMemo)
{
    marca(104);
    ops->AntesDoDialogo = [](TF_Notas_Destinadas_Mde& d) {
        EXPECT_EQ(d.ComboBox1()->currentText(), QStringLiteral("Desacordo"));
        EXPECT_FALSE(d.ComboBox1()->isEnabled());
        // Typed in the hook, because the prepared answer closes the dialog afterwards and the list
        // reads the memo then.
        d.Memo2()->setPlainText(QStringLiteral("Frete cobrado em duplicidade"));
    };
    tui::modal().when(QStringLiteral("F_Notas_Destinadas_Mde"), ModalResult::Ok);
    ops->b_mdeClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Operação executada com sucesso!"), ResultColor::Green));
    // The event is stored as "X", although CodigoEventoManifestacao gives "1" for "Desacordo". In
    // the history "1" reads as a confirmation, so the letter keeps the two apart.
    EXPECT_EQ(conn().scalar("SELECT tipo_evento || '/' || justificativa FROM korva_nfe.historico_manifesto"
                            " WHERE chave_acesso = :1", {chave(104)}).toString(),
              QStringLiteral("X/Frete cobrado em duplicidade"));
}

// Missing settings have to be found before an event is registered. The gaps in password and
// delimiter are told as panel lines, and the exception then stops the action.
TEST_F(AbasImportacao, ConfiguracaoIncompletaParaAntesDoPacote)
{
    qunsetenv("KORVA_EDOC_SENHA");
    conn().execute("UPDATE korva_nfe.parametros SET edoc_delimitador = NULL");
    marca(102);
    // A try block rather than EXPECT_THROW, because the message is checked too; ADD_FAILURE
    // catches the case where nothing is thrown.
    try {
        ops->b_mdeClick();
        ADD_FAILURE() << "sem erro";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Atenção! Host não configurado para CNPJ 12345678000195"));
    }
    // Compares the whole panel, so it also proves that no "Conectado" or sending line was written.
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("Atenção! Senha não configurada!"),
                                     QStringLiteral("Atenção! Delimitador não configurado!")}));
    escritas.clear();
    EXPECT_THROW(ops->b_downloadClick(), platform::db::Error);
    EXPECT_TRUE(temLinha(QStringLiteral("Atenção! Senha não configurada!"), ResultColor::Red));
    // Neither the manifestation nor the download left an event for this key.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1", {chave(102)}).toInt(), 0);
}

// Loads a file through a manager that runs inside the test, once for each kind of reply, then with
// a cancelled file choice and with a port where nobody answers.
TEST_F(AbasImportacao, CargaManualDoXmlNoManager)
{
    korva::test::FakeManager m;
    // These values have to equal what the list sends, among them the company's CNPJ and the value
    // that SetUp put in the environment; otherwise the request would not count as authenticated
    // below.
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"),
              QStringLiteral("senha-do-manager")});
    conn().execute("UPDATE korva_nfe.parametros SET xml_host = :1, xml_porta = :2", {QStringLiteral("HTTP://127.0.0.1"), m.porta()});
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("nota.xml"));
    {
        // The inner block closes the file when f goes out of scope, so its content is on disk
        // before the list reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<nfeProc versao=\"4.00\"><protNFe><infProt><chNFe>50260311222333000181550010000073011310001010</chNFe>"
                "</infProt></protNFe></nfeProc>");
    }
    // An empty list of replies keeps the double's standard answer, while a list holding one empty
    // text makes the manager answer with nothing. The second row has "OK" inside an exception,
    // which must not be taken for success.
    const struct {
        QStringList respostas;
        const char* linha;
        ResultColor cor;
        bool dica;
    } casos[] = {
        {{}, "OK", ResultColor::Purple, true},
        {{"EXCEPTION|EspdManNFeImportaException|OK não"}, "EXCEPTION|EspdManNFeImportaException|OK não", ResultColor::Red, false},
        {{""}, "O Manager eDoc não enviou resposta.", ResultColor::Red, false},
    };
    for (const auto& c : casos) {
        if (!c.respostas.isEmpty())
            m.responde(edoc::CaminhoNFeImporta, c.respostas);
        // One answer serves one file dialog, so it is prepared anew in each round.
        tui::dialogs().expect(platform::ui::DialogKind::OpenFile).answerText(arquivo);
        escritas.clear();
        ops->SpeedButton3Click();
        EXPECT_TRUE(temLinha(QStringLiteral("Conectado no e-Doc (http://127.0.0.1:") + m.porta(), ResultColor::Black));
        EXPECT_TRUE(temLinha(QStringLiteral("Tentando importar arquivo XML para o eDoc..."), ResultColor::Blue));
        EXPECT_TRUE(temLinha(QString::fromUtf8(c.linha), c.cor)) << c.linha << " " << linhas().join(" / ").toStdString();
        // Compares the presence of the hint with dica in both directions. Without emptying
        // escritas at the top of the round, the hint of the first case would be found in the later
        // ones.
        EXPECT_EQ(temLinha(QStringLiteral("Atualize a pesquisa (F3), e importe Notas de Entrada."), ResultColor::Blue), c.dica)
            << c.linha;
    }
    // One request for each of the three cases, so no reply led to a second attempt.
    EXPECT_EQ(m.requisicoes().size(), 3);
    EXPECT_TRUE(m.requisicoes().at(0).autenticada);
    tui::dialogs().expect(platform::ui::DialogKind::OpenFile).cancel();
    ops->SpeedButton3Click();
    EXPECT_EQ(m.requisicoes().size(), 3) << "a cancelled choice sends nothing";

    // A manager out of reach: its error, and no "Conectado" before it.
    conn().execute("UPDATE korva_nfe.parametros SET xml_porta = 1");   // nothing listens on 127.0.0.1:1
    tui::dialogs().expect(platform::ui::DialogKind::OpenFile).answerText(arquivo);
    escritas.clear();
    ops->SpeedButton3Click();
    EXPECT_TRUE(temLinha(QStringLiteral("Erro na comunicação com o Manager eDOC"), ResultColor::Red)) << linhas().join(" / ").toStdString();
    EXPECT_FALSE(temLinha(QStringLiteral("Conectado no e-Doc"), ResultColor::Black)) << linhas().join(" / ").toStdString();
}

// ---------------------------------------------------------------- entry generation

TEST_F(AbasImportacao, GeracaoEntregaCadaDocumentoAJanelaDeMapeamento)
{
    marca(101);
    ops->b_importa_notaClick();
    // ASSERT rather than EXPECT, because the lines below index the vector and would read past its
    // end if nothing had been delivered.
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_TRUE(entregas[0].mostrada);
    EXPECT_EQ(entregas[0].chave, chave(101));
    EXPECT_EQ(entregas[0].especie, QStringLiteral("NFE"));
    // This is the supplier's code, a number of its own; that it equals the document's id here
    // comes from the demo data.
    EXPECT_EQ(entregas[0].fornecedor, 101);
    EXPECT_EQ(entregas[0].empresa, 1);
    EXPECT_TRUE(linhas().isEmpty()) << "the list is searched again, which clears the panel";
    EXPECT_TRUE(docs().locate(QStringLiteral("ID_MDE_CONSULTARETORNO"), 101)) << "no invoice was saved by the double";

    entregas.clear();
    lista->btnLocalizaClick();
    marca(104);
    marca(105);
    ops->b_importa_notaClick();
    // Two CT-e ticked together give two deliveries, one window for each document, and both windows
    // are shown.
    ASSERT_EQ(entregas.size(), 2u);
    for (const Entrega& e : entregas) {
        EXPECT_EQ(e.especie, QStringLiteral("CTE"));
        EXPECT_EQ(e.geracao, GeracaoMapeamento::V3);
        EXPECT_TRUE(e.mostrada);
    }
}

// A user without the list's insert right may see the documents but generates no invoice from
// them: the generation is the list's "&Novo" under another name.
TEST_F(AbasImportacao, GeracaoPedeODireitoDeIncluirDaLista)
{
    // Any existing row is deleted first, so the inserted one alone decides the right. It blocks
    // inserting and leaves update and delete allowed, which pins the refusal to the insert right.
    conn().execute("DELETE FROM korva.permissao_janela WHERE username = USER AND janela = 'TF_Nota_Entrada_Novo'");
    conn().execute("INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete)"
                   " SELECT USER, 'TF_Nota_Entrada_Novo', 1, 0, 0 FROM DUAL");
    marca(101);
    try {
        ops->b_importa_notaClick();
        ADD_FAILURE() << "no refusal";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Usuário sem permissão para incluir registros nesta tela!"));
    }
    EXPECT_TRUE(entregas.empty()) << "nothing reached the mapping window";
}

// "Importar XML" opens the registered XML import dialog with the list's company; without the
// insert right, or with no dialog in the installation, it refuses.
TEST_F(AbasImportacao, ImportarXmlAbreODialogoComAEmpresaDaLista)
{
    ASSERT_NE(ops->b_ImportarXML, nullptr);
    EXPECT_EQ(ops->b_ImportarXML->text(), QStringLiteral("Importar XML"));
    std::vector<double> empresas;
    // The callback writes to a local vector and has to be unregistered before the test ends, which
    // the empty registration further down does.
    RegistraDialogoImportacaoXml([&](TF_Nota_Entrada_Novo& l, double e) {
        EXPECT_EQ(&l, lista.get());
        empresas.push_back(e);
    });
    ops->b_ImportarXMLClick();
    ASSERT_EQ(empresas.size(), 1u);
    // With no company selected the list falls back to company 1. The expectation follows the same
    // rule, so the test does not depend on which company the form starts with.
    EXPECT_EQ(empresas[0], lista->EmpresaSelecionada() > 0 ? lista->EmpresaSelecionada() : 1);
    conn().execute("DELETE FROM korva.permissao_janela WHERE username = USER AND janela = 'TF_Nota_Entrada_Novo'");
    conn().execute("INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete)"
                   " SELECT USER, 'TF_Nota_Entrada_Novo', 1, 0, 0 FROM DUAL");
    EXPECT_THROW(ops->b_ImportarXMLClick(), platform::db::Error);
    // Still one entry: the refusal came before the dialog was called.
    EXPECT_EQ(empresas.size(), 1u);
    conn().execute("DELETE FROM korva.permissao_janela WHERE username = USER AND janela = 'TF_Nota_Entrada_Novo'");
    // An empty callback stands for an installation without the dialog. The blocking permission row
    // was deleted just before, so that the refusal can only be about the missing dialog.
    RegistraDialogoImportacaoXml({});
    try {
        ops->b_ImportarXMLClick();
        ADD_FAILURE() << "no refusal";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A importação de XML não está disponível nesta instalação."));
    }
}

// A bad stored document stops the batch: its red line stays in the panel, the list is not
// searched again and the documents after it are not generated.
TEST_F(AbasImportacao, DocumentoRuimParaOLoteComSuaLinha)
{
    // seguida: the refusal is a failure of the document's reading, told once more with the key
    const struct {
        int documento;
        const char* linha;
        // False unless a row says otherwise; only 103 expects the second line.
        bool seguida = false;
    } casos[] = {
        {103, "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: ", true},
        {107, "O documento armazenado não é um arquivo XML! Chave de Acesso: "},
        {108, "CNPJ do Destinatário da Nota não confere com a Empresa selecionada. Chave de Acesso: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        entregas.clear();
        escritas.clear();
        lista->btnLocalizaClick();
        marca(c.documento);
        // Document 101 is a good one that generates an entry when ticked alone. That it does not
        // arrive here shows that the batch reached the bad document first and stopped there.
        marca(101);
        ops->b_importa_notaClick();
        const QString linha = QString::fromUtf8(c.linha) + chave(c.documento);
        // QStringList::contains compares whole lines, so the text and the key have to match
        // exactly. It looks at the current panel, which proves that no later search cleared the
        // line; the next check adds the colour.
        EXPECT_TRUE(linhas().contains(linha)) << "the panel keeps the refusal: " << linhas().join(" / ").toStdString();
        EXPECT_TRUE(temLinha(linha, ResultColor::Red));
        if (c.seguida) {
            // The wrapping error has to stand directly below the refusal. It repeats the complete
            // first line and appends the key again, so the key occurs twice in it.
            const int i = int(linhas().indexOf(linha));
            ASSERT_GE(i, 0);
            ASSERT_LT(i + 1, int(linhas().size())) << "the reading's failure follows";
            EXPECT_EQ(linhas().at(i + 1), QStringLiteral("Erro ao importar XML: ") + linha + QStringLiteral(" - Chave de Acesso: ")
                                              + chave(c.documento));
        }
        EXPECT_TRUE(entregas.empty()) << "the batch stopped";
    }
}

// Three refusals for documents whose stored data stops the generation: an unregistered supplier,
// an event that rules out an entry, and a missing XML. In each case no window receives the
// document.
TEST_F(AbasImportacao, RecusasDaGeracaoComSuasLinhas)
{
    // The batch searches the list again only when it ran to its end; stops leave the panel.
    const struct {
        int documento;
        const char* linha;
        bool entregue;
    } casos[] = {
        {109, "Fornecedor não cadastrado! Chave de Acesso: ", false},
        {110, "Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\"", false},
        {102, "XML não encontrado! Chave de acesso: ", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        entregas.clear();
        escritas.clear();
        lista->btnLocalizaClick();
        marca(c.documento);
        ops->b_importa_notaClick();
        EXPECT_TRUE(temLinha(QString::fromUtf8(c.linha), ResultColor::Red)) << todas().toStdString();
        EXPECT_EQ(!entregas.empty(), c.entregue);
    }
}

TEST_F(AbasImportacao, SemJanelaDeMapeamentoAGeracaoParaNaEntrega)
{
    // Takes away the factory that SetUp registered. The missing window is told as a red line in
    // the panel and does not leave the click as an exception.
    RegistraMapeamento({});
    marca(101);
    ops->b_importa_notaClick();
    EXPECT_TRUE(temLinha(QStringLiteral("Erro ao importar XML: A janela de mapeamento de XML não está disponível nesta instalação."),
                         ResultColor::Red));
    EXPECT_TRUE(entregas.empty());
}

// The generation has to respect a transaction that its caller opened: it may work inside it but
// neither commit it nor end it.
TEST_F(AbasImportacao, GeracaoNaoConfirmaTransacaoQueNaoAbriu)
{
    platform::db::Database& banco = db();
    banco.startTransaction();
    // An uncommitted change that serves as a marker. If the generation committed, the rollback
    // below could not undo it and "ALTERADA" would remain.
    conn().execute("UPDATE korva_mat.fornecedor SET razao_social = 'ALTERADA' WHERE codigo_fornecedor = 103");
    marca(101);
    ops->b_importa_notaClick();
    EXPECT_TRUE(banco.inTransaction());
    banco.rollback();
    EXPECT_NE(conn().scalar("SELECT razao_social FROM korva_mat.fornecedor WHERE codigo_fornecedor = 103").toString(),
              QStringLiteral("ALTERADA"));
}

// ---------------------------------------------------------------- Multi-CTe

class AbaMultiCte : public AbasImportacao {
protected:
    // Builds on the base set-up, which leaves the XML import tab active, and then switches to the
    // Multi-CTe tab and searches there.
    void SetUp() override
    {
        AbasImportacao::SetUp();
        lista->component<ui::PageControl>("pgPrincipal")->setActivePage(lista->component<ui::TabSheet>("tsMultiCte"));
        lista->btnLocalizaClick();
    }
    platform::db::Query& ctes() { return lista->Q_MultiCTE(); }
    // Imports one row and returns the error log stored for it; an empty result means that the
    // import went through. The row is chosen by the cursor, without a tick, and the search before
    // it reads the settings and logs that a test has changed.
    QString importa(int id, const QString& tabela = QStringLiteral("item_multicte"))
    {
        lista->btnLocalizaClick();
        EXPECT_TRUE(ctes().locate(QStringLiteral("ID_ITEM_MULTICTE"), id)) << id;
        ops->btnImportarMultiCTEClick();
        // The list shows ordinary and complementary CT-e in one query under the same id field, but
        // their logs are in different tables. For 211 the row is located by ID_ITEM_MULTICTE and
        // the log read by id_multicte_complementar.
        const QString id_col = tabela == QLatin1String("item_multicte") ? QStringLiteral("id_item_multicte")
                                                                         : QStringLiteral("id_multicte_complementar");
        return conn()
            .scalar(QStringLiteral("SELECT cte_log_erros FROM korva_ven.%1 WHERE %2 = :1").arg(tabela, id_col), {id})
            .toString();
    }
};

TEST_F(AbaMultiCte, VersaoEscolheAJanelaQueGravaSemMostrar)
{
    EXPECT_EQ(importa(201), QString());
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(entregas[0].geracao, GeracaoMapeamento::V3);
    EXPECT_TRUE(entregas[0].gravada);
    EXPECT_FALSE(entregas[0].mostrada);
    // True although creating the window ended the batch mode, so the list has to switch it on
    // between the creation and the save. After the import it is off again.
    EXPECT_TRUE(entregas[0].emLote);
    EXPECT_EQ(entregas[0].categoria, QStringLiteral("3"));
    EXPECT_EQ(entregas[0].emissao, QDate::currentDate().addDays(-1));
    EXPECT_FALSE(nota_entrada::ImportacaoMultiCTeEmLote());

    entregas.clear();
    EXPECT_EQ(importa(202), QString());
    ASSERT_EQ(entregas.size(), 1u);
    // The second document goes to the other generation of the window, with the same batch handling
    // around it.
    EXPECT_EQ(entregas[0].geracao, GeracaoMapeamento::V2);
    EXPECT_TRUE(entregas[0].emLote);
    EXPECT_FALSE(nota_entrada::ImportacaoMultiCTeEmLote());
}

TEST_F(AbaMultiCte, ImportacaoPedeODireitoDeIncluirDaLista)
{
    conn().execute("DELETE FROM korva.permissao_janela WHERE username = USER AND janela = 'TF_Nota_Entrada_Novo'");
    conn().execute("INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete)"
                   " SELECT USER, 'TF_Nota_Entrada_Novo', 1, 0, 0 FROM DUAL");
    try {
        // The result is of no interest here, since the call is expected to throw before there is a
        // log to read.
        importa(201);
        ADD_FAILURE() << "no refusal";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Usuário sem permissão para incluir registros nesta tela!"));
    }
    EXPECT_TRUE(entregas.empty());
    EXPECT_FALSE(nota_entrada::ImportacaoMultiCTeEmLote());
}

TEST_F(AbaMultiCte, FalhaDaGravacaoVaiParaOLogEEncerraOLote)
{
    // Set before the import, because the double copies the text when the list creates it.
    falhaGravacao = QStringLiteral("Multi CTe importado com inconsistências");
    // The save's exception does not reach the caller: its message ends up as the log of the row.
    // The batch mode and the progress panel have to be cleaned up on this path as well.
    EXPECT_EQ(importa(201), QStringLiteral("Multi CTe importado com inconsistências"));
    EXPECT_FALSE(nota_entrada::ImportacaoMultiCTeEmLote());
    EXPECT_FALSE(ops->pnlGerandoNota->isVisible());
    // The error's cell is narrower than a long error: the mouse over it shows the whole text.
    lista->btnLocalizaClick();
    ASSERT_TRUE(ctes().locate(QStringLiteral("ID_ITEM_MULTICTE"), 201));
    auto* grade = lista->component<ui::Grid>("view_MultiCTE");
    int coluna = -1;
    // The column is found by its field name, so the test survives a change in the column order.
    for (int c = 0; c < grade->columnCount(); ++c)
        if (grade->column(c)->fieldName == QLatin1String("CTE_LOG_ERROS"))
            coluna = c;
    ASSERT_GE(coluna, 0);
    const QAbstractItemModel* m = grade->view()->model();
    QStringList dicas;
    // Collects the hints of the whole column instead of working out which grid row shows document
    // 201; the error text has to be among them.
    for (int r = 0; r < m->rowCount(); ++r)
        dicas << m->data(m->index(r, coluna), Qt::ToolTipRole).toString();
    EXPECT_TRUE(dicas.contains(QStringLiteral("Multi CTe importado com inconsistências"))) << dicas.join(u'|').toStdString();
}

// Every case changes one setting or picks one bad document, and the import has to stop at that
// check with its own log text and without a delivery. Account '9999' brings the same message as
// category 0, while '3101' gets past that check and fails on the cost object.
TEST_F(AbaMultiCte, VerificacoesAntesDaImportacao)
{
    const struct {
        // Statement run before the import; an empty one means that the stored document itself is
        // the problem, as with 203.
        const char* preparo;
        int id;
        const char* log;
    } casos[] = {
        {"UPDATE korva.config_korva SET inicio_imposto_entrada_auto = NULL", 201,
         "É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte"},
        {"UPDATE korva.config_korva SET inicio_imposto_entrada_auto = TRUNC(SYSDATE)", 201,
         "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático"},
        {"UPDATE korva_ven.parametros SET multicte_categoria = 0 WHERE codigo_empresa = 1", 201,
         "Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!"},
        {"UPDATE korva_ven.parametros SET multicte_conta_contabil = '9999' WHERE codigo_empresa = 1", 201,
         "Não foi configurado uma \"Categoria de Entrada\" para a importação do Multi Cte!"},
        {"UPDATE korva_ven.parametros SET multicte_conta_contabil = '3101' WHERE codigo_empresa = 1", 201,
         "Não foi configurado um \"Objeto de Custo\" para a importação do Multi Cte!"},
        {"", 203, "Erro ao importar XML do CTe: Chave de Acesso: "},
        {"UPDATE korva_ven.item_multicte SET cte_xml = REPLACE(cte_xml, 'versao=\"3.00\"', 'versao=\"2.00\"')"
         " WHERE id_item_multicte = 201", 201, "Erro ao importar XML: Versão de XML não suportada!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.log);
        entregas.clear();
        // The transaction encloses the preparation, the import and the reading of the log. The
        // rollback then restores the settings, so a case does not inherit the fault of the one
        // before it.
        conn().startTransaction();
        if (*c.preparo)
            conn().execute(QString::fromUtf8(c.preparo));
        EXPECT_TRUE(importa(c.id).startsWith(QString::fromUtf8(c.log)));
        EXPECT_TRUE(entregas.empty());
        conn().rollback();
    }
    // A CT-e emitted on the day taxation started passes.
    conn().execute("UPDATE korva.config_korva SET inicio_imposto_entrada_auto = TRUNC(SYSDATE) - 1");
    // Document 201 was issued yesterday. With the start date set to yesterday it passes, while the
    // second case above sets it to today and is refused: the issue date may equal the start but
    // not precede it.
    EXPECT_EQ(importa(201), QString());
}

// A complementary CT-e depends on a category setting of its own: with it at 0 the import is
// refused, and with 5 the window receives "5". The refusal is read from the complement's own
// table.
TEST_F(AbaMultiCte, ComplementarUsaSuaCategoriaESeuLog)
{
    conn().execute("UPDATE korva_ven.parametros SET multicte_comp_categoria = 0 WHERE codigo_empresa = 1");
    const QString log = importa(211, QStringLiteral("multicte_complementar"));
    EXPECT_TRUE(log.startsWith(QStringLiteral("Não foi configurado uma \"Categoria de Entrada\""))) << log.toStdString();
    conn().execute("UPDATE korva_ven.parametros SET multicte_comp_categoria = 5 WHERE codigo_empresa = 1");
    EXPECT_EQ(importa(211, QStringLiteral("multicte_complementar")), QString());
    ASSERT_EQ(entregas.size(), 1u);
    EXPECT_EQ(entregas[0].categoria, QStringLiteral("5"));
}

// ---------------------------------------------------------------- manifestation dialogs

namespace {

// Works on the history dialog alone, without the list or a mapping window. Tests write events to
// the table and open the dialog's query on one key.
class HistoricoManifestacao : public korva::test::BizDbTest {
protected:
    void SetUp() override { db(); }
    QString chave(int id)
    {
        return conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE id_mde_consultaretorno = :1", {id}).toString();
    }
    // Inserts an event directly, past the manifestation package, so that codes the package might
    // not produce can be stored too. The time has to be in the form DD/MM/YYYY HH24:MI:SS.
    void evento(const QString& chave, const char* tipo, const char* quando, const char* retorno = "")
    {
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, tipo_evento,"
                                      " data_evento, usuario, webservice_retorno) VALUES (korva_nfe.sq_historico_manifesto.NEXTVAL,"
                                      " :1, :2, TO_DATE(:3, 'DD/MM/YYYY HH24:MI:SS'), 'KORVA', :4)"),
                       {chave, QString::fromLatin1(tipo), QString::fromLatin1(quando), QString::fromUtf8(retorno)});
    }
    // Walks the query in its own order, so comparing the result checks the sorting together with
    // the texts. An event reads "CO=Confirmação da Operação"; a code without a text leaves nothing
    // after the sign, as in "Z=". The cursor ends after the last row.
    QStringList eventos(TF_HistoricoManifesto& h)
    {
        QStringList r;
        platform::db::Query& q = h.Q_Historico();
        for (q.first(); !q.eof(); q.next())
            r << q.fieldByName(QStringLiteral("EVENTO")).asString() + u'=' + q.fieldByName(QStringLiteral("DESCR_EVENTO")).asString();
        return r;
    }
};

} // namespace

// The events of one key, newest first by their full date and time, with the same text for
// the codes in letters and in digits; an unknown code has no text; a key without events
// shows an empty grid.
TEST_F(HistoricoManifestacao, EventosDaChaveDoMaisNovoComOTextoDeCadaCodigo)
{
    const QString k = chave(110);
    // The demo data may already hold events for this key, and they would mix with the ten inserted
    // below.
    conn().execute("DELETE FROM korva_nfe.historico_manifesto WHERE chave_acesso = :1", {k});
    const char* codigos[] = {"1", "CO", "2", "CC", "3", "DO", "4", "OR", "X", "Z"};
    int minuto = 0;
    // The events are one minute apart, from "1" at 08:00 to "Z" at 08:09. They share the same day,
    // so sorting by date alone could not give the expected reverse order.
    for (const char* c : codigos)
        evento(k, c, QStringLiteral("10/12/2026 08:%1:00").arg(minuto++, 2, 10, QLatin1Char('0')).toLatin1().constData());
    TF_HistoricoManifesto h(nullptr);
    h.Q_Historico().paramByName(QStringLiteral("CHAVE")).setAsString(k);
    h.Q_Historico().open();
    EXPECT_EQ(eventos(h), (QStringList{"Z=", "X=Desacordo", "OR=Operação não Realizada", "4=Operação não Realizada",
                                       "DO=Desconhecimento", "3=Desconhecimento", "CC=Ciência da Operação",
                                       "2=Ciência da Operação", "CO=Confirmação da Operação", "1=Confirmação da Operação"}));

    TF_HistoricoManifesto vazio(nullptr);
    vazio.Q_Historico().paramByName(QStringLiteral("CHAVE")).setAsString(QStringLiteral("0"));
    vazio.Q_Historico().open();
    EXPECT_TRUE(vazio.Q_Historico().isEmpty());
    // The reply memo follows the current event, so with no event it has to be empty as well.
    EXPECT_TRUE(vazio.findChild<platform::ui::Memo*>(QStringLiteral("memoRetorno"))->toPlainText().isEmpty());
}

// "&Sincronizar" registers a "Ciência da Operação" for the key through the manifestation
// package and shows the history again with the service's reply; the window stays open and
// closing it asks nothing.
TEST_F(HistoricoManifestacao, SincronizarRegistraACienciaEMostraORetorno)
{
    const QString k = chave(102);
    // An older event with a rejected reply gives the memo something to show before the
    // synchronisation, so that the change of text afterwards is visible.
    evento(k, "1", "01/12/2026 09:00:00", "REJEITADA|217|Documento não consta");
    TF_HistoricoManifesto h(nullptr);
    h.B_Grava()->setVisible(true);
    // The kind is given in lower case here, and the registration has to work with it just the
    // same.
    h.setSEspecie(QStringLiteral("nfe"));
    h.setEmpresa(QStringLiteral("1"));
    // The key has to be set before the query is opened, as it is a parameter of the query.
    h.Q_Historico().paramByName(QStringLiteral("CHAVE")).setAsString(k);
    h.Q_Historico().open();
    h.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tui::captionFaults(h), QStringList());
    EXPECT_EQ(h.findChild<platform::ui::Memo*>(QStringLiteral("memoRetorno"))->toPlainText(), QStringLiteral("REJEITADA|217|Documento não consta"));
    h.B_Grava()->click();
    EXPECT_TRUE(h.isVisible());
    EXPECT_EQ(h.chave(), k);
    // The test does not reopen the query, so the second record shows that the click did so itself
    // and kept the same key.
    ASSERT_EQ(h.Q_Historico().recordCount(), 2);
    // Moving to the first event also brings its reply into the memo, which is read below.
    h.Q_Historico().first();
    EXPECT_EQ(h.Q_Historico().fieldByName(QStringLiteral("DESCR_EVENTO")).asString(), QStringLiteral("Ciência da Operação"));
    const QString retorno = h.findChild<platform::ui::Memo*>(QStringLiteral("memoRetorno"))->toPlainText();
    EXPECT_TRUE(retorno.startsWith(QLatin1String("AUTORIZADA"))) << retorno.toStdString();
    h.close();
    // The dialog had no question to ask on closing, so none may be left over without an answer.
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// The event dialog: the local time at creation, the first event chosen, the captions apart
// from their controls.
TEST(DialogoManifestacao, EventoInicialHoraLocalERotulos)
{
    // One second of slack before the dialog is created. Together with cutting the milliseconds
    // below, it lets an edit that holds whole seconds pass: at 10:00:05.700 the bound becomes
    // 10:00:04.000.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    TF_Notas_Destinadas_Mde d(nullptr);
    EXPECT_GE(d.findChild<QDateTimeEdit*>(QStringLiteral("cxDataEvento"))->dateTime(), antes.addMSecs(-antes.time().msec()));
    EXPECT_EQ(d.ComboBox1()->currentText(), QStringLiteral("Conhecimento da Operação"));
    // The dialog on its own offers the five events with "Desacordo" among them; narrowing the
    // choice by kind of document is left to the list.
    EXPECT_EQ(d.ComboBox1()->count(), 5);
    EXPECT_EQ(d.edFuso()->text(), QStringLiteral("-03:00"));
    d.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tui::captionFaults(d), QStringList());
    // Enter moves on, also out of the justification memo
    tui::showActive(&d);
    // Keyboard focus needs an active window, which is why the dialog was activated first; without
    // that the focus check below would pass for the wrong reason.
    d.Memo2()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(d.Memo2(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.Memo2()->hasFocus());
    // Return in a text memo would normally insert a line break. Both checks are needed: the focus
    // has to leave, and the key must not have changed the text on the way.
    EXPECT_FALSE(d.Memo2()->toPlainText().contains(u'\n'));
}
