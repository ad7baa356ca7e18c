// The toolbar's facades of the document manager driven through its buttons against the
// loopback manager: the CT-e mail to the paying party's billing addresses, the CT-e XML export,
// their selection checks, the voiding dialog of each page and the cancellation question of the
// manifests and CT-e with the sales settings of the document's company.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/mdfe/PaginaMDFe.h"
#include "edoc/nfe/PaginaNFe.h"
#include "edoc/nfse/PaginaNFSe.h"
#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/U_Inutilizacao_eDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::DocumentoManager;
using korva::test::FakeManager;
using korva::test::RequisicaoManager;
using platform::ui::DialogKind;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using platform::ui::ResultColor;

namespace {

const QString kRemetente = QStringLiteral("FRIGORIFICO VALE VERDE LTDA - FILIAL DOURADOS");
const QString kDestinatario = QStringLiteral("SUPERMERCADOS PANTANAL LTDA");

class FachadasGerenciador : public korva::test::GerenciadorTest {
protected:

    QVariant cte(qint64 id, const char* c)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fis.cte WHERE id_cte = :1").arg(QLatin1String(c)), {id});
    }
    // The CT-e authorised at the manager, with its XML.
    void autorizadoNoManager(qint64 id)
    {
        DocumentoManager doc;
        doc.chave = cte(id, "chave_acesso").toString();
        doc.numero = QString::number(id);
        doc.serie = QStringLiteral("1");
        doc.xml = QStringLiteral("<cteProc><chCTe>%1</chCTe><xNome>SUPERMERCADOS PANTANAL</xNome></cteProc>").arg(doc.chave);
        manager.documento(doc);
    }
    // The manager opened on CT-e 7701 to 7703 with exactly `marcados` ticked; `acao` runs while
    // it is shown.
    void abreCTe(const QList<int>& marcados, const std::function<void(TF_eDoc&)>& acao)
    {
        LimpaClausulaIn(15);
        for (int id : {7701, 7702, 7703})
            InsereClausulaIn(15, id);
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            // Only the rows whose tick changes are posted, as a user's clicks would.
            platform::db::Query& q = j.retornaQueryAtiva();
            for (q.first(); !q.eof(); q.next()) {
                const int sel = marcados.contains(int(q.fieldByName(QStringLiteral("ID_CTE")).asInteger())) ? 1 : 0;
                if (q.fieldByName(QStringLiteral("SEL")).asInteger() == sel)
                    continue;
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(sel);
                q.post();
            }
            acao(j);
            return ModalResult::Cancel;
        });
        edoc::cte(*F_eDoc).gerenciarCTe();
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    // The manager opened alone on one demo page ("nfe", "nfse", "cte", "mdfe"); `acao` runs while
    // it is shown.
    void abrePagina(const QString& pagina, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        if (pagina == QLatin1String("nfe")) {
            F_eDoc->gerenciarNFe(int(conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'A'"
                                                                  " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"))
                                         .toLongLong()));
        } else if (pagina == QLatin1String("nfse")) {
            LimpaClausulaIn(17);
            InsereClausulaIn(17, 9861);
            edoc::nfse(*F_eDoc).gerenciarNFSe(17);
        } else if (pagina == QLatin1String("cte")) {
            LimpaClausulaIn(15);
            InsereClausulaIn(15, 7702);
            edoc::cte(*F_eDoc).gerenciarCTe();
        } else {
            LimpaClausulaIn(16);
            InsereClausulaIn(16, 5801);
            edoc::mdfe(*F_eDoc).gerenciarMDFe();
        }
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    static void clica(TF_eDoc& j, const char* botao) { j.component<platform::ui::SpeedButton>(QString::fromLatin1(botao))->click(); }
    static bool habilitado(TF_eDoc& j, const char* botao) { return j.component<QWidget>(QString::fromLatin1(botao))->isEnabled(); }
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor && !l.text.isEmpty())
                r << l.text;
        return r;
    }
    static std::string log(TF_eDoc& j) { return j.RichProgresso()->toPlainText().toStdString(); }
    QList<RequisicaoManager> pedidos(const char* caminho) const
    {
        QList<RequisicaoManager> r;
        for (const auto& q : manager.requisicoes())
            if (q.caminho == QLatin1String(caminho))
                r << q;
        return r;
    }
};

// "Reenvia Email" on the CT-e page: each CT-e goes to the billing addresses of the party its
// taker role names; a role that names no party is a red line and nothing is sent.
TEST_F(FachadasGerenciador, EmailDaCTeParaOTomadorPeloPapel)
{
    struct Caso {
        int papel;
        QString nome, endereco;   // empty address: no mail
    };
    const QList<Caso> casos{
        {0, kRemetente, QStringLiteral("faturamento.dourados@valeverde.com.br")},
        {3, kDestinatario, QStringLiteral("fiscal@pantanal.com.br")},
        {4, kRemetente, QStringLiteral("faturamento.dourados@valeverde.com.br")},   // the other payer is entity 7701
        {1, QString(), QString()},                                                  // no shipper on this CT-e
        {7, QString(), QString()},
    };
    autorizadoNoManager(7702);
    const QString chave = cte(7702, "chave_acesso").toString();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.papel);
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET tomador_papel = :1 WHERE id_cte = 7702"), {c.papel});
        const qsizetype antes = pedidos("/ManagerAPIWeb/cte/email").size();
        abreCTe({7702}, [&](TF_eDoc& j) {
            EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnReenvia"))->isVisibleTo(&j));
            tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da CTe?").answer(ModalResult::Yes);
            clica(j, "btnReenvia");
            if (c.endereco.isEmpty()) {
                EXPECT_EQ(linhas(j, ResultColor::Red),
                          QStringList{QStringLiteral("Não existe email cadastrado para destinatário: ") + c.nome + QStringLiteral(", cte :7702")});
            } else {
                EXPECT_EQ(linhas(j, ResultColor::Green),
                          QStringList{QStringLiteral("E-mail enviado com sucesso! CTe: 7702 ! Destinatário :") + c.nome})
                    << log(j);
                EXPECT_TRUE(linhas(j, ResultColor::Red).isEmpty()) << log(j);
            }
            EXPECT_TRUE(habilitado(j, "btnReenvia")) << "the buttons come back";
        });
        const auto feitos = pedidos("/ManagerAPIWeb/cte/email").mid(antes);
        ASSERT_EQ(feitos.size(), c.endereco.isEmpty() ? 0 : 1);
        if (feitos.isEmpty())
            continue;
        const auto& campos = feitos.first().campos;
        EXPECT_EQ(campos.value(QStringLiteral("EmailDestinatario")), c.endereco);
        EXPECT_EQ(campos.value(QStringLiteral("ChaveNota")), chave);
        EXPECT_EQ(campos.value(QStringLiteral("Assunto")), "Envio de Conhecimento Transporte Eletrônico CT-e: 7702");
        EXPECT_EQ(campos.value(QStringLiteral("Texto")), "Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico");
        EXPECT_EQ(campos.value(QStringLiteral("AnexaPDF")), "1");
        EXPECT_FALSE(campos.contains(QStringLiteral("EmailCC")));
        EXPECT_FALSE(campos.contains(QStringLiteral("EmailCCo")));
    }
}

// A CT-e whose party has no billing address, or whose address the manager refuses, is a red
// line; the next CT-e is still mailed. No to the question sends nothing.
TEST_F(FachadasGerenciador, EmailDeUmaCTeQueFalhaNaoParaAsOutras)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'A' WHERE id_cte = 7701"));
    autorizadoNoManager(7701);
    autorizadoNoManager(7702);
    // CT-e 7701 is paid by its recipient, whose address the manager refuses; 7702 by its sender.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET tomador_papel = 3 WHERE id_cte = 7701"));
    manager.emailsRecusados = {QStringLiteral("fiscal@pantanal.com.br")};
    abreCTe({7701, 7702}, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da CTe?").answer(ModalResult::No);
        clica(j, "btnReenvia");
        EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/email").isEmpty());
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da CTe?").answer(ModalResult::Yes);
        clica(j, "btnReenvia");
        const QStringList vermelhas = linhas(j, ResultColor::Red);
        ASSERT_EQ(vermelhas.size(), 1) << log(j);
        EXPECT_TRUE(vermelhas.first().startsWith(QStringLiteral("E-mail da CTe 7701 para fiscal@pantanal.com.br não enviado: ")))
            << vermelhas.first().toStdString();
        EXPECT_EQ(linhas(j, ResultColor::Green), QStringList{QStringLiteral("E-mail enviado com sucesso! CTe: 7702 ! Destinatário :") + kRemetente});
    });
    EXPECT_EQ(pedidos("/ManagerAPIWeb/cte/email").size(), 2);

    conn().execute(QStringLiteral("DELETE FROM korva_ven.entidade_email WHERE id_entidade = 7702"));
    abreCTe({7701, 7702}, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da CTe?").answer(ModalResult::Yes);
        clica(j, "btnReenvia");
        EXPECT_EQ(linhas(j, ResultColor::Red),
                  QStringList{QStringLiteral("Não existe email cadastrado para destinatário: ") + kDestinatario + QStringLiteral(", cte :7701")});
        EXPECT_EQ(linhas(j, ResultColor::Green).size(), 1) << log(j);
    });
}

// Both CT-e checks: a CT-e neither authorised nor cancelled is named and nothing is asked or
// sent; an empty selection is refused; a cancelled one passes to the question.
TEST_F(FachadasGerenciador, SelecaoDoEmailEDaExportacaoDeCTe)
{
    struct Caso {
        const char* nome;
        QList<int> marcados;
        QString avisoEmail, avisoXml;   // empty: the question comes
    };
    const QList<Caso> casos{
        {"uma em digitação", {7701, 7702},
         QStringLiteral("Para a(s) cte(s) 7701 selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                        "Autorizadas ou Canceladas! "),
         QStringLiteral("A(s) CTe(s) 7701 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas "
                        "ou Canceladas! ")},
        {"nenhuma", {}, QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "), QStringLiteral("Atenção! Selecione uma CTe para prosseguir! ")},
        {"autorizada e cancelada", {7701, 7702}, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Nothing ticked: the list opens with nothing ticked (7701 authorised), as unticking the
        // last row turns the toolbar off.
        conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = :1 WHERE id_cte = 7701"),
                       {c.marcados.isEmpty() ? QStringLiteral("A") : c.avisoEmail.isEmpty() ? QStringLiteral("C") : QStringLiteral("D")});
        abreCTe(c.marcados, [&](TF_eDoc& j) {
            if (c.avisoEmail.isEmpty())
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da CTe?").answer(ModalResult::No);
            else
                tui::dialogs().expect(MsgKind::Warning, c.avisoEmail);
            clica(j, "btnReenvia");
            if (c.avisoXml.isEmpty())
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::No);
            else
                tui::dialogs().expect(MsgKind::Warning, c.avisoXml);
            clica(j, "btnExporta");
            EXPECT_TRUE(habilitado(j, "btnExporta"));
            EXPECT_TRUE(habilitado(j, "btnReenvia"));
        });
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/email").isEmpty());
    EXPECT_TRUE(pedidos("/ManagerAPIWeb/cte/xml").isEmpty());
}

// "Exporta XML" on the CT-e page: the manager's XML saved as <key>.xml in the chosen folder,
// the group and CNPJ in the query each encoded; a key the manager does not hold is the error
// box and a red line, and writes nothing; a cancelled folder dialog asks nothing of the manager.
TEST_F(FachadasGerenciador, ExportaOXmlDaCTeNaPastaEscolhida)
{
    conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_grupo = 'VALE&VERDE=1' WHERE codigo_empresa = 1"));
    manager.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALE&VERDE=1"), QStringLiteral("valeverde"), QStringLiteral("senha-de-teste")});
    const QString chave = cte(7702, "chave_acesso").toString();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(chave + QStringLiteral(".xml"));

    abreCTe({7702}, [&](TF_eDoc& j) {
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        tui::dialogs().expect(DialogKind::Folder).cancel();
        clica(j, "btnExporta");
        EXPECT_TRUE(habilitado(j, "btnExporta"));

        // Not at the manager: the box, the red line, no file.
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        tui::dialogs().expect(DialogKind::Folder).answerText(pasta.path());
        tui::dialogs().expect(MsgKind::Error, "Problemas ao exportar XML!");
        clica(j, "btnExporta");
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_FALSE(linhas(j, ResultColor::Red).filter(QStringLiteral("Problemas ao exportar XML!")).isEmpty()) << log(j);
        EXPECT_TRUE(linhas(j, ResultColor::Green).isEmpty()) << log(j);
        EXPECT_TRUE(habilitado(j, "btnExporta"));

        autorizadoNoManager(7702);
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Exportar o XML?").answer(ModalResult::Yes);
        tui::dialogs().expect(DialogKind::Folder).answerText(pasta.path());
        clica(j, "btnExporta");
        EXPECT_EQ(linhas(j, ResultColor::Green), QStringList{QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path()}) << log(j);
        EXPECT_TRUE(habilitado(j, "btnExporta"));
    });
    const auto xmls = pedidos("/ManagerAPIWeb/cte/xml");
    ASSERT_EQ(xmls.size(), 2) << "the cancelled folder dialog asked nothing";
    for (const auto& r : xmls) {
        EXPECT_EQ(r.campos.value(QStringLiteral("Grupo")), "VALE&VERDE=1");
        EXPECT_EQ(r.campos.value(QStringLiteral("CNPJ")), "12345678000195");
        EXPECT_EQ(r.campos.value(QStringLiteral("chavenota")), chave);
        EXPECT_EQ(r.campos.size(), 3) << r.consulta.toStdString();
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("<cteProc><chCTe>%1</chCTe><xNome>SUPERMERCADOS PANTANAL</xNome></cteProc>").arg(chave));
}

// "Inutiliza" clears the log and opens the voiding dialog of the page's kind; on the manifests'
// page it only says that their voiding is not built.
TEST_F(FachadasGerenciador, InutilizaAbreODialogoDoTipoDaPagina)
{
    struct Caso {
        const char* pagina;
        QString dialogo;   // empty: the warning and no dialog
        int servico;       // the NF-e dialog's service mode
    };
    const QList<Caso> casos{
        {"nfe", QStringLiteral("F_Inutilizacao_eDoc"), 0},
        {"nfse", QStringLiteral("F_Inutilizacao_eDoc"), 1},
        {"cte", QStringLiteral("F_Inutilizacao_CTe"), 0},
        {"mdfe", QString(), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        bool aberto = false;
        abrePagina(QString::fromLatin1(c.pagina), [&](TF_eDoc& j) {
            j.exibirLog(QStringLiteral("linha anterior"));
            if (c.dialogo.isEmpty()) {
                tui::dialogs().expect(MsgKind::Warning, "Falta Desenvolver!");
            } else {
                tui::modal().when(c.dialogo, [&](platform::ui::Form& d) {
                    aberto = true;
                    if (c.dialogo == QLatin1String("F_Inutilizacao_eDoc"))
                        EXPECT_EQ(static_cast<TF_Inutilizacao_eDoc&>(d).vNotaServicoEletronica(), c.servico);
                    return ModalResult::Cancel;
                });
            }
            clica(j, "btnInutiliza");
            EXPECT_TRUE(j.RichProgresso()->toPlainText().trimmed().isEmpty()) << "the log is cleared first";
        });
        EXPECT_EQ(aberto, !c.dialogo.isEmpty());
    }
}

// "Atualiza" asks the service status of the page's kind; on every page it does nothing for a
// company whose country code is 5860.
TEST_F(FachadasGerenciador, AtualizaStatusPorPaginaENadaComOPais5860)
{
    struct Caso {
        const char* pagina;
        const char* caminho;   // the status request; empty: the NFS-e's, which asks the manager nothing
    };
    const QList<Caso> casos{{"nfe", "/ManagerAPIWeb/nfe/status"},
                            {"cte", "/ManagerAPIWeb/cte/status"},
                            {"mdfe", "/ManagerAPIWeb/mdfe/status"},
                            {"nfse", ""}};
    for (const int pais : {1058, 5860}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.pagina) + " " + std::to_string(pais));
            abrePagina(QString::fromLatin1(c.pagina), [&](TF_eDoc& j) {
                conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = :1"), {pais});
                j.TimerAtualizaStatusTimer();   // the cool-down over
                ASSERT_TRUE(habilitado(j, "btnAtualizaStatus"));
                const qsizetype antes = pedidos(c.caminho).size();
                clica(j, "btnAtualizaStatus");
                if (*c.caminho)
                    EXPECT_EQ(pedidos(c.caminho).size() - antes, pais == 5860 ? 0 : 1);
                else   // the NFS-e's status: the environment from the settings, then the cool-down
                    EXPECT_EQ(habilitado(j, "btnAtualizaStatus"), pais == 5860);
                if (pais == 5860)
                    EXPECT_TRUE(j.RichProgresso()->toPlainText().trimmed().isEmpty()) << log(j);
                conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 1058"));
            });
        }
    }
}

// The NF-e, purchase-order and load pages are the NF-e kind's: there the toolbar's operations
// go to it, the status asked of the NF-e's service.
TEST_F(FachadasGerenciador, PaginasDaNFeDaOrdemEDoRomaneioRespondemPelaNFe)
{
    const qint64 nota = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'A'"
                                                     " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0")).toLongLong();
    conn().execute(QStringLiteral("INSERT INTO korva_pec.acerto (id_acerto, id_ordem_compra_gado) VALUES (9201, 9201)"));
    conn().execute(QStringLiteral("INSERT INTO korva_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada)"
                                  " SELECT 9201, sequencial_nota FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"),
                   {nota});
    struct Caso {
        const char* pagina;
        std::function<void(TF_eDoc&)> entra;
    };
    const Caso casos[] = {
        {"TabSheetNFe", [&](TF_eDoc& j) { j.gerenciarNFe(int(nota)); }},
        {"TabSheetOrdemCompra", [](TF_eDoc& j) { j.gerenciarOrdemCompra(9201); }},
        {"TabSheetRomaneio",
         [](TF_eDoc& j) {
             LimpaClausulaIn(14);
             InsereClausulaIn(14, 5970);
             j.gerenciarRomaneio();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        bool mostrada = false;
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            mostrada = true;
            EXPECT_EQ(j.component<platform::ui::PageControl>(QStringLiteral("PageControl1"))->activePage(),
                      j.component<platform::ui::TabSheet>(QString::fromLatin1(c.pagina)));
            EXPECT_EQ(j.paginaAtiva(), &edoc::nfe(j));
            j.TimerAtualizaStatusTimer();   // the cool-down over
            const qsizetype antes = pedidos("/ManagerAPIWeb/nfe/status").size();
            clica(j, "btnAtualizaStatus");
            EXPECT_EQ(pedidos("/ManagerAPIWeb/nfe/status").size() - antes, 1) << log(j);
            return ModalResult::Cancel;
        });
        c.entra(*F_eDoc);
        delete F_eDoc;
        F_eDoc = nullptr;
        EXPECT_TRUE(mostrada);
    }
}

// The NF-e kind is the visible kind only while one of its pages is in front with its tab shown
// and its list opened; on the frame's own lists the toolbar runs the NF-e road all the same,
// whatever their state (a hidden tab, a list never opened): no other kind answers there.
TEST_F(FachadasGerenciador, PaginaDaNFeSoRespondeExibidaEComSuaListaAberta)
{
    struct Caso {
        const char* estado;
        const char* pagina;   // the page put in front
        bool exibida;         // its tab shown
        bool responde;
    };
    const Caso casos[] = {
        {"the NF-e list in front", "TabSheetNFe", true, true},
        {"the NF-e list's tab hidden", "TabSheetNFe", false, false},
        {"the order list in front, never opened", "TabSheetOrdemCompra", true, false},
        {"the load list in front, never opened", "TabSheetRomaneio", true, false},
    };
    abrePagina(QStringLiteral("nfe"), [&](TF_eDoc& j) {
        auto* paginas = j.component<platform::ui::PageControl>(QStringLiteral("PageControl1"));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.estado);
            auto* aba = j.component<platform::ui::TabSheet>(QString::fromLatin1(c.pagina));
            aba->setTabVisible(c.exibida);
            paginas->setActivePage(aba);
            EXPECT_EQ(edoc::nfe(j).ativa(), c.responde);
            EXPECT_EQ(j.paginaAtiva(), c.responde ? &edoc::nfe(j) : nullptr);
            j.TimerAtualizaStatusTimer();   // the cool-down over
            const qsizetype antes = pedidos("/ManagerAPIWeb/nfe/status").size();
            j.atualizarStatusFacade();
            EXPECT_EQ(pedidos("/ManagerAPIWeb/nfe/status").size() - antes, 1) << log(j);
        }
    });
}

// The NF-e mode list: "Normal", "FS-DA", the contingency service of the company's state
// ("SVC-AN" for the states it serves, "SVC-RS" for the others) and "EPEC"; refilled, it is
// back on "Normal", chosen and confirmed; settings that cannot be read leave the confirmed mode.
TEST_F(FachadasGerenciador, ModosDaNFeComOServicoDeContingenciaDoEstado)
{
    const struct {
        const char* uf;
        const char* svc;
    } casos[] = {{"MS", "SVC-RS"}, {"SP", "SVC-AN"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.uf);
        conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET uf = :1 WHERE codigo_empresa = 1"), {QString::fromLatin1(c.uf)});
        abrePagina(QStringLiteral("nfe"), [&](TF_eDoc& j) {
            auto* combo = j.component<QComboBox>(QStringLiteral("comboModo"));
            {
                const QSignalBlocker bloqueio(combo);
                j.moldura().defineModoConfirmado(3);
            }
            edoc::nfe(j).carregarModosNFe();
            QStringList itens;
            for (int i = 0; i < combo->count(); ++i)
                itens << combo->itemText(i);
            EXPECT_EQ(itens, (QStringList{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QString::fromLatin1(c.svc), QStringLiteral("EPEC")}));
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_EQ(j.moldura().modoConfirmado(), 0);
        });
    }
    // Settings that cannot be read stop the list with their error; the mode the manager
    // confirmed is still the one it confirmed.
    abrePagina(QStringLiteral("nfe"), [&](TF_eDoc& j) {
        {
            const QSignalBlocker bloqueio(j.component<QComboBox>(QStringLiteral("comboModo")));
            j.moldura().defineModoConfirmado(3);
        }
        bizdb.renameTable(QStringLiteral("korva_nfe.parametros"), QStringLiteral("parametros_fora"));
        EXPECT_THROW(edoc::nfe(j).carregarModosNFe(), platform::db::Error);
        bizdb.renameTable(QStringLiteral("korva_nfe.parametros_fora"), QStringLiteral("parametros"));
        EXPECT_EQ(j.moldura().modoConfirmado(), 3);
    });
}

// The NFS-e page has neither modes nor a consult of its own at the manager: a change of the
// mode combo there is the NF-e's mode change, and a document consulted by its key is consulted
// as an NF-e.
TEST_F(FachadasGerenciador, PaginaDaNFSeMudaOModoEConsultaComoNFe)
{
    const QString chave = conn().scalar(QStringLiteral("SELECT MIN(chave_acesso) FROM korva_nfe.nota_fiscal WHERE situacao = 'A'"
                                                       " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0")).toString();
    DocumentoManager doc;
    doc.chave = chave;
    doc.numero = QStringLiteral("1650");
    doc.serie = QStringLiteral("1");
    doc.protocolo = QStringLiteral("150270000016501");
    doc.dataAutorizacao = QStringLiteral("15/01/2027 10:00:00");
    manager.documento(doc);
    abrePagina(QStringLiteral("nfse"), [&](TF_eDoc& j) {
        ASSERT_EQ(j.paginaAtiva(), j.pagina(QStringLiteral("nfse")));
        const qsizetype modos = pedidos("/ManagerAPIWeb/nfe/modo").size();
        tui::dialogs().expect(MsgKind::Information, "Modo de Emissão alterado com sucesso para");
        j.alterarModoFacade();
        EXPECT_EQ(pedidos("/ManagerAPIWeb/nfe/modo").size() - modos, 1) << log(j);
        const qsizetype consultas = pedidos("/ManagerAPIWeb/nfe/consulta").size();
        EXPECT_EQ(j.consultarDocumento(chave, 0).chaveAcesso, chave);
        EXPECT_EQ(pedidos("/ManagerAPIWeb/nfe/consulta").size() - consultas, 1) << log(j);
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// The CT-e mode list: "Normal", "FS-DA", "SVC-RS", "SVC-SP"; for a company that does not allow
// FS-DA its item is marked and choosing it goes back to "Normal" with the warning, asking nothing
// of the manager.
TEST_F(FachadasGerenciador, ModosDaCTeComFsdaNaoPermitido)
{
    for (const int permite : {1, 0}) {
        SCOPED_TRACE(permite);
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET permite_contigencia_fsda = :1 WHERE codigo_empresa = 1"), {permite});
        abreCTe({7702}, [&](TF_eDoc& j) {
            auto* combo = j.component<QComboBox>(QStringLiteral("comboModo"));
            edoc::cte(j).carregarModosCTe();   // refilled after the show, as the change to a trip page does
            QStringList itens;
            for (int i = 0; i < combo->count(); ++i)
                itens << combo->itemText(i);
            EXPECT_EQ(itens, (QStringList{QStringLiteral("Normal"), permite ? QStringLiteral("FS-DA") : QStringLiteral("FS-DA (Desabilitado)"),
                                          QStringLiteral("SVC-RS"), QStringLiteral("SVC-SP")}));
            if (permite)
                return;
            const qsizetype antes = pedidos("/ManagerAPIWeb/cte/modo").size();
            combo->setCurrentIndex(1);
            tui::dialogs().expect(MsgKind::Warning, "O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
            j.comboModoCloseUp();
            EXPECT_EQ(combo->currentIndex(), 0);
            EXPECT_EQ(pedidos("/ManagerAPIWeb/cte/modo").size(), antes);
        });
    }
}

// For a company whose country code is 5860 every line the log receives also opens a warning
// box with it; empty lines open none. Seen through the CT-e mail to a party without address.
TEST_F(FachadasGerenciador, LinhasDoLogEmCaixaParaOPais5860)
{
    autorizadoNoManager(7702);
    conn().execute(QStringLiteral("DELETE FROM korva_ven.entidade_email WHERE id_entidade = 7701"));
    abreCTe({7702}, [&](TF_eDoc& j) {
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 5860"));
        const QString caixa = QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.\r");
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja reenviar o email da CTe?").answer(ModalResult::Yes);
        for (const QString& linha : {QStringLiteral("Configurando envio de email..."), QStringLiteral("Carregando parâmetros..."),
                                     QStringLiteral("Não existe email cadastrado para destinatário: ") + kRemetente + QStringLiteral(", cte :7702")})
            tui::dialogs().expect(MsgKind::Warning, caixa + linha).answer(ModalResult::Ok);
        clica(j, "btnReenvia");
        j.exibirLog(QString());   // an empty line: no box
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET codigo_pais_empresa = 1058"));
    });
    EXPECT_TRUE(tui::dialogs().allAnswered());
}

// The cancellation of manifests and CT-e asks first; No changes nothing and shows no reason
// dialog; Yes reopens the sales settings for the company of the current document before the
// reason dialog.
TEST_F(FachadasGerenciador, CancelamentoDeManifestoECTePerguntaEReabreParametrosDeVendas)
{
    struct Caso {
        const char* pagina;
        const char* pergunta;
        ModalResult resposta;
    };
    const QList<Caso> casos{
        {"mdfe", "Deseja realmente Cancelar esta(s) MDFe(s)?", ModalResult::No},
        {"mdfe", "Deseja realmente Cancelar esta(s) MDFe(s)?", ModalResult::Yes},
        {"cte", "Deseja realmente Cancelar esta(s) CTe(s)?", ModalResult::No},
        {"cte", "Deseja realmente Cancelar esta(s) CTe(s)?", ModalResult::Yes},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pagina) + (c.resposta == ModalResult::Yes ? " sim" : " não"));
        const bool mdfe = QLatin1String(c.pagina) == QLatin1String("mdfe");
        F_eDoc = new TF_eDoc(nullptr);
        int dialogos = 0;
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            // The sales settings closed, as if another company's had been read before.
            j.Q_ParametrosVendas().close();
            j.dialogoCancelamento = [&](const QString&) {
                ++dialogos;
                platform::db::Query& vendas = j.Q_ParametrosVendas();
                EXPECT_TRUE(vendas.active());
                EXPECT_EQ(vendas.paramByName(QStringLiteral("codigo_empresa")).asFloat(), 1.0);
                EXPECT_EQ(vendas.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger(), 1);
                return DadosCancelamento{};   // closed without confirming
            };
            platform::db::Query& q = j.retornaQueryAtiva();
            const QString id = QString::fromLatin1(mdfe ? "ID_MDFE" : "ID_CTE");
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(q.fieldByName(id).asInteger() == (mdfe ? 5802 : 7702) ? 1 : 0);
                q.post();
            }
            tui::dialogs().expect(MsgKind::Confirmation, QString::fromUtf8(c.pergunta)).answer(c.resposta);
            clica(j, "btnCancela");
            EXPECT_TRUE(habilitado(j, "btnCancela")) << "the buttons come back";
            return ModalResult::Cancel;
        });
        if (mdfe) {
            LimpaClausulaIn(16);
            InsereClausulaIn(16, 5801);
            InsereClausulaIn(16, 5802);
            edoc::mdfe(*F_eDoc).gerenciarMDFe();
        } else {
            LimpaClausulaIn(15);
            InsereClausulaIn(15, 7702);
            edoc::cte(*F_eDoc).gerenciarCTe();
        }
        EXPECT_EQ(dialogos, c.resposta == ModalResult::Yes ? 1 : 0);
        delete F_eDoc;
        F_eDoc = nullptr;
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_fis.cte WHERE id_cte = 7702")).toString(), "A");
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao_mdfe FROM korva_fis.mdfe WHERE id_mdfe = 5802")).toString(), "A");
}

} // namespace

namespace {

// The selection of the visible page as the other operations read it: on the NF-e page the NF-e
// shown, with its order, the company's print settings and the order's items loaded by reader; on
// the NFS-e page the NFS-e shown with its receivable title under key 10.
TEST_F(FachadasGerenciador, SelecaoDaPaginaComOsCamposQueAsOperacoesLeem)
{
    const qint64 nfe = conn().scalar(QStringLiteral("SELECT MIN(S.id_nota_fiscal) FROM korva_mat.nota_saida S JOIN korva_nfe.nota_fiscal N"
                                                    " ON N.id_nota_fiscal = S.id_nota_fiscal WHERE S.sequencial_pedido IS NOT NULL"
                                                    " AND N.codigo_empresa = 1 AND NVL(N.emitente, 0) = 0"))
                           .toLongLong();
    ASSERT_GT(nfe, 0);
    const QVariant pedido = conn().scalar(QStringLiteral("SELECT MIN(sequencial_pedido) FROM korva_mat.nota_saida WHERE id_nota_fiscal = :1"), {nfe});
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_pedido = :1"), {pedido});
    const int leitor = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido WHERE sequencial_pedido = :1"), {pedido}).toInt();
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET nfe_tarja_cancelada = 1, imprime_documento_pdf = 1 WHERE codigo_empresa = 1"));

    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        platform::db::Query& sel = static_cast<TF_eDoc&>(f).selecionarNFe();
        EXPECT_EQ(sel.recordCount(), 1);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger(), nfe);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).value().toLongLong(), pedido.toLongLong());
        EXPECT_EQ(sel.fieldByName(QStringLiteral("QTD_ITENS_LEITOR")).asInteger(), leitor);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("NFE_TARJA_CANCELADA")).asInteger(), 1);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("IMPRIME_DOCUMENTO_PDF")).asInteger(), 1);
        for (const char* c : {"CTE_IMPORTADO_TERCEIRO", "ID_RECEPCAO_PRODUTO", "SEQUENCIAL_PEDIDO_DESTINO", "FINALIZADA_TRANFERENCIA_PEDIDO",
                              "BOTAO_TRANFERENCIA_PEDIDO"})
            EXPECT_EQ(sel.fieldByName(QString::fromLatin1(c)).asInteger(), 0) << c;
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarNFe(int(nfe));
    delete F_eDoc;
    F_eDoc = nullptr;

    const QVariant titulo = conn().scalar(QStringLiteral("SELECT MIN(R.sequencial_titulo_receber) FROM korva_fin.relacionamento_titulo_receber R"
                                                         " JOIN korva_mat.nota_saida S ON S.sequencial_nota_saida = R.sequencial_nota_saida"
                                                         " WHERE S.id_nota_fiscal = 9861"));
    ASSERT_FALSE(titulo.isNull()) << "the demo NFS-e 9861 has its receivable title";
    F_eDoc = new TF_eDoc(nullptr);
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        platform::db::Query& sel = static_cast<TF_eDoc&>(f).selecionarNFe();
        EXPECT_EQ(sel.recordCount(), 1);
        EXPECT_EQ(sel.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger(), 9861);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT MIN(numero) FROM korva.clausula_in WHERE chave = 10")).toLongLong(), titulo.toLongLong());
        return ModalResult::Cancel;
    });
    LimpaClausulaIn(17);
    InsereClausulaIn(17, 9861);
    edoc::nfse(*F_eDoc).gerenciarNFSe(17);
}

} // namespace

namespace {

// "Cancela" on the NF-e page: an NF-e whose order has a return bulletin is named in an
// information and left out, which leaves nothing to cancel; otherwise the question, and the
// reason dialog learns whether an outgoing NF-e is among the selection.
TEST_F(FachadasGerenciador, CancelamentoDaNFePelaBarra)
{
    const qint64 id = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'A'"
                                                   " AND codigo_empresa = 1 AND NVL(emitente, 0) = 0"))
                          .toLongLong();
    const QString numero = QStringLiteral("%1").arg(
        conn().scalar(QStringLiteral("SELECT numero_documento FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toLongLong(), 8, 10,
        QLatin1Char('0'));
    struct Caso {
        const char* nome;
        int tipo;            // tipo_documento of the NF-e
        bool boletim;        // its order has a return bulletin
        ModalResult resposta;
        QString tipoDialogo; // what the reason dialog receives; empty: not shown
    };
    const QList<Caso> casos{
        {"saída", 1, false, ModalResult::Yes, QStringLiteral("1")},
        {"entrada", 0, false, ModalResult::Yes, QStringLiteral("0")},
        {"não", 1, false, ModalResult::No, QString()},
        {"boletim de devolução", 1, true, ModalResult::Yes, QString()},
    };
    conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal,"
                                  " sequencial_pedido) VALUES (891001, 1, :1, 9801)"),
                   {id});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET tipo_documento = :1 WHERE id_nota_fiscal = :2"), {c.tipo, id});
        if (c.boletim) {
            conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_pedido)"
                                          " VALUES (9802, 9801)"));
            conn().execute(QStringLiteral("INSERT INTO korva_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev_item,"
                                          " id_boletim_ocorrencia_dev, sequencial_produto) VALUES (9802, 9802, 1)"));
        }
        QStringList recebidos;
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            j.dialogoCancelamento = [&](const QString& tipo) {
                recebidos << tipo;
                return DadosCancelamento{};
            };
            if (c.boletim) {
                tui::dialogs().expect(MsgKind::Information, QStringLiteral("Nota fiscal [") + numero + QStringLiteral("] \rcontem Ocorrencia de Devolução"));
                tui::dialogs().expect(MsgKind::Warning, "Atenção! Selecione uma nota para prosseguir! ");
            } else {
                tui::dialogs().expect(MsgKind::Confirmation, "Deseja realmente Cancelar esta(s) NFe(s)?").answer(c.resposta);
            }
            clica(j, "btnCancela");
            EXPECT_TRUE(habilitado(j, "btnCancela"));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(id));
        delete F_eDoc;
        F_eDoc = nullptr;
        EXPECT_EQ(recebidos, c.tipoDialogo.isEmpty() ? QStringList{} : QStringList{c.tipoDialogo});
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString(), "A");
}

// At show the manager's mode is asked on the page's kind; the service status follows, except
// on a CT-e page whose manager works in FS-DA contingency.
TEST_F(FachadasGerenciador, VerificacaoAoAbrirPedeStatusSoForaDaContingenciaDaCTe)
{
    struct Caso {
        const char* pagina;
        const char* modoCTe;
        const char* modo;     // the mode request of the show
        const char* status;   // the status request
        bool pedeStatus;
    };
    const QList<Caso> casos{{"cte", "Normal", "/ManagerAPIWeb/cte/modo", "/ManagerAPIWeb/cte/status", true},
                            {"cte", "FSDA", "/ManagerAPIWeb/cte/modo", "/ManagerAPIWeb/cte/status", false},
                            {"nfe", "FSDA", "/ManagerAPIWeb/nfe/modo", "/ManagerAPIWeb/nfe/status", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pagina) + " " + c.modoCTe);
        manager.modoCTe = QString::fromLatin1(c.modoCTe);
        const qsizetype modos = pedidos(c.modo).size();
        const qsizetype status = pedidos(c.status).size();
        abrePagina(QString::fromLatin1(c.pagina), [&](TF_eDoc& j) {
            EXPECT_GE(pedidos(c.modo).size() - modos, 1);
            EXPECT_EQ(pedidos(c.status).size() - status, c.pedeStatus ? 1 : 0) << log(j);
            EXPECT_FALSE(j.component<QWidget>(QStringLiteral("pnlStatusComunicacaoManager"))->isVisible());
        });
    }
    manager.modoCTe = QStringLiteral("Normal");
}

} // namespace
