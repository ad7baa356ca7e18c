// The invoice editor's document tabs on the demo database: attachments written into the
// temporary folder under a safe name and never run, the stored-XML export into the
// company's folder, and the payment protocol read back from its PDF.
#include "incoming_invoice/documentos/AbasDocumentos.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/documentos/NotaEntradaAnexos.h"
#include "incoming_invoice/documentos/NotaEntradaDocumentosRelacionados.h"
#include "incoming_invoice/documentos/NotaEntradaFrete.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_Frete_Novo.h"
#include "shell/C_DetailGridComum.h"
#include "shell/C_PesquisaGlobal2.h"
#include "incoming_invoice/documentos/NotaEntradaHistoricoEquipamento.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "shell/C_PesquisaGlobal.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/documentos/NotaEntradaProtocolo.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_ExportarXml.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QLayout>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace tui = korva::test::ui;
namespace ui = platform::ui;
using platform::ui::DialogKind;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void grava(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

QStringList arquivosAbaixo(const QString& pasta)
{
    QStringList r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) r << QDir(pasta).relativeFilePath(it.next());
    r.sort();
    return r;
}

// The temporary folder of the test (TMPDIR), put back afterwards.
class PastaTemporaria {
public:
    PastaTemporaria() : m_anterior(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    ~PastaTemporaria() { m_anterior.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_anterior); }
    QString path() const { return m_dir.path(); }
private:
    QByteArray m_anterior;
    korva::test::TempDir m_dir;
};

TEST(NomeSeguroAnexo, SoOUltimoNomeSemPastasNemCaracteresEspeciais)
{
    struct Caso { const char* armazenado; const char* seguro; };
    const Caso casos[] = {
        {"relatorio.pdf", "relatorio.pdf"},
        {"../../x.sh", "x.sh"},
        {"..\\..\\Windows\\win.bat", "win.bat"},
        {"/etc/passwd", "passwd"},
        {".bashrc", "bashrc"},
        {"...", "anexo"},
        {"", "anexo"},
        {"pasta/", "anexo"},
        {"a:b*c?d|e<f>g\"h.txt", "a_b_c_d_e_f_g_h.txt"},
        {"nota\nfiscal\t.xml", "nota_fiscal_.xml"},
        {"  .  oculto.txt", "oculto.txt"},
        {"Nota Fiscal nº 12.pdf", "Nota Fiscal nº 12.pdf"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(nota_entrada::NomeSeguroAnexo(QString::fromUtf8(c.armazenado)), QString::fromUtf8(c.seguro)) << c.armazenado;
    EXPECT_EQ(nota_entrada::NomeSeguroAnexo(QString(300, u'a')).size(), 200);
}

class AnexosNota : public korva::test::BizDbTest {
protected:
    double anexo(const QString& nome, const QByteArray& conteudo, double nota = 9)
    {
        const double id = conn().scalar("SELECT korva_mat.sq_nota_entrada_anexos.NEXTVAL FROM DUAL").toDouble();
        conn().execute("INSERT INTO korva_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, descricao,"
                       " nome_arquivo, arquivo) VALUES (:1, :2, 'teste', :3, :4)",
                       {id, nota, nome, conteudo});
        return id;
    }
};

TEST_F(AnexosNota, ScriptComCaminhoFicaNaPastaTemporariaSemExecucao)
{
    db();
    PastaTemporaria tmp;
    const QString dentro = tmp.path() + QStringLiteral("/a/b");
    ASSERT_TRUE(QDir().mkpath(dentro));
    qputenv("TMPDIR", dentro.toLocal8Bit());
    // An earlier file of that name that could be run loses that right when replaced.
    grava(dentro + QStringLiteral("/x.sh"), "antigo");
    QFile::setPermissions(dentro + QStringLiteral("/x.sh"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray script = "#!/bin/sh\ntouch \"$HOME/korva-executado\"\n";
    const double id = anexo(QStringLiteral("../../x.sh"), script);

    QStringList abertos;
    nota_entrada::AbridorAnexoTemporario abridor([&](const QString& f) { abertos << f; return true; });
    const QString caminho = nota_entrada::AbreAnexo(QStringLiteral("N"), id);

    EXPECT_EQ(caminho, dentro + QStringLiteral("/x.sh"));
    EXPECT_EQ(abertos, QStringList{caminho});
    EXPECT_EQ(le(caminho), script);
    const QFileInfo info(caminho);
    EXPECT_TRUE(info.isFile());
    EXPECT_FALSE(info.isSymLink());
    EXPECT_FALSE(info.isExecutable());
    EXPECT_EQ(info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther), QFileDevice::Permissions());
    // Nothing landed above the temporary folder.
    EXPECT_EQ(arquivosAbaixo(tmp.path()), QStringList{QStringLiteral("a/b/x.sh")});
}

TEST_F(AnexosNota, MesmoNomeSubstituiEAnexoDeTituloAbre)
{
    db();
    PastaTemporaria tmp;
    QStringList abertos;
    nota_entrada::AbridorAnexoTemporario abridor([&](const QString& f) { abertos << f; return true; });
    const double a = anexo(QStringLiteral("laudo.txt"), "primeiro");
    const double b = anexo(QStringLiteral("laudo.txt"), "segundo");
    nota_entrada::AbreAnexo(QStringLiteral("N"), a);
    nota_entrada::AbreAnexo(QStringLiteral("N"), b);
    EXPECT_EQ(le(tmp.path() + QStringLiteral("/laudo.txt")), "segundo");
    // An attachment never stored opens as an empty file.
    const double vazio = anexo(QStringLiteral("vazio.txt"), QByteArray());
    conn().execute("UPDATE korva_mat.nota_entrada_anexos SET arquivo = NULL WHERE id_nota_entrada_anexos = :1", {vazio});
    EXPECT_TRUE(le(nota_entrada::AbreAnexo(QStringLiteral("N"), vazio)).isEmpty());
    // The demo title attachment of invoice 12.
    const double t = conn().scalar("SELECT MIN(id_titulo_pagar_anexos) FROM korva_fin.titulo_pagar_anexos").toDouble();
    EXPECT_EQ(le(nota_entrada::AbreAnexo(QStringLiteral("T"), t)), "Boleto 00190001\n");
    EXPECT_EQ(abertos.size(), 4);
    EXPECT_THROW(nota_entrada::AbreAnexo(QStringLiteral("N"), 999999), platform::db::Error);
}

// The editor of the list window, its document tabs registered.
class EditorDocumentos : public korva::test::EditorDaLista {
protected:
    void antesDaLista() override
    {
        RegistraAbasDocumentos();
        pesquisa = std::make_unique<TF_PesquisaGlobal>(nullptr);
        F_PesquisaGlobal = pesquisa.get();
        pesquisa2 = std::make_unique<TF_PesquisaGlobal2>(nullptr);
        F_PesquisaGlobal2 = pesquisa2.get();
    }
    void TearDown() override
    {
        EditorDaLista::TearDown();
        F_PesquisaGlobal = nullptr;
        pesquisa.reset();
        F_PesquisaGlobal2 = nullptr;
        pesquisa2.reset();
    }
    TF_Nota_Entrada_Detalhe_Novo& naNota(qint64 k)
    {
        notaEmPapel(k);
        return editorNaNota(k);
    }
    std::unique_ptr<TF_PesquisaGlobal> pesquisa;
    std::unique_ptr<TF_PesquisaGlobal2> pesquisa2;
};

TEST_F(EditorDocumentos, AnexoNovoGravaArquivoEDescricaoETituloSoSeAbre)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    AbaAnexos* a = AbaAnexos::DoEditor(e);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Q_NotaEntradaAnexos.recordCount(), 1);
    a->ativaDesativaTela(true);
    EXPECT_TRUE(a->B_ModificaAnexos->isEnabled());

    korva::test::TempDir pasta;
    const QString origem = pasta.file(QStringLiteral("laudo veterinario.pdf"));
    grava(origem, "%PDF-1.4 laudo");
    // First without a description: refused, the dialog stays; then with it.
    tui::modal().when("F_Nota_Entrada_Detalhe_Anexos_Novo", [&](platform::ui::Form& w) {
        auto& d = static_cast<TF_Nota_Entrada_Detalhe_Anexos_Novo&>(w);
        tui::dialogs().expect(DialogKind::OpenFile).answerText(origem);
        d.B_AnexoClick();
        EXPECT_EQ(d.MainTable()->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("laudo veterinario.pdf"));
        tui::dialogs().expect(MsgKind::Error, "É Obrigatório informar a Descrição do Arquivo");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        EXPECT_TRUE(d.MainTable()->isEditing());
        d.MainTable()->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("Laudo do lote"));
        d.B_GravaClick();
        return ModalResult::Ok;
    });
    a->B_AdicionaAnexosClick();
    EXPECT_EQ(conn().scalar("SELECT arquivo FROM korva_mat.nota_entrada_anexos WHERE nome_arquivo = 'laudo veterinario.pdf'"
                            " AND descricao = 'Laudo do lote' AND sequencial_nota_entrada = 9").toByteArray(),
              QByteArray("%PDF-1.4 laudo"));

    // Changing only the description keeps the stored file.
    ASSERT_TRUE(a->Q_NotaEntradaAnexos.locate(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("laudo veterinario.pdf")));
    tui::modal().when("F_Nota_Entrada_Detalhe_Anexos_Novo", [&](platform::ui::Form& w) {
        auto& d = static_cast<TF_Nota_Entrada_Detalhe_Anexos_Novo&>(w);
        d.MainTable()->edit();
        d.MainTable()->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("Laudo revisto"));
        d.B_GravaClick();
        return ModalResult::Ok;
    });
    a->B_ModificaAnexosClick();
    EXPECT_EQ(conn().scalar("SELECT arquivo FROM korva_mat.nota_entrada_anexos WHERE descricao = 'Laudo revisto'").toByteArray(),
              QByteArray("%PDF-1.4 laudo"));

    // Without a file: refused.
    tui::modal().when("F_Nota_Entrada_Detalhe_Anexos_Novo", [&](platform::ui::Form& w) {
        auto& d = static_cast<TF_Nota_Entrada_Detalhe_Anexos_Novo&>(w);
        d.MainTable()->fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("Sem arquivo"));
        tui::dialogs().expect(MsgKind::Error, "É Obrigatório anexar um arquivo");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        d.Cancela();
        return ModalResult::Cancel;
    });
    a->B_AdicionaAnexosClick();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada_anexos WHERE descricao = 'Sem arquivo'").toInt(), 0);
}

TEST_F(EditorDocumentos, AnexoDeTituloNaoSeAlteraNemExclui)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    AbaAnexos* a = AbaAnexos::DoEditor(e);
    const double titulo = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar").toDouble();
    conn().execute("UPDATE korva_fin.titulo_pagar SET sequencial_nota_entrada = 9 WHERE sequencial_titulo_pagar = :1", {titulo});
    conn().execute("DELETE FROM korva_mat.vencimentos_nota WHERE sequencial_nota_entrada = 9");
    conn().execute("INSERT INTO korva_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, sequencial_titulo_pagar, descricao,"
                   " nome_arquivo, arquivo) VALUES (900, :1, 'Contrato', 'contrato.txt', NULL)", {titulo});
    a->FormShow();
    a->ativaDesativaTela(true);
    ASSERT_TRUE(a->Q_NotaEntradaAnexos.locate(QStringLiteral("ID_ANEXO"), 900));
    EXPECT_EQ(a->Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("T"));
    EXPECT_TRUE(a->Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ORIGEM")).asString().startsWith(QStringLiteral("Título - ")));
    EXPECT_FALSE(a->B_ModificaAnexos->isEnabled());
    EXPECT_FALSE(a->B_ExcluiAnexos->isEnabled());
    a->B_ExcluiAnexosClick();   // disabled: nothing asked, nothing deleted
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar_anexos WHERE id_titulo_pagar_anexos = 900").toInt(), 1);
}

// ---------------------------------------------------------------- equipment history

TEST_F(EditorDocumentos, HistoricoDoBemSoDeBensLancadosNaNota)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    AbaHistoricoEquipamento* h = AbaHistoricoEquipamento::DoEditor(e);
    ASSERT_NE(h, nullptr);
    h->ativaDesativaTela(true);
    ASSERT_EQ(h->Q_HistoricoEquip.recordCount(), 1);
    EXPECT_EQ(h->Q_HistoricoEquip.fieldByName(QStringLiteral("OBSERVACAO")).asString().size(), 50);

    // The search lists the assets once per cost row; an asset of no cost row is refused on
    // leaving the code and again before the note is stored.
    const QString longa = QStringLiteral("Revisao geral:\tmotor, freios, embreagem e sistema eletrico completo");
    tui::modal().when("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo", [&](platform::ui::Form& w) {
        auto& d = static_cast<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo&>(w);
        QStringList listados;
        tui::modal().when("F_PesquisaGlobal", [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal&>(p);
            s.Query().paramByName(QStringLiteral("WordSearch")).setAsString(QStringLiteral("%"));
            s.Query().close();
            s.Query().open();
            for (s.Query().first(); !s.Query().eof(); s.Query().next()) listados << s.Query().field(0).asString();
            s.Query().locate(QStringLiteral("Código"), QStringLiteral("CB-07"));
            return ModalResult::Ok;
        });
        d.b_equipamentoClick();
        listados.sort();
        EXPECT_EQ(listados, (QStringList{"CB-07", "TR-01", "TR-01"}));
        EXPECT_EQ(d.MainTable()->fieldByName(QStringLiteral("ID_BEM")).asFloat(), 502);
        EXPECT_EQ(d.MainTable()->fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("CAMINHAO BAU REFRIGERADO 07"));

        d.MainTable()->fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(QStringLiteral("EMP-02"));
        tui::dialogs().expect(MsgKind::Information, "Bem Inválido! Não existe lançamento para o mesmo nesta nota !");
        EXPECT_THROW(d.DBEdit4Exit(), platform::db::Abort);
        d.MainTable()->fieldByName(QStringLiteral("ID_BEM")).setAsFloat(503);
        tui::dialogs().expect(MsgKind::Information, "Bem Inválido! Não existe lançamentos para o mesmo nesta nota !");
        EXPECT_THROW(h->Q_HistoricoEquipBeforePost(), platform::db::Abort);

        d.MainTable()->fieldByName(QStringLiteral("CODIGO_BEM")).setAsString(QStringLiteral("TR-01"));
        d.DBEdit4Exit();
        d.MainTable()->fieldByName(QStringLiteral("OBSERVACOES")).setAsString(longa);
        d.B_GravaClick();
        EXPECT_EQ(d.MainTable()->fieldByName(QStringLiteral("OBSERVACAO")).asString(), longa.left(40));
        return ModalResult::Ok;
    });
    h->b_AdicionaHistoricoClick();
    EXPECT_EQ(conn().scalar("SELECT observacoes FROM korva_mat.historico_nota_equipamento WHERE sequencial_nota_entrada = 9"
                            " AND id_bem = 501 AND observacoes LIKE 'Revisao%'").toString(), longa);

    // Delete through the base question.
    const int antes = conn().scalar("SELECT COUNT(*) FROM korva_mat.historico_nota_equipamento WHERE sequencial_nota_entrada = 9").toInt();
    h->Q_HistoricoEquip.first();
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    h->b_ExcluiHistoricoClick();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.historico_nota_equipamento WHERE sequencial_nota_entrada = 9").toInt(), antes - 1);
}

// ---------------------------------------------------------------- freight and transport

TEST_F(EditorDocumentos, ModalidadesDeFretePelaVersaoDoLeiaute)
{
    conn().execute("INSERT INTO korva_fis.modalidade_frete_nfe (codigo, descricao) VALUES (5, 'Modalidade nova de teste')");
    struct Caso { const char* versao; QStringList codigos; };
    const Caso casos[] = {
        {"3.10", {"C", "F", "2", "3", "4", "9"}},
        {"", {"C", "F", "2", "3", "4", "9"}},
        {"4.00", {"C", "F", "2", "3", "4", "5", "9"}},
    };
    for (const Caso& c : casos) {
        platform::db::Query q(nota_entrada::SqlModalidadesFrete());
        q.paramByName(QStringLiteral("VERSAO_XML_NFE")).setAsString(QString::fromLatin1(c.versao));
        q.open();
        QStringList codigos;
        for (q.first(); !q.eof(); q.next()) codigos << q.fieldByName(QStringLiteral("CODIGO")).asString();
        EXPECT_EQ(codigos, c.codigos) << c.versao;
    }
}

// An editor nobody sees builds the attachments tab and reads the freight types, the freight
// invoices and the equipment history only when it is shown; once shown it looks like the
// editor built on screen.
TEST_F(EditorDocumentos, EditorSemTelaMontaELeAsAbasDeDocumentosAoSerMostrado)
{
    struct Tela {
        QStringList aba;        // the attachments tab's widgets in layout order
        QStringList anexos;     // the attachments grid's rows
        QStringList teclas;     // the attachments grid's menu entries
        QList<bool> botoes;     // add, change, delete attachment enabled
        QStringList tiposFrete; // the freight-type box's list
        QStringList fretes;     // the freight invoices' rows
        QStringList historico;  // the equipment history's rows
        QStringList telas;      // the freight invoices' and equipment history's tabs as shown
    };
    const auto linhas = [](platform::db::Query& q, const char* campo) {
        QStringList l;
        if (!q.active()) return QStringList{QStringLiteral("(not read)")};
        for (q.first(); !q.eof(); q.next()) l << q.fieldByName(QString::fromLatin1(campo)).asString();
        return l;
    };
    auto tela = [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        Tela t;
        AbaAnexos& a = *AbaAnexos::DoEditor(e);
        std::function<void(QLayout*)> percorre = [&](QLayout* l) {
            for (int i = 0; i < l->count(); ++i) {
                QLayoutItem* it = l->itemAt(i);
                if (it->widget()) t.aba << it->widget()->objectName();
                else if (it->layout()) percorre(it->layout());
            }
        };
        percorre(e.component<platform::ui::TabSheet>("tabAnexos")->layout());
        t.anexos = linhas(a.Q_NotaEntradaAnexos, "DESCRICAO");
        t.tiposFrete = linhas(AbaTransporte::DoEditor(e)->Q_ModalidadeFrete, "CODIGO");
        t.fretes = linhas(AbaFrete::DoEditor(e)->Q_Frete_Nota, "VALOR_TOTAL");
        t.historico = linhas(AbaHistoricoEquipamento::DoEditor(e)->Q_HistoricoEquip, "OBSERVACAO");
        for (const char* aba : {"TabSheetFrete", "TabSheetEquipamento"})
            t.telas << korva::test::telaDaJanela(*e.component<platform::ui::TabSheet>(aba));
        if (!a.view_Anexos) return t;
        for (QAction* m : a.view_Anexos->actions()) t.teclas << m->objectName() + QLatin1Char(' ') + m->shortcut().toString();
        t.botoes = {a.B_AdicionaAnexos->isEnabled(), a.B_ModificaAnexos->isEnabled(), a.B_ExcluiAnexos->isEnabled()};
        return t;
    };
    auto mostra = [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.show();
        QCoreApplication::processEvents();
        const Tela t = tela(e);
        e.hide();
        return t;
    };
    struct Caso { qint64 nota; bool anexos, fretes, historico; };   // which rows the demo invoice has
    const Caso casos[] = {{9, true, false, true}, {18, false, true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        const Tela esperada = mostra(naNota(c.nota));
        EXPECT_EQ(esperada.anexos.isEmpty(), !c.anexos);
        EXPECT_EQ(esperada.fretes.isEmpty(), !c.fretes);
        EXPECT_EQ(esperada.historico.isEmpty(), !c.historico);
        ASSERT_EQ(esperada.teclas.size(), 3);
        ASSERT_FALSE(esperada.tiposFrete.isEmpty());

        platform::db::Query& q = lista->Q_Nota_Entrada();
        ASSERT_EQ(korva::test::abreSoANota(q, double(c.nota)), 1);
        std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> e = korva::test::editorSemTelaNaNota(*lista, q);
        AbaAnexos& a = *AbaAnexos::DoEditor(*e);
        EXPECT_EQ(a.B_AdicionaAnexos, nullptr);
        EXPECT_EQ(a.view_Anexos, nullptr);
        EXPECT_EQ(a.F_Nota_Entrada_Detalhe_Anexos_Novo, nullptr);
        EXPECT_FALSE(a.Q_NotaEntradaAnexos.active());
        a.ativaDesativaTela(true);
        a.B_AdicionaAnexosClick();   // nothing to click yet: no dialog
        EXPECT_FALSE(AbaTransporte::DoEditor(*e)->Q_ModalidadeFrete.active());
        EXPECT_FALSE(AbaFrete::DoEditor(*e)->Q_Frete_Nota.active());
        EXPECT_FALSE(AbaHistoricoEquipamento::DoEditor(*e)->Q_HistoricoEquip.active());
        EXPECT_EQ(AbaFrete::DoEditor(*e)->view_FreteNota, nullptr);
        EXPECT_EQ(AbaFrete::DoEditor(*e)->F_Nota_Entrada_Frete_Novo, nullptr);
        EXPECT_EQ(AbaHistoricoEquipamento::DoEditor(*e)->view_HistoricoEquip, nullptr);
        EXPECT_EQ(AbaHistoricoEquipamento::DoEditor(*e)->F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo, nullptr);
        AbaFrete::DoEditor(*e)->ativaDesativaTela(true);
        AbaFrete::DoEditor(*e)->B_Adiciona_NotaClick();   // nothing to click yet: no dialog
        AbaHistoricoEquipamento::DoEditor(*e)->ativaDesativaTela(true);
        AbaHistoricoEquipamento::DoEditor(*e)->b_AdicionaHistoricoClick();

        const Tela mostrada = mostra(*e);
        EXPECT_EQ(mostrada.aba, esperada.aba);
        EXPECT_EQ(mostrada.anexos, esperada.anexos);
        EXPECT_EQ(mostrada.teclas, esperada.teclas);
        EXPECT_EQ(mostrada.botoes, esperada.botoes);
        EXPECT_EQ(mostrada.tiposFrete, esperada.tiposFrete);
        EXPECT_EQ(mostrada.fretes, esperada.fretes);
        EXPECT_EQ(mostrada.historico, esperada.historico);
        EXPECT_EQ(mostrada.telas, esperada.telas);
        EXPECT_GT(esperada.telas.size(), 20);
        e.reset();
        if (q.isEditing()) q.cancel();
    }
}

TEST_F(EditorDocumentos, RateioDeFreteResolveNotaPeloNumeroEConfirmaData)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(18);
    AbaFrete* f = AbaFrete::DoEditor(e);
    ASSERT_NE(f, nullptr);
    f->ativaDesativaTela(true);
    ASSERT_EQ(f->Q_Frete_Nota.recordCount(), 1);   // the demo link to invoice 9
    // Two invoices numbered 777 of supplier 101 in company 1; one has the freight invoice's entry date.
    const QVariant entrada = conn().scalar("SELECT data_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 18");
    for (int k : {9101, 9102})
        conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
                       " serie, especie, data_emissao, data_entrada, valor_total, situacao, sequencial_categoria_entrada, codigo_indice)"
                       " VALUES (:1, 1, 101, 777, '1', 'NFE', :2, :3, 10, 'A', 1, 1)",
                       {k, entrada, k == 9101 ? entrada : QVariant(QDateTime(QDate(2025, 1, 2), QTime()))});
    tui::modal().when("F_Nota_Entrada_Frete_Novo", [&](platform::ui::Form& w) {
        auto& d = static_cast<TF_Nota_Entrada_Frete_Novo&>(w);
        d.MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(101);
        d.DBEdit1Exit();
        EXPECT_TRUE(d.component<platform::ui::SpeedButton>("b_Nota")->isEnabled());
        // The supplier's invoices in the freight invoice's company, supplier and company bound.
        tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal2&>(p);
            EXPECT_TRUE(s.Query().sql().text().contains(QLatin1String(":fornecedor"))) << s.Query().sql().text().toStdString();
            EXPECT_FALSE(s.Query().sql().text().contains(QLatin1String("= 101")));
            EXPECT_TRUE(s.Query().locate(QStringLiteral("Nota Entrada"), 777));
            return ModalResult::Ok;
        });
        d.b_NotaClick();
        EXPECT_EQ(d.MainTable()->fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(), QStringLiteral("777"));
        d.MainTable()->fieldByName(QStringLiteral("NOTA_ENTRADA")).setAsString(QStringLiteral("777"));
        // Several: the warning naming the number, then the list; the one of another date asks.
        tui::dialogs().expect(MsgKind::Warning, "Existe  mais de uma Nota de Entrada com o Número 777 cadastrada para este Fornecedor");
        tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form& p) {
            auto& s = static_cast<TF_PesquisaGlobal2&>(p);
            EXPECT_EQ(s.Query().recordCount(), 2);
            EXPECT_TRUE(s.Query().sql().text().contains(QLatin1String(":numero"))) << s.Query().sql().text().toStdString();
            s.Query().locate(QStringLiteral("Sequencial"), 9102);
            return ModalResult::Ok;
        });
        tui::dialogs().expect(MsgKind::Confirmation, "A nota entrada 777 a qual irá fazer o rateio possui data entrada 02/01/2025 diferente da nota do frete")
            .answer(ModalResult::No);
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        EXPECT_TRUE(d.MainTable()->isEditing());
        // The other one has the same entry date: saved without a question.
        tui::dialogs().expect(MsgKind::Warning, "Existe  mais de uma Nota de Entrada");
        tui::modal().when("F_PesquisaGlobal2", [&](platform::ui::Form& p) {
            static_cast<TF_PesquisaGlobal2&>(p).Query().locate(QStringLiteral("Sequencial"), 9101);
            return ModalResult::Ok;
        });
        d.B_GravaClick();
        return ModalResult::Ok;
    });
    f->B_Adiciona_NotaClick();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.frete_nota_entrada WHERE sequencial_nota_frete = 18 AND sequencial_nota_entrada = 9101").toInt(), 1);
    EXPECT_EQ(f->Q_Frete_Nota.recordCount(), 2);

    // A number of no invoice of the supplier is refused: such a link would never show.
    tui::modal().when("F_Nota_Entrada_Frete_Novo", [&](platform::ui::Form& w) {
        auto& d = static_cast<TF_Nota_Entrada_Frete_Novo&>(w);
        d.MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(101);
        d.MainTable()->fieldByName(QStringLiteral("NOTA_ENTRADA")).setAsString(QStringLiteral("123456"));
        tui::dialogs().expect(MsgKind::Warning, "Nota de entrada não encontrada");
        EXPECT_THROW(d.B_GravaClick(), platform::db::Abort);
        d.Cancela();
        return ModalResult::Cancel;
    });
    f->B_Adiciona_NotaClick();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.frete_nota_entrada WHERE sequencial_nota_frete = 18").toInt(), 2);

    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    f->B_Exclui_NotaClick();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.frete_nota_entrada WHERE sequencial_nota_frete = 18").toInt(), 1);
}

TEST_F(EditorDocumentos, ModalidadeETransportadoraDoTransporte)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    AbaTransporte* t = AbaTransporte::DoEditor(e);
    ASSERT_NE(t, nullptr);
    platform::db::Dataset& h = *e.Cabecalho();
    auto campo = [&](const char* c) -> platform::db::Field& { return h.fieldByName(QString::fromLatin1(c)); };

    campo("CODIGO_MODALIDADE_TRANSPORTE").setAsString(QStringLiteral("01"));
    t->DBEdit17Exit();
    EXPECT_EQ(campo("ID_MODALIDADE_TRANSPORTE").asInteger(), 1);
    EXPECT_EQ(campo("DESCRICAO_MODALIDADE_TRANSP").asString(), QStringLiteral("RODOVIARIO"));
    EXPECT_TRUE(platform::ui::visibleFlag(e.component<platform::ui::DBEdit>("DBEdit14")));
    // Emptying the code clears the modality and leaves the plate shown.
    campo("CODIGO_MODALIDADE_TRANSPORTE").clear();
    t->DBEdit17Exit();
    EXPECT_TRUE(campo("ID_MODALIDADE_TRANSPORTE").isNull());
    EXPECT_EQ(campo("UTILIZA_PLACA").asInteger(), 0);
    EXPECT_TRUE(platform::ui::visibleFlag(e.component<platform::ui::DBEdit>("DBEdit14")));
    campo("CODIGO_MODALIDADE_TRANSPORTE").setAsString(QStringLiteral("99"));
    tui::dialogs().expect(MsgKind::Warning, "Modalidade de Transporte não encontrada!");
    EXPECT_THROW(t->DBEdit17Exit(), platform::db::Abort);

    struct Caso { double codigo; const char* mensagem; const char* nome; const char* placa; };
    // Transporter 1 of the demo belongs to entity 4, made inactive here.
    conn().execute("UPDATE korva_ven.entidade SET ativa = 0 WHERE id_entidade = 4");
    conn().execute("INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, placa_veiculo, uf_placa)"
                   " VALUES (3, 'AGROPECUARIA BOA ESPERANCA LTDA', 3, 'ABC1D23', 'MT')");
    const Caso casos[] = {
        {3, "", "AGROPECUARIA BOA ESPERANCA LTDA", "ABC1D23"},
        {0, "", "", "ABC1D23"},
        {55, "Tranportadora não encontrada ou não cadastrada!", "", "ABC1D23"},
        {1, "Atenção! Essa Transportadora encontra-se inativada no Sistema.", "TRANSPORTES RIO PARDO LTDA", "HQW3F21"},
    };
    t->b_transportadora->setEnabled(true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        campo("SEQUENCIAL_TRANSPORTADORA").setAsFloat(c.codigo);
        if (*c.mensagem) {
            tui::dialogs().expect(c.codigo == 1 ? MsgKind::Error : MsgKind::Warning, QString::fromUtf8(c.mensagem));
            EXPECT_THROW(t->DBEdit13Exit(), platform::db::Abort);
        } else {
            t->DBEdit13Exit();
        }
        if (c.codigo != 55) { EXPECT_EQ(campo("RAZAO_SOCIAL").asString(), QString::fromUtf8(c.nome)); }
        EXPECT_EQ(campo("PLACA_VEICULO").asString(), QString::fromUtf8(c.placa));
    }
}

// On a CT-e the party's entity proposes the carrier of the transport tab, and the tab's
// carrier exit runs after it: the carrier's plate comes with it, a party that is no carrier
// leaves no carrier's name behind, and a filled carrier is replaced only after the question.
TEST_F(EditorDocumentos, TransportadoraDoCteSegueAParteEPassaPelaSaidaDaAba)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    AbaTransporte* t = AbaTransporte::DoEditor(e);
    ASSERT_NE(t, nullptr);
    platform::db::Dataset& h = *e.Cabecalho();
    auto campo = [&](const char* c) -> platform::db::Field& { return h.fieldByName(QString::fromLatin1(c)); };
    conn().execute("INSERT INTO korva_ven.transportadora (sequencial_transportadora, razao_social, id_entidade, placa_veiculo, uf_placa)"
                   " VALUES (3, 'AGROPECUARIA BOA ESPERANCA LTDA', 3, 'ABC1D23', 'MT')");
    e.component<platform::ui::TabSheet>("tbsTransporte")->setTabVisible(true);
    t->b_transportadora->setEnabled(true);
    if (!h.isEditing()) h.edit();
    campo("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("57"));
    campo("CODIGO_CLIENTE").clear();
    campo("SEQUENCIAL_TRANSPORTADORA").clear();
    campo("RAZAO_SOCIAL").clear();
    campo("PLACA_VEICULO").clear();

    campo("CODIGO_FORNECEDOR").setAsFloat(3);
    e.AtualizaTransportadoraCTe();
    EXPECT_EQ(campo("SEQUENCIAL_TRANSPORTADORA").asInteger(), 3);
    EXPECT_EQ(campo("RAZAO_SOCIAL").asString(), QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));
    EXPECT_EQ(campo("PLACA_VEICULO").asString(), QStringLiteral("ABC1D23")) << "the tab's exit brings the plate";

    // A party whose entity is no carrier: the carrier and its name go.
    campo("CODIGO_FORNECEDOR").setAsFloat(77);
    e.AtualizaTransportadoraCTe();
    EXPECT_TRUE(campo("SEQUENCIAL_TRANSPORTADORA").isNull());
    EXPECT_TRUE(campo("RAZAO_SOCIAL").asString().isEmpty()) << "no carrier's name is left behind";

    // A filled carrier in edit is replaced only on Yes.
    campo("SEQUENCIAL_TRANSPORTADORA").setAsFloat(1);
    campo("CODIGO_FORNECEDOR").setAsFloat(3);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja alterar a Transportadora da aba de Transporte ?").answer(ModalResult::No);
    e.AtualizaTransportadoraCTe();
    EXPECT_EQ(campo("SEQUENCIAL_TRANSPORTADORA").asInteger(), 1);
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// ---------------------------------------------------------------- stored-XML export

QString chave(int n)
{
    QString c = QStringLiteral("5026121122233300018155001%1").arg(n, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678");
    int soma = 0;
    for (int k = c.size() - 1, peso = 2; k >= 0; --k, peso = peso == 9 ? 2 : peso + 1) soma += c.at(k).digitValue() * peso;
    const int resto = soma % 11;
    return c + QString::number(resto < 2 ? 0 : 11 - resto);
}

TEST(ExportacaoXml, PastaSoComDigitosDoCnpjEChaveConferida)
{
    struct Pasta { const char* cnpj; const char* esperado; };
    const Pasta pastas[] = {
        {"11.222.333/0001-81", "/base/11222333000181/2026-12"},
        {"11222333000181", "/base/11222333000181/2026-12"},
        {"../../etc", "/base/2026-12"},
        {"12/../../34", "/base/1234/2026-12"},
        {"", "/base/2026-12"},
    };
    for (const Pasta& p : pastas)
        EXPECT_EQ(nota_entrada::PastaXmlExportado(QStringLiteral("/base"), QString::fromUtf8(p.cnpj), QDate(2026, 12, 3)),
                  QString::fromUtf8(p.esperado)) << p.cnpj;

    const QString boa = chave(4101);
    QString digitoErrado = boa;
    digitoErrado[43] = QChar(u'0' + (boa.at(43).digitValue() + 1) % 10);
    struct Chave { QString chave; bool valida; };
    const Chave chaves[] = {{boa, true}, {digitoErrado, false}, {boa.left(43), false}, {QStringLiteral("../../") + boa.mid(6), false},
                            {QString(44, u'a'), false}, {QString(), false}};
    for (const Chave& c : chaves) EXPECT_EQ(nota_entrada::ChaveAcessoValida(c.chave), c.valida) << c.chave.toStdString();
}

TEST(ExportacaoXml, GravaUmaVezInteiroERecusaChaveInvalida)
{
    korva::test::TempDir base;
    const QString pasta = base.file(QStringLiteral("11222333000181/2026-12"));
    const QString k = chave(7);
    EXPECT_TRUE(nota_entrada::GravaXmlExportado(pasta, k, "<nfeProc/>"));
    EXPECT_FALSE(nota_entrada::GravaXmlExportado(pasta, k, "<outro/>"));
    EXPECT_EQ(le(pasta + QStringLiteral("/NF") + k + QStringLiteral(".xml")), "<nfeProc/>");
    EXPECT_THROW(nota_entrada::GravaXmlExportado(pasta, QStringLiteral("../../../x"), "<x/>"), platform::db::Error);
    EXPECT_EQ(arquivosAbaixo(base.path()), QStringList{QStringLiteral("11222333000181/2026-12/NF") + k + QStringLiteral(".xml")});
    // A folder that cannot be made stops with the error; nothing half written.
    grava(base.file(QStringLiteral("arquivo")), "x");
    EXPECT_THROW(nota_entrada::GravaXmlExportado(base.file(QStringLiteral("arquivo/sub")), k, "<x/>"), platform::db::Error);
}

class DialogoExportarXml : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        conn().execute("UPDATE korva_fis.parametro_livros SET caminho_base = :1 WHERE codigo_empresa = 1", {base.path()});
        janela = std::make_unique<TF_Nota_Entrada_ExportarXml>(nullptr);
        janela->setEmpresaLista(1);
        janela->DefinePeriodo(QDate::currentDate().addDays(-70), QDate::currentDate());
        janela->AtualizaDados();
    }
    int marcadas()
    {
        int n = 0;
        auto& q = janela->Q_Nota_Entrada();
        for (int r = 0; r < q.rowCount(); ++r) n += q.valueAt(r, q.fieldByName(QStringLiteral("CHECK")).index()).toInt();
        return n;
    }
    korva::test::TempDir base;
    std::unique_ptr<TF_Nota_Entrada_ExportarXml> janela;
};

TEST_F(DialogoExportarXml, ExportaMarcadasPorMesDeEntradaUmaVezELimpaMarcas)
{
    auto& q = janela->Q_Nota_Entrada();
    const int esperadas = conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada n JOIN korva_fis.mde_xmlnfe x ON x.chave = n.chave_acesso_nfe"
                                        " WHERE n.codigo_empresa = 1 AND n.data_entrada >= TRUNC(SYSDATE) - 70").toInt();
    ASSERT_GT(esperadas, 2);
    EXPECT_EQ(q.recordCount(), esperadas);
    EXPECT_EQ(janela->component<platform::ui::Label>(QStringLiteral("lbCaminho"))->text(), base.path());

    tui::dialogs().expect(MsgKind::Information, "Não há notas fiscais selecionadas.");
    janela->B_GravaClick();

    janela->b_SelecionarTodosClick();
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("CHECK")).setAsInteger(0);    // the first one stays out
    q.post();
    q.setRecNo(2);
    janela->b_InverterSelecaoClick();
    janela->b_InverterSelecaoClick();
    EXPECT_EQ(marcadas(), esperadas - 1);
    EXPECT_EQ(q.recNo(), 2);
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja exportar o arquivo XML das Notas selecionadas?").answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Arquivos exportados com sucesso no caminho \"%1\"!").arg(base.path()));
    janela->B_GravaClick();
    EXPECT_EQ(marcadas(), 0);
    EXPECT_EQ(q.recNo(), 2);

    const QString cnpj = conn().scalar("SELECT korva.so_numero(cgc) FROM korva_fis.empresa WHERE codigo_empresa = 1").toString();
    ASSERT_FALSE(cnpj.isEmpty());
    const QStringList escritos = arquivosAbaixo(base.path());
    EXPECT_EQ(escritos.size(), esperadas - 1);
    for (q.first(), q.next(); !q.eof(); q.next()) {
        const QString rel = cnpj + u'/' + q.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().toString(QStringLiteral("yyyy-MM"))
                            + QStringLiteral("/NF") + q.fieldByName(QStringLiteral("CHAVE")).asString() + QStringLiteral(".xml");
        EXPECT_TRUE(escritos.contains(rel)) << rel.toStdString();
        EXPECT_EQ(le(base.file(rel)), q.fieldByName(QStringLiteral("DOWNLOAD")).asBytes());
    }

    // A second export writes nothing new and leaves the files as they were.
    const QString primeiro = base.file(escritos.first());
    grava(primeiro, "alterado");
    janela->b_SelecionarTodosClick();
    tui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    tui::dialogs().expect(MsgKind::Information, "Arquivos exportados com sucesso");
    janela->B_GravaClick();
    EXPECT_EQ(arquivosAbaixo(base.path()).size(), esperadas);
    EXPECT_EQ(le(primeiro), "alterado");
}

TEST_F(DialogoExportarXml, RotulosInteirosDatasInteirasEAtalhoDaEmpresa)
{
    janela->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tui::captionFaults(*janela), QStringList());
    // the period's dates show whole
    for (platform::ui::DateEdit* d : {janela->component<platform::ui::DateEdit>(QStringLiteral("DataInicialEd")), janela->component<platform::ui::DateEdit>(QStringLiteral("DataFinalEd"))})
        EXPECT_GE(d->width(), d->fittingWidth()) << d->objectName().toStdString();
    janela->hide();
}

TEST_F(DialogoExportarXml, TodasListaMasNaoExportaENaoListaSemXmlOuDevolvida)
{
    auto& q = janela->Q_Nota_Entrada();
    const int daEmpresa1 = q.recordCount();
    // An invoice a customer return points to, and one without stored XML, leave the list.
    q.first();
    const double devolvida = q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    q.next();
    const QString semXml = q.fieldByName(QStringLiteral("CHAVE")).asString();
    conn().execute("INSERT INTO korva_ven.devolucao_cliente (id_devolucao_cliente, sequencial_nota_entrada) VALUES (77, :1)", {devolvida});
    conn().execute("DELETE FROM korva_fis.mde_xmlnfe WHERE chave = :1", {semXml});
    janela->AtualizaDados();
    EXPECT_EQ(q.recordCount(), daEmpresa1 - 2);

    // "<Todas>": the permitted companies' invoices, no folder, no export.
    const int todas = janela->component<platform::ui::ComboBox>(QStringLiteral("Combo_Empresa"))->findData(0.0);
    ASSERT_GE(todas, 0);
    EXPECT_EQ(janela->component<platform::ui::ComboBox>(QStringLiteral("Combo_Empresa"))->itemText(todas), QStringLiteral("<Todas>"));
    janela->component<platform::ui::ComboBox>(QStringLiteral("Combo_Empresa"))->setCurrentIndex(todas);
    janela->Combo_EmpresaCloseUp();
    EXPECT_GE(q.recordCount(), daEmpresa1 - 2);
    janela->b_SelecionarTodosClick();
    tui::dialogs().expect(MsgKind::Information, "É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais.");
    janela->B_GravaClick();
    EXPECT_TRUE(arquivosAbaixo(base.path()).isEmpty());
    // A date change puts the list back on the list window's company.
    janela->AtualizaDados();
    EXPECT_EQ(janela->component<platform::ui::ComboBox>(QStringLiteral("Combo_Empresa"))->currentData().toDouble(), 1.0);
    EXPECT_EQ(q.recordCount(), daEmpresa1 - 2);
}

TEST_F(EditorDocumentos, ListaAbreExportacaoNaDataDoServidorENaEmpresaDaLista)
{
    ASSERT_TRUE(lista->component<ui::SpeedButton>("b_Exporta_Xml")->isEnabled());
    bool mostrou = false;
    tui::modal().when("F_Nota_Entrada_ExportarXml", [&](platform::ui::Form& w) {
        auto& x = static_cast<TF_Nota_Entrada_ExportarXml&>(w);
        mostrou = true;
        EXPECT_EQ(x.EmpresaLista(), lista->EmpresaSelecionada());
        EXPECT_EQ(x.component<platform::ui::DateEdit>(QStringLiteral("DataInicialEd"))->date(), QDate::currentDate());
        EXPECT_EQ(x.component<platform::ui::DateEdit>(QStringLiteral("DataFinalEd"))->date(), QDate::currentDate());
        EXPECT_TRUE(x.Q_Nota_Entrada().active());
        // the key shown with the list's mask
        const platform::db::Field* chave = x.Q_Nota_Entrada().findField(QStringLiteral("CHAVE_ACESSO_NFE"));
        EXPECT_TRUE(chave && !chave->editMask.isEmpty()
                    && chave->editMask == lista->Q_Nota_Entrada().fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).editMask);
        // the legend in the colours of the list's status boxes
        for (const auto& [caixa, legenda] : {std::pair{"CkbAbertas", "lbLegendaAbertas"}, {"CkbAdvertencia", "lbLegendaAdvertencias"},
                                             {"CkbDivergentes", "lbLegendaDivergentes"}, {"CkbCanceladas", "lbLegendaCanceladas"},
                                             {"CkbDenegadas", "lbLegendaDenegadas"}, {"CkbFechadas", "lbLegendaFechadas"}}) {
            const QWidget* c = lista->findChild<QWidget*>(QString::fromLatin1(caixa));
            const QWidget* l = x.findChild<QWidget*>(QString::fromLatin1(legenda));
            EXPECT_TRUE(c && l) << legenda;
            if (!c || !l)
                continue;
            EXPECT_EQ(l->palette().color(QPalette::WindowText), c->palette().color(QPalette::WindowText)) << legenda;
        }
        return ModalResult::Cancel;
    });
    lista->component<ui::SpeedButton>("b_Exporta_Xml")->click();
    EXPECT_TRUE(mostrou);
}

// ---------------------------------------------------------------- payment protocol

QString textoPdf(const QString& pdf, int pagina)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                          QString::number(pagina), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(EditorDocumentos, ProtocoloTresRecibosPorPaginaLidoDoPdf)
{
    platform::db::Query q(nota_entrada::SqlProtocolo());
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(12);
    q.open();
    ASSERT_EQ(q.recordCount(), 4);
    platform::report::DatasetPipeline pp(q);
    platform::report::Report r = nota_entrada::MontaProtocolo(pp, 1058);
    const platform::report::Document doc = r.run();
    ASSERT_EQ(doc.pages.size(), 2u);
    korva::test::TempDir pasta;
    const QString pdf = pasta.file(QStringLiteral("protocolo.pdf"));
    platform::report::writePdf(doc, pdf);

    const QString p1 = textoPdf(pdf, 1), p2 = textoPdf(pdf, 2);
    EXPECT_EQ(p1.count(QStringLiteral("Protocolo de Pagamento")), 3);
    EXPECT_EQ(p2.count(QStringLiteral("Protocolo de Pagamento")), 1);
    for (const char* t : {"Recepção", "Conferência", "Autorização"}) {
        EXPECT_EQ(p1.count(QString::fromUtf8(t)), 3) << t;
        EXPECT_EQ(p2.count(QString::fromUtf8(t)), 1) << t;
    }
    const QString numero = conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 12").toString();
    EXPECT_TRUE(p1.contains(QStringLiteral("11.222.333/0001-81"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(numero + QStringLiteral("/1")));
    EXPECT_TRUE(p1.contains(QStringLiteral("1.000,00")));
    EXPECT_TRUE(p1.contains(QStringLiteral("CEP 79002000 - ZONA RURAL - CAMPO GRANDE - MS")));
    // The due date prints beside its label, not over it.
    EXPECT_EQ(p1.count(QRegularExpression(QStringLiteral("Vencimento: +\\d\\d/\\d\\d/\\d{4}"))), 3) << p1.toStdString();
    // Supplier 101 pays to its own bank account with its salesperson; the fourth title's
    // payee (102) has neither, so its receipt prints without them.
    EXPECT_EQ(p1.count(QStringLiteral("Vendedor:")), 3);
    EXPECT_EQ(p1.count(QStringLiteral("Agência:")), 3);
    const QString banco = conn().scalar("SELECT b.codigo_banco || ' - ' || b.nome FROM korva_mat.fornecedor f JOIN korva_fin.banco b"
                                        " ON b.codigo_banco = f.codigo_banco WHERE f.codigo_fornecedor = 101").toString();
    ASSERT_FALSE(banco.isEmpty());
    EXPECT_TRUE(p1.contains(banco)) << banco.toStdString();
    EXPECT_FALSE(p2.contains(QStringLiteral("Vendedor:")));
    EXPECT_FALSE(p2.contains(QStringLiteral("Agência:")));
    EXPECT_TRUE(p2.contains(QStringLiteral("250,50")));

    // Cut lines between the receipts of a page, none below the third.
    auto cortes = [](const platform::report::Page& p) {
        int n = 0;
        for (const auto& item : p.items) n += item.element == QLatin1String("Corte");
        return n;
    };
    EXPECT_EQ(cortes(doc.pages[0]), 2);
    EXPECT_EQ(cortes(doc.pages[1]), 1);
}

TEST_F(EditorDocumentos, ProtocoloSemTitulosAvisaEComTitulosAbrePrevia)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    AbaProtocolo* p = AbaProtocolo::DoEditor(e);
    ASSERT_NE(p, nullptr);
    conn().execute("UPDATE korva_fin.titulo_pagar SET origem = 'A' WHERE sequencial_nota_entrada = 9");
    tui::dialogs().expect(MsgKind::Warning, "Não existe Protocolo a ser impresso!");
    p->btnProtocoloClick();
    EXPECT_FALSE(p->Q_Protocolo.active());

    conn().execute("UPDATE korva_fin.titulo_pagar SET sequencial_nota_entrada = 9, origem = 'T' WHERE sequencial_nota_entrada = 12");
    bool mostrou = false;
    tui::modal().when("F_Preview", [&](platform::ui::Form&) { mostrou = true; return ModalResult::Cancel; });
    p->btnProtocoloClick();
    EXPECT_TRUE(mostrou);
    EXPECT_FALSE(p->Q_Protocolo.active());
}

// The keys of the document grids act on their own grid (the items', titles' and taxes' grids
// have the same keys): Insert adds, Alt+Enter modifies (the related documents' "Modifica"
// adds, as the system has it), Ctrl+Del asks before deleting.
TEST_F(EditorDocumentos, TeclasDasGradesDeDocumentosAgemNaPropriaGrade)
{
    struct Caso {
        const char* caso;
        qint64 nota;
        const char* aba;
        const char* grade;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
        const char* dialogo;      // the dialog the key opens, or none
        bool linhaNova;           // that dialog on a new row
        const char* pergunta;     // the question the key asks, or none
    };
    const Caso casos[] = {
        {"related: Insert", 6, "tsDocumentosRelacionados", "view_DocRelacionados", Qt::Key_Insert, Qt::NoModifier,
         "F_Nota_entrada_Detalhe_Documento_Referenciados_Novo", true, nullptr},
        {"related: Alt+Enter", 6, "tsDocumentosRelacionados", "view_DocRelacionados", Qt::Key_Return, Qt::AltModifier,
         "F_Nota_entrada_Detalhe_Documento_Referenciados_Novo", true, nullptr},
        {"related: Ctrl+Del", 6, "tsDocumentosRelacionados", "view_DocRelacionados", Qt::Key_Delete, Qt::ControlModifier, nullptr,
         false, "Confirma exclusão do registro?"},
        {"attachments: Insert", 9, "tabAnexos", "view_Anexos", Qt::Key_Insert, Qt::NoModifier, "F_Nota_Entrada_Detalhe_Anexos_Novo",
         true, nullptr},
        {"attachments: Alt+Enter", 9, "tabAnexos", "view_Anexos", Qt::Key_Return, Qt::AltModifier,
         "F_Nota_Entrada_Detalhe_Anexos_Novo", false, nullptr},
        {"attachments: Ctrl+Del", 9, "tabAnexos", "view_Anexos", Qt::Key_Delete, Qt::ControlModifier, nullptr, false,
         "Deseja excluir registro?"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        TF_Nota_Entrada_Detalhe_Novo& e = naNota(c.nota);
        tui::showActive(&e);
        for (const auto& a : e.Abas()) a->ativaDesativaTela(true);
        if (AbaAnexos* a = AbaAnexos::DoEditor(e)) a->Q_NotaEntradaAnexosAfterScroll();
        e.component<platform::ui::PageControl>("PageControl1")->setActivePage(e.component<platform::ui::TabSheet>(c.aba));
        auto* grade = e.findChild<platform::ui::Grid*>(QString::fromLatin1(c.grade));
        ASSERT_NE(grade, nullptr);
        const int linhas = conn().scalar(c.nota == 6 ? "SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos WHERE sequencial_nota_entrada = 6"
                                                     : "SELECT COUNT(*) FROM korva_mat.nota_entrada_anexos WHERE sequencial_nota_entrada = 9")
                               .toInt();
        ASSERT_GT(linhas, 0);
        bool abriu = false, nova = false;
        if (c.dialogo)
            tui::modal().when(QString::fromLatin1(c.dialogo), [&](platform::ui::Form& w) {
                auto& d = static_cast<TF_DetailGridComum&>(w);
                abriu = true;
                nova = d.MainTable()->state() == platform::db::DatasetState::Insert;
                d.Cancela();
                return ModalResult::Cancel;
            });
        if (c.pergunta) tui::dialogs().expect(MsgKind::Confirmation, c.pergunta).answer(ModalResult::No);
        grade->view()->setFocus();
        QTest::keyClick(grade->view(), c.tecla, c.modificadores);
        EXPECT_TRUE(tui::modal().allAnswered());
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ(abriu, c.dialogo != nullptr);
        EXPECT_EQ(nova, c.linhaNova);
        EXPECT_EQ(conn().scalar(c.nota == 6 ? "SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos WHERE sequencial_nota_entrada = 6"
                                            : "SELECT COUNT(*) FROM korva_mat.nota_entrada_anexos WHERE sequencial_nota_entrada = 9")
                      .toInt(),
                  linhas)
            << "cancelled and answered No: nothing written";
        e.hide();
    }
    // The freight grid's entries belong to it alone as well (its tab shows for no invoice being
    // edited, so its keys are read from the grid).
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(18);
    auto* frete = e.findChild<platform::ui::Grid*>(QStringLiteral("view_FreteNota"));
    ASSERT_NE(frete, nullptr);
    QStringList teclas;
    for (QAction* a : frete->actions())
        teclas << a->text() + QLatin1Char(' ') + a->shortcut().toString() + (a->shortcutContext() == Qt::WidgetWithChildrenShortcut ? "" : " (window)");
    EXPECT_EQ(teclas, (QStringList{"Adiciona Ins", "Exclui Ctrl+Del"}));
}

} // namespace

// The documents' dialogs as the user sees them: every caption whole, apart from its value,
// and none showing the "&" of a shortcut.
TEST_F(EditorDocumentos, DialogosComRotulosInteirosESeparadosDosValores)
{
    TF_Nota_Entrada_Detalhe_Novo& e = naNota(9);
    struct Caso {
        const char* janela;
        std::function<void()> abre;
    };
    const Caso casos[] = {
        {"F_Nota_Entrada_Detalhe_Anexos_Novo", [&] { AbaAnexos::DoEditor(e)->B_AdicionaAnexosClick(); }},
        {"F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo", [&] { AbaHistoricoEquipamento::DoEditor(e)->b_AdicionaHistoricoClick(); }},
        {"F_Nota_Entrada_Frete_Novo", [&] { AbaFrete::DoEditor(e)->B_Adiciona_NotaClick(); }},
        {"F_Nota_entrada_Detalhe_Documento_Referenciados_Novo",
         [&] { AbaDocumentosRelacionados::DoEditor(e)->b_addDocumentosRelacionadosClick(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        bool aberta = false;
        tui::modal().when(QString::fromLatin1(c.janela), [&](platform::ui::Form& f) {
            aberta = true;
            f.show();
            QCoreApplication::processEvents();
            EXPECT_EQ(tui::captionFaults(f), QStringList());
            f.hide();
            return ModalResult::Cancel;
        });
        c.abre();
        EXPECT_TRUE(aberta);
    }
}
