// "Documentos" of the manager on load 5903's demo NF-e: 59003 (invoice 8903, a wallet duplicata
// of species 5916, type 'CA') and 59004 (invoice 8904, a boleto title on Bradesco's account 12,
// remittance SM), customer 211, whose older invoice 8905 (load 5904) still has its delivery stub
// out; and the return NF-e 59006 with its credit voucher. The remittance type picks the road;
// under SM the duplicata setting picks the duplicata print, the selection must be authorised,
// the boletos are shown unless every title is settled, then the voucher and the stub list.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/support/ui/UiTestSupport.h"

#include "boletos/PlugBoleto.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Runs the manager's "Documentos" and "Reenvia Email" buttons against a loopback registration
// platform, with recorders in place of the boleto window and the report output. SetUp serves
// canned platform answers and points the PlugBoleto configuration at them; the two documentos
// helpers then clear the per-click records, open the window and, while it is shown, install the
// recorders through prepara before clica presses the button. Tests read the records once the
// window is gone, so what they need must be captured inside the modal handler.
class DocumentosNFe : public korva::test::GerenciadorTest {
protected:
    korva::test::LoopbackServer plataforma;
    // Batches posted to the platform. The documentos helpers do not reset it, so a test that
    // compares it case by case has to zero it before each click.
    int lotesPlataforma = 0;
    // What one click did: the boleto window's runs, the duplicata previews, the window's reports
    // (name and rows) and the progress log.
    QList<TOperacaoBoleto> boletos;
    int duplicatasVistas = 0;
    // The number stored beside the name is the page count of the report's run, so a check on it is
    // a check on pages.
    QList<std::pair<QString, int>> relatorios;
    // Copied from the progress box right after the click, because the box goes away with the
    // window that the helper deletes.
    QString log;

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // Whatever is posted, one boleto is accepted under the id pb-1 and the failure list is
        // empty. The consult route below answers for the same id, which keeps the two replies
        // consistent.
        plataforma.server().Post("/api/v1/boletos/lote", [this](const httplib::Request&, httplib::Response& r) {
            ++lotesPlataforma;
            r.set_content(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"pb-1"}],"_falha":[]}})", "application/json");
        });
        // The boleto is reported as EMITIDO from the first consult, so no sequence of states has
        // to be played. The pattern must match the whole path, so this route does not take the
        // longer download path registered below.
        plataforma.server().Get("/api/v1/boletos", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"_dados":[{"situacao":"EMITIDO","idintegracao":"pb-1"}]})", "application/json");
        });
        // The protocol P59 handed out here is the last segment of the download route that follows;
        // changing one means changing the other.
        plataforma.server().Post("/api/v1/boletos/impressao/lote", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(R"({"_dados":{"protocolo":"P59"}})", "application/json");
        });
        plataforma.server().Get(R"(/api/v1/boletos/impressao/lote/P59)", [](const httplib::Request&, httplib::Response& r) {
            // Only a PDF header, not a document that could be rendered. That is enough here
            // because the print and open actions are replaced further down.
            r.set_content("%PDF-1.4 boleto", "application/pdf");
        });
        // The four routes are registered before the server starts, and the configuration takes its
        // addresses from the running server afterwards.
        plataforma.start();
        plugboleto::Configuracao c;
        c.UrlConsultaBoletos = plataforma.url(QStringLiteral("/api/v1/boletos"));
        c.UrlLoteBoletos = plataforma.url(QStringLiteral("/api/v1/boletos/lote"));
        c.UrlSolicitaImpressao = plataforma.url(QStringLiteral("/api/v1/boletos/impressao/lote"));
        // Unlike the other addresses this one ends in a slash: with the protocol added,
        // ".../impressao/lote/" and "P59" give the registered download path.
        c.UrlBaixaImpressao = plataforma.url(QStringLiteral("/api/v1/boletos/impressao/lote/"));
        c.CnpjSoftwareHouse = QStringLiteral("11222333000181");
        c.TokenSoftwareHouse = QStringLiteral("0123456789abcdef0123456789abcdef");
        c.CnpjCedente = QStringLiteral("12345678000195");
        // Zero waits keep the tests from sleeping between platform calls, which the canned answers
        // make pointless.
        c.esperaConsultaMs = 0;
        c.esperaLoteMs = 0;
        plugboleto::defineConfiguracao(c);
        // Both file actions report success without reaching a printer or a viewer, so the platform
        // road can run unattended.
        boleto::acoesArquivo().imprime = [](const QString&) { return true; };
        boleto::acoesArquivo().abre = [](const QString&) { return true; };
        qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "chave-de-teste-da-instalacao-0123456789");
    }
    void TearDown() override
    {
        // The table is static and outlives each window. A routine registered by a test captures
        // that test's locals by reference, so leaving it behind would let a later test call into
        // variables that no longer exist.
        TF_eDoc::rotinasImpressaoDuplicata.clear();
        qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
        GerenciadorTest::TearDown();
    }
    // Counts the rows left under the working keys 7, 8 and 9, which must be gone when a click
    // ends, whichever road it took. Key 14 is left out because the helpers fill it themselves to
    // choose the load.
    int chavesDoClique()
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave IN (7, 8, 9)")).toInt();
    }
    // The hooks belong to one window, so this has to run for every new TF_eDoc and before the
    // click. A test that needs another hook assigns it after this call, otherwise it would be
    // overwritten here.
    void prepara(TF_eDoc& j)
    {
        // Stands in for the boleto window: it records the operation and reports success. The
        // checks fix what "Documentos" must hand over: company 1, and the send-only-if-missing
        // flag off, where the resend test expects it on.
        j.gerarBoletosJanela = [this](TF_eDocImpressaoBoleto& b, TOperacaoBoleto op) {
            EXPECT_EQ(b.Empresa(), 1);
            EXPECT_EQ(b.EnviaBoletoApenasSeNaoExistir(), 0);
            boletos << op;
            return true;
        };
        j.saidaRelatorio = [this](platform::report::Report& r, bool visualiza) {
            EXPECT_TRUE(visualiza);
            // The report is really run, so its queries and layout are exercised against the demo
            // data even though nothing is shown.
            relatorios.push_back({r.name, r.run().pageCount()});
        };
    }
    // The duplicata previews the click is expected to open (the boleto window's TF_Preview).
    void clica(TF_eDoc& j, int previews)
    {
        // A preview is modal and opens inside click(), so its handlers have to be in place
        // beforehand, one for each expected preview. With previews at 0 none is registered.
        for (int i = 0; i < previews; ++i)
            tui::modal().when(QStringLiteral("F_Preview"), [this](platform::ui::Form&) {
                ++duplicatasVistas;
                return ModalResult::Cancel;
            });
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnDocumentos"))->click();
        log = j.RichProgresso()->toPlainText();
        // Checked after every click, so a refusal or a failed duplicata routine must also leave
        // the button usable.
        EXPECT_TRUE(j.component<platform::ui::SpeedButton>(QStringLiteral("btnDocumentos"))->isEnabled());
    }
    // Load 5903 on its page with the NF-e numbered `numeros` ticked, "Documentos" clicked.
    void documentosDoRomaneio(const QList<qint64>& numeros, int previews)
    {
        boletos.clear();
        duplicatasVistas = 0;
        relatorios.clear();
        // Key 14 is emptied and then given the single load before the window is built, so the page
        // lists load 5903 and no leftovers of an earlier selection.
        LimpaClausulaIn(14);
        InsereClausulaIn(14, 5903);
        F_eDoc = new TF_eDoc(nullptr);
        // gerenciarRomaneio shows the window modally, so the ticking, the hooks and the click must
        // be registered now and run inside it; returning Cancel closes the window and lets the
        // call return.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            platform::db::Query& q = j.Q_Romaneio();
            // SEL is written on every row, 0 as well as 1, so the result does not depend on what
            // the page ticks by default. With {59004}, the row of 59003 gets 0 and that of 59004
            // gets 1.
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(numeros.contains(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asInteger()) ? 1 : 0);
                q.post();
            }
            prepara(j);
            clica(j, previews);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    // Same course for a single NF-e: key 14 is only emptied, nothing is ticked since the page is
    // opened by the document's id, and no duplicata preview is expected.
    void documentosDaNFe(int id)
    {
        boletos.clear();
        duplicatasVistas = 0;
        relatorios.clear();
        LimpaClausulaIn(14);
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            prepara(j);
            clica(j, 0);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(id);
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    // Names in the order the reports came out. Comparing the whole list also proves that no other
    // report was printed; contains() checks for one report only.
    QStringList nomesRelatorios() const
    {
        QStringList r;
        for (const auto& [nome, paginas] : relatorios)
            r << nome;
        return r;
    }
};

// The remittance type of the company's default account: SM prints the papers here, PM and PA
// go to the registration platform and nothing else, any other type does nothing at all.
// The return voucher carries the company logo, read the first time it prints in the window:
// a logo changed meanwhile shows from the next window on.
TEST_F(DocumentosNFe, VoucherComOLogotipoLidoUmaVezPorJanela)
{
    // Only an unused voucher is printed, so it is freed first; otherwise neither click would reach
    // the logo.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET voucher_utilizado = 0 WHERE codigo_empresa = 1 AND nota_entrada = 8906"));
    // A solid 4x4 image in a lossless format, so reading pixel (0, 0) back from the report gives
    // exactly the colour that was stored.
    auto png = [](const QColor& cor) {
        QImage imagem(4, 4, QImage::Format_RGB32);
        imagem.fill(cor);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        imagem.save(&buffer, "PNG");
        return bytes;
    };
    conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = :1 WHERE codigo_empresa = 1"), {png(Qt::red)});
    QList<QRgb> cores;
    LimpaClausulaIn(14);
    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        prepara(j);
        // Assigned after prepara to replace its recorder. The report is run first so that its
        // elements are filled. Reports without ppImage7 in the title are passed over, while an
        // empty logo is recorded as 0 and so fails the comparison instead of going unnoticed.
        j.saidaRelatorio = [&](platform::report::Report& r, bool) {
            r.run();
            if (const platform::report::Element* e = r.title.find(QStringLiteral("ppImage7")))
                cores << (e->image.isNull() ? QRgb(0) : e->image.pixel(0, 0));
        };
        clica(j, 0);
        // The stored logo turns blue between two clicks of the same window. The expected pair is
        // red and red: a second reading of the database would give red and blue.
        conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = :1 WHERE codigo_empresa = 1"), {png(Qt::blue)});
        clica(j, 0);
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarNFe(59006);
    delete F_eDoc;
    F_eDoc = nullptr;
    EXPECT_EQ(cores, (QList<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0)}));
}

TEST_F(DocumentosNFe, ARemessaDaContaEscolheORoteiro)
{
    // local means the papers are printed here, plataforma that the boletos go to the platform.
    // Both false is the road that does nothing.
    struct Caso {
        const char* remessa;   // account 12's type (nullptr: none)
        bool local, plataforma;
    };
    // An account with no remittance type takes the same road as SM; it is not treated as an
    // unknown type, which CB stands for.
    const Caso casos[] = {{"SM", true, false}, {nullptr, true, false}, {"PA", false, true}, {"PM", false, true}, {"CB", false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.remessa ? c.remessa : "sem tipo");
        conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET tipo_remessa = :1 WHERE sequencial_conta_corrente = 12"),
                       {c.remessa ? QVariant(QString::fromLatin1(c.remessa)) : QVariant()});
        lotesPlataforma = 0;
        // Both NF-e are ticked, yet one preview is expected, since only invoice 8903 has a
        // duplicata, and one boleto run covers the whole selection. On the other roads both counts
        // are 0.
        documentosDoRomaneio({59003, 59004}, c.local ? 1 : 0);
        EXPECT_EQ(boletos, c.local ? QList<TOperacaoBoleto>{TOperacaoBoleto::opVisualizar} : QList<TOperacaoBoleto>{});
        EXPECT_EQ(duplicatasVistas, c.local ? 1 : 0) << "the duplicata of 8903";
        EXPECT_EQ(nomesRelatorios(), c.local ? QStringList{QStringLiteral("ppRelatorio")} : QStringList{});
        EXPECT_EQ(log.contains(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")), c.plataforma) << log.toStdString();
        EXPECT_EQ(lotesPlataforma > 0, c.plataforma);
        EXPECT_EQ(chavesDoClique(), 0);
    }
}

// imprime_duplicata (any letter case): the boleto window's report, an installation's routine
// from the manager's table (or the failure message when none is registered), nothing, or a
// refusal that stops before the boletos.
TEST_F(DocumentosNFe, OSeletorDaDuplicata)
{
    // vistas is the number of previews and boletos tells whether the click gets past the duplicata
    // step. aviso matters only when mensagem is set.
    struct Caso {
        const char* valor;
        bool registrada;
        int vistas;
        MsgKind aviso;
        const char* mensagem;   // nullptr: no box
        bool boletos;
    };
    // An unregistered routine shows an error but the click goes on to the boletos, while an
    // unknown layout stops it. The fourth value is in lower case and its routine is registered in
    // upper case, so the lookup must ignore case.
    const Caso casos[] = {
        {"padrao", false, 1, MsgKind::Information, nullptr, true},
        {"", false, 0, MsgKind::Information, nullptr, true},
        {"EX_EDOC_IMPRESSAO_DUPLICATA_SORVELHA", false, 0, MsgKind::Error, "Não foi possível executar a impressão da(s) duplicata(s)!", true},
        {"ex_impressao_duplicata_gravelhus", true, 0, MsgKind::Information, nullptr, true},
        {"MODELO_LIVRE", false, 0, MsgKind::Warning,
         "Layout de Duplicata (MODELO_LIVRE) não homologado para o eDoc! Verifique os parametros de configuração do sistema.", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET imprime_duplicata = :1"), {QString::fromLatin1(c.valor)});
        TF_eDoc::rotinasImpressaoDuplicata.clear();
        // -1 means that the routine was never called, which a count of 0 would confuse with a
        // statement that found no rows.
        int linhasDaRotina = -1;
        if (c.registrada)
            TF_eDoc::rotinasImpressaoDuplicata[QStringLiteral("EX_IMPRESSAO_DUPLICATA_GRAVELHUS")] = [&](TF_eDoc& j) {
                EXPECT_EQ(&j, F_eDoc);
                // The statement is read inside the routine because it depends on the rows under
                // key 8, which are gone once the click ends. Its single row is the duplicata of
                // 8903.
                platform::db::Query q(j.sql_impressao_duplicata());
                q.open();
                linhasDaRotina = q.recordCount();
            };
        if (c.mensagem)
            tui::dialogs().expect(c.aviso, QString::fromUtf8(c.mensagem));
        documentosDoRomaneio({59003, 59004}, c.vistas);
        EXPECT_EQ(duplicatasVistas, c.vistas);
        EXPECT_EQ(linhasDaRotina, c.registrada ? 1 : -1) << "the routine reads the chosen statement over key 8";
        EXPECT_EQ(boletos.size(), c.boletos ? 1 : 0);
        EXPECT_EQ(nomesRelatorios().contains(QStringLiteral("ppRelatorio")), c.boletos) << "a refusal stops the click";
        EXPECT_EQ(chavesDoClique(), 0);
    }
}

// The statement handed to the duplicata routines follows the first document's company: its
// business line, its load list's distribution, and the representatives of the load's orders.
TEST_F(DocumentosNFe, OTextoDaDuplicataPeloRamoEPelosRepresentantes)
{
    conn().execute(QStringLiteral("INSERT INTO korva_fin.especie_comissao (sequencial_especie_comissao, descricao, composicao)"
                                  " VALUES (5991, 'REPASSE AO CLIENTE', 'R')"));
    conn().execute(QStringLiteral("INSERT INTO korva_fin.especie_comissao (sequencial_especie_comissao, descricao, composicao)"
                                  " VALUES (5992, 'COMISSAO SIMPLES', 'N')"));
    // Representative 5991 is the load's own customer, entity 211, with a species of composition R.
    // The next one, 5992, has an unrelated entity, composition N and commission type 3, so each
    // leads to a different statement.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.representante (codigo_representante, razao_social, id_entidade,"
                                  " sequencial_especie_comissao, tipo_comissao) VALUES (5991, 'MERCADO CENTRAL', 211, 5991, 1)"));
    conn().execute(QStringLiteral("INSERT INTO korva_fin.representante (codigo_representante, razao_social, id_entidade,"
                                  " sequencial_especie_comissao, tipo_comissao) VALUES (5992, 'REPRESENTANTE POR CARGA', 9999, 5992, 3)"));
    struct Caso {
        const char *ramo, *distribuir;
        QVariant representante;
        const char* consulta;
    };
    // The second, fourth and fifth rows differ only in the representative, which alone changes the
    // statement. The last row repeats the C distribution and representative 5991 under COME and
    // still gets the plain statement, so that business line outweighs both.
    const Caso casos[] = {
        {"COME", nullptr, QVariant(), "Q_Impressao_Duplicata"},
        {"FRIG", nullptr, QVariant(), "Q_Impressao_Duplicata_MetodoC"},
        {"SOAP", "C", QVariant(), "Q_Duplicata_Marchant"},
        {"FRIG", nullptr, 5991, "Q_Duplicata_Marchant"},
        {"FRIG", nullptr, 5992, "Q_DuplicataSemTitulo"},
        {"COME", "C", 5991, "Q_Impressao_Duplicata"},
    };
    // With a setting that names a routine, the registered lambda receives the chosen statement,
    // which makes it the probe for the choice.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET imprime_duplicata = 'EX_EDOC_IMPRESSAO_DUPLICATA_GRAVELHUS'"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.consulta);
        conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET ramo_atividade = :1 WHERE codigo_empresa = 1"), {QString::fromLatin1(c.ramo)});
        conn().execute(QStringLiteral("UPDATE korva_ven.romaneio SET distribuir = :1 WHERE sequencial_romaneio = 5903"),
                       {c.distribuir ? QVariant(QString::fromLatin1(c.distribuir)) : QVariant()});
        // All three inputs are written in each round, null included, so nothing carries over from
        // the case before. The representative is put on one order, 5904, which is enough to change
        // the choice for the load.
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET codigo_representante = :1 WHERE sequencial_pedido = 5904"),
                       {c.representante});
        QString texto;
        bool abriu = false;
        TF_eDoc::rotinasImpressaoDuplicata[QStringLiteral("EX_EDOC_IMPRESSAO_DUPLICATA_GRAVELHUS")] = [&](TF_eDoc& j) {
            texto = j.sql_impressao_duplicata();
            // Comparing the text does not prove that it is valid SQL, so it is also opened while
            // the click's keys are still filled.
            platform::db::Query q(texto);
            q.open();
            abriu = q.active();
        };
        documentosDoRomaneio({59003, 59004}, 0);
        EXPECT_EQ(texto, TF_eDoc::sqlDuplicata(QString::fromLatin1(c.consulta)));
        EXPECT_TRUE(texto.contains(QLatin1String("/*PRG#4492*/")));
        EXPECT_TRUE(abriu);
    }
}

// The papers print only for authorised NF-e or NF-e issued in contingency; settled titles get
// no boletos here.
TEST_F(DocumentosNFe, SelecaoAutorizadaETitulosEmAberto)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* aviso;
        bool boletos, relatorioCanhotos;
    };
    // The refusal names 59004 alone although 59003 is ticked too, and it stops both boletos and
    // stub list. Settled titles stop only the boletos: the warning is shown and the stub list
    // still comes.
    const Caso casos[] = {
        {"em digitação", "UPDATE korva_nfe.nota_fiscal SET situacao = 'D', forma_emissao = 1 WHERE id_nota_fiscal = 59004",
         "Não é permitido a impressão dos Documentos da(s) nota(s) 59004 pois somente é permitido a impressão de Documentos de notas"
         " fiscais Autorizadas ou Emitidas em Contingência! ",
         false, false},
        {"em processamento no EPEC", "UPDATE korva_nfe.nota_fiscal SET situacao = 'P', forma_emissao = 4 WHERE id_nota_fiscal = 59004",
         nullptr, true, true},
        {"títulos baixados", "UPDATE korva_fin.titulo_receber SET data_baixa = TRUNC(SYSDATE) WHERE sequencial_titulo_receber = 5905",
         "Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa de Títulos a Receber.", false,
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from an authorised, normally issued NF-e and an open title. Without
        // this, the 'P' and 4 set by the second case would still be there in the third, which is
        // meant to differ only by its settled title.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A', forma_emissao = 1 WHERE id_nota_fiscal = 59004"));
        conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET data_baixa = NULL WHERE sequencial_titulo_receber = 5905"));
        conn().execute(QString::fromUtf8(c.preparo));
        if (c.aviso)
            tui::dialogs().expect(MsgKind::Warning, QString::fromUtf8(c.aviso));
        documentosDoRomaneio({59003, 59004}, 1);
        EXPECT_EQ(boletos.size(), c.boletos ? 1 : 0);
        EXPECT_EQ(nomesRelatorios().contains(QStringLiteral("ppRelatorio")), c.relatorioCanhotos);
        EXPECT_EQ(chavesDoClique(), 0);
    }
}

// The return voucher of the NF-e: a credit return whose voucher is still unused.
TEST_F(DocumentosNFe, VoucherDaDevolucao)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        bool voucher;
    };
    // Two conditions are needed together: a return made as credit and a voucher not yet used. The
    // first case meets both and gets a one-page voucher.
    const Caso casos[] = {
        {"crédito com voucher livre", "UPDATE korva_mat.nota_entrada SET voucher_utilizado = 0 WHERE codigo_empresa = 1 AND nota_entrada = 8906", true},
        {"voucher já utilizado", "UPDATE korva_mat.nota_entrada SET voucher_utilizado = 1 WHERE codigo_empresa = 1 AND nota_entrada = 8906", false},
        {"devolução sem crédito",
         "UPDATE korva_ven.boletim_ocorrencia_dev SET opcao_devolucao = 'N' WHERE id_boletim_ocorrencia_dev = 5903", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QString::fromUtf8(c.preparo));
        documentosDaNFe(59006);
        EXPECT_EQ(nomesRelatorios(), c.voucher ? QStringList{QStringLiteral("ppVoucher")} : QStringList{});
        if (c.voucher)
            EXPECT_EQ(relatorios.front().second, 1);
        EXPECT_TRUE(boletos.isEmpty());
        EXPECT_EQ(duplicatasVistas, 0);
    }
}

// The stubs of the load's customers still out after the company's days.
TEST_F(DocumentosNFe, CanhotosNaoDevolvidosDosClientesDoRomaneio)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        bool lista;
    };
    // The stub of 8905 has been out for 45 days: a limit of 30 lists it and one of 60 does not. A
    // limit of 0 switches the list off instead of listing everything.
    const Caso casos[] = {
        {"45 dias fora, prazo de 30", "UPDATE korva_ven.parametros SET dias_retorno_canhoto = 30 WHERE codigo_empresa = 1", true},
        {"prazo de 60", "UPDATE korva_ven.parametros SET dias_retorno_canhoto = 60 WHERE codigo_empresa = 1", false},
        {"sem prazo", "UPDATE korva_ven.parametros SET dias_retorno_canhoto = 0 WHERE codigo_empresa = 1", false},
        {"canhoto devolvido", "UPDATE korva_mat.nota_saida SET data_retorno_canhoto = TRUNC(SYSDATE) WHERE sequencial_nota_saida = 8905",
         false},
    };
    // Without a duplicata setting no preview opens, which is why the helper is called with 0 and
    // the report list holds nothing but the stubs.
    conn().execute(QStringLiteral("UPDATE korva.config_korva SET imprime_duplicata = NULL"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Puts the limit back to 30 before each case. The last case needs it: with the 0 of the
        // case before, the list would be empty whether or not the returned stub was honoured.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET dias_retorno_canhoto = 30 WHERE codigo_empresa = 1"));
        conn().execute(QString::fromUtf8(c.preparo));
        documentosDoRomaneio({59004}, 0);
        EXPECT_EQ(nomesRelatorios(), c.lista ? QStringList{QStringLiteral("ppRelatorio")} : QStringList{});
    }
}

// "Reenvia Email" on the NF-e page: for a company that mails its boletos the boleto question
// follows the NF-e's, whatever its answer, and Yes mails the boletos again (resend).
TEST_F(DocumentosNFe, EmailDosBoletosDepoisDoEmailDaNFe)
{
    struct Caso {
        int enviaBoleto;
        ModalResult nfe;
        bool pergunta;
        ModalResult boleto;
        bool reenvia;
    };
    // In the first row the company does not mail boletos, so the second question is not asked and
    // its answer is unused. The second row shows that refusing the NF-e's mail does not skip the
    // boletos.
    const Caso casos[] = {
        {0, ModalResult::Yes, false, ModalResult::Yes, false},
        {1, ModalResult::No, true, ModalResult::Yes, true},
        {1, ModalResult::Yes, true, ModalResult::No, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.enviaBoleto * 100 + int(c.nfe) * 10 + int(c.boleto));
        conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET enviar_email_boleto = :1 WHERE codigo_empresa = 1"), {c.enviaBoleto});
        boletos.clear();
        // The answers are prepared in the order in which the click asks, the NF-e first and then
        // the boletos.
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")).answer(c.nfe);
        if (c.pergunta)
            tui::dialogs()
                .expect(MsgKind::Confirmation, QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"))
                .answer(c.boleto);
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            prepara(j);
            // Replaces the hook from prepara, which insists on a flag of 0: a resend must reach
            // the boleto window with the send-only-if-missing flag at 1.
            j.gerarBoletosJanela = [this](TF_eDocImpressaoBoleto& b, TOperacaoBoleto op) {
                EXPECT_EQ(b.EnviaBoletoApenasSeNaoExistir(), 1);
                boletos << op;
                return true;
            };
            j.component<platform::ui::SpeedButton>(QStringLiteral("btnReenvia"))->click();
            EXPECT_TRUE(j.component<platform::ui::SpeedButton>(QStringLiteral("btnReenvia"))->isEnabled());
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(59004);
        delete F_eDoc;
        F_eDoc = nullptr;
        EXPECT_EQ(boletos, c.reenvia ? QList<TOperacaoBoleto>{TOperacaoBoleto::opReenviar} : QList<TOperacaoBoleto>{});
    }
    // An NF-e collected in the wallet has no boleto: Yes says so instead of doing nothing.
    conn().execute(QStringLiteral("UPDATE korva_fin.especie_cobranca SET tipo = 'CA'"));
    // The company still mails its boletos, as the last case left enviar_email_boleto at 1, so the
    // second question is asked even though no species has a boleto any more.
    tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")).answer(ModalResult::No);
    tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"))
        .answer(ModalResult::Yes);
    boletos.clear();
    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        prepara(j);
        // Records any run without checking the flag, since the point is that the boleto window is
        // not reached: the list must still be empty at the end.
        j.gerarBoletosJanela = [this](TF_eDocImpressaoBoleto&, TOperacaoBoleto op) {
            boletos << op;
            return true;
        };
        j.component<platform::ui::SpeedButton>(QStringLiteral("btnReenvia"))->click();
        EXPECT_TRUE(j.RichProgresso()->toPlainText().contains(QStringLiteral("Nenhum boleto a reenviar")))
            << j.RichProgresso()->toPlainText().toStdString();
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarNFe(59004);
    delete F_eDoc;
    F_eDoc = nullptr;
    EXPECT_TRUE(boletos.isEmpty());
}

} // namespace
