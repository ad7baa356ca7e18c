// The XML import dialog on the demo database with the loopback manager: its three roads
// (NF-e by key from the manager, a CT-e file, a CT-e found by key in a folder), the checks of
// each, the window each layout goes to, developer mode, and the move of a folder's file after
// the second window's save.
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "incoming_invoice/ModosImportacao.h"
#include "shell/Preferencias.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/DocumentosDoBanco.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/DocumentosFiscais.h"
#include "tests/support/xml_import/DocumentosV1.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

namespace xt = korva::test::xml;
namespace x1 = korva::test::xml1;
namespace tui = korva::test::ui;
using platform::ui::MsgKind;

QString comoV310(QString t) { return t.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\"")); }
QString versaoCTe(QString t, const char* v)
{
    return t.replace(QStringLiteral("versao=\"3.00\""), QStringLiteral("versao=\"%1\"").arg(QString::fromLatin1(v)));
}
QString chaveDo(const QString& texto) { return QRegularExpression(QStringLiteral("Id=\"(?:NFe|CTe)(\\d{44})\"")).match(texto).captured(1); }

class DialogoImportacao : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        nota_entrada::ReiniciaModos();
        qputenv("KORVA_EDOC_SENHA", "senha-do-manager");
        qputenv("KORVA_PREFERENCIAS", pastas.filePath(QStringLiteral("preferencias.ini")).toUtf8());
        manager.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"),
                        QStringLiteral("senha-do-manager")});
        // The host written with its scheme in capitals.
        conn().execute("UPDATE korva_nfe.parametros SET xml_host = :1, xml_porta = :2", {QStringLiteral("HTTP://127.0.0.1"), manager.porta()});
        dialogo = std::make_unique<TF_Dados_XML_Novo>(nullptr);
        dialogo->Prepara(1);
        dialogo->AoPrepararJanela = [this](NucleoDePara& w) {
            janela = w.objectName();
            especie = w.nEspecie;
            chave = w.nChaveAcesso;
            empresa = w.CodigoEmpresa;
            ufEmpresa = w.UfEmpresa;
        };
    }
    void TearDown() override
    {
        dialogo.reset();
        qunsetenv("KORVA_EDOC_SENHA");
        qunsetenv("KORVA_PREFERENCIAS");
        nota_entrada::ReiniciaModos();
    }
    QString arquivo(const QString& nome, const QString& texto)
    {
        const QString caminho = pastas.filePath(nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return caminho;
    }
    // The road: 0 NF-e, 1 CT-e file, 2 CT-e folder.
    void caminho(int road)
    {
        dialogo->component<platform::ui::RadioGroup>(QStringLiteral("RGPTIPO"))->setItemIndex(road == 0 ? 0 : 1);
        dialogo->component<platform::ui::RadioGroup>(QStringLiteral("RGTipoImportacao"))->setItemIndex(road == 2 ? 1 : 0);
    }
    // Runs the import: the window it prepares is dismissed (empty name when none).
    QString importa(const QString& esperada = {})
    {
        janela.clear();
        if (!esperada.isEmpty())
            tui::modal().when(esperada, platform::ui::ModalResult::Cancel);
        try {
            dialogo->B_ImportaClick();
        } catch (const platform::db::Abort&) {
        }
        return janela;
    }
    QString nota7303()
    {
        const QString k = conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE nnf = 7303").toString();
        const QString xml = conn().scalar("SELECT arquivo_xml FROM korva_fis.mde_xmlnfe WHERE chave = :1", {k}).toString();
        korva::test::DocumentoManager d;
        d.chave = k;
        d.xml = xml;
        manager.documento(d);
        return k;
    }

    QTemporaryDir pastas;
    korva::test::FakeManager manager;
    std::unique_ptr<TF_Dados_XML_Novo> dialogo;
    QString janela, especie, chave;
    double empresa = -1;
    QString ufEmpresa;
};

const QString V1 = QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos");
const QString V2 = QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo");
const QString V3 = QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo");

TEST_F(DialogoImportacao, EntradasQueFaltamOuNaoServemParamComSuaMensagem)
{
    const struct {
        const char* nome;
        int road;
        QString entrada, chaveLocalizar, backup;
        MsgKind tipo;
        const char* mensagem;
    } casos[] = {
        {"chave vazia", 0, QStringLiteral("  "), {}, {}, MsgKind::Warning, "É necessário informar uma chave de acesso!"},
        {"arquivo vazio", 1, {}, {}, {}, MsgKind::Warning, "É necessário informar um arquivo XML CTe válido!"},
        {"pasta vazia", 2, {}, {}, {}, MsgKind::Warning, "É necessário informar o caminho!"},
        {"sem pasta de backup", 2, pastas.path(), QStringLiteral("1"), {}, MsgKind::Warning,
         "É necessário informar o caminho de backup"},
        {"sem chave a localizar", 2, pastas.path(), {}, pastas.filePath(QStringLiteral("bk")), MsgKind::Warning,
         "É necessário informar a chave a ser localizada!"},
        {"chave curta na pasta", 2, pastas.path(), QString(43, u'1'), pastas.filePath(QStringLiteral("bk")), MsgKind::Warning,
         "Informe uma chave válida!"},
        {"chave com letras na pasta", 2, pastas.path(), QString(43, u'1') + u'A', pastas.filePath(QStringLiteral("bk")),
         MsgKind::Warning, "Informe uma chave válida!"},
        {"arquivo que não existe", 1, pastas.filePath(QStringLiteral("falta")), {}, {}, MsgKind::Error, "Arquivo Inexistente !"},
        {"chave que não é chave", 0, QStringLiteral("5026&grupo=OUTRO"), {}, {}, MsgKind::Warning, "Informe uma chave válida!"},
        {"nenhum arquivo da chave", 2, pastas.path(), QString(44, u'9'), pastas.filePath(QStringLiteral("bk")), MsgKind::Warning,
         "Arquivo xml não encontrado!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caminho(c.road);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(c.entrada);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edtChaveAcesso"))->setText(c.chaveLocalizar);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edtCaminhoBackup"))->setText(c.backup);
        tui::dialogs().expect(c.tipo, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(importa(), QString());
    }
    EXPECT_TRUE(manager.requisicoes().isEmpty());   // no request for a text that is no key
}

// Each layout to its window: the manager's NF-e by key (the stored 7303 is a 3.10), files of
// a CT-e, an NF-e from a local file in developer mode.
TEST_F(DialogoImportacao, CadaVersaoVaiParaSuaJanela)
{
    const QString k7303 = nota7303();
    caminho(0);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(k7303);
    EXPECT_EQ(importa(V2), V2);
    EXPECT_EQ(especie, QStringLiteral("NFE"));
    EXPECT_EQ(chave, k7303);
    ASSERT_FALSE(manager.requisicoes().isEmpty());
    const korva::test::RequisicaoManager r = manager.requisicoes().last();
    EXPECT_EQ(r.caminho, QStringLiteral("/ManagerAPIWeb/nfe/xml"));
    EXPECT_EQ(r.campos.value(QStringLiteral("ChaveNota")), k7303);
    EXPECT_TRUE(r.autenticada);

    const struct {
        const char* nome;
        int road;
        QString texto;
        QString janela;
    } casos[] = {
        {"CT-e 1.04", 1, versaoCTe(xt::cte(QStringLiteral("3.00"), 8611, 100, {}), "1.04"), V1},
        {"CT-e 2.00", 1, versaoCTe(xt::cte(QStringLiteral("3.00"), 8612, 100, {}), "2.00"), V2},
        {"CT-e 3.00", 1, xt::cte(QStringLiteral("3.00"), 8613, 100, {}), V3},
        {"CT-e 4.00", 1, xt::cte(QStringLiteral("4.00"), 8614, 100, {}), V3},
        {"NF-e 3.10 de arquivo", 0, comoV310(xt::nfe(8615, {xt::ItemNFe{}}, {})), V2},
        {"NF-e 4.00 de arquivo", 0, xt::nfe(8616, {xt::ItemNFe{}}, {}), V3},
    };
    int tecla = Qt::Key_M;
    dialogo->FormKeyDown(tecla, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialogo->ModoDesenvolvedor());
    const int pedidos = int(manager.requisicoes().size());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caminho(c.road);
        const QString nome = QString::fromLatin1(c.nome).replace(u' ', u'_').replace(u'.', u'_');
        // A CT-e file named without its extension; an NF-e file named by its key in developer mode.
        const QString f = arquivo(nome + QStringLiteral(".xml"), c.texto);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(c.road == 1 ? f.chopped(4) : f);
        EXPECT_EQ(importa(c.janela), c.janela);
    }
    EXPECT_EQ(int(manager.requisicoes().size()), pedidos);   // developer mode asks the manager nothing
    // A version no window reads, and a text found by substring only.
    QString v500 = xt::nfe(8617, {xt::ItemNFe{}}, {});
    v500.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"5.00\""));
    v500.replace(QStringLiteral("<natOp>"), QStringLiteral("<natOp>versao=\"4.00\" "));
    caminho(0);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(arquivo(QStringLiteral("v500.xml"), v500));
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00"));
    EXPECT_EQ(importa(), QString());

    // Texts that are no document of the road: an NF-e's is a version no window reads, a CT-e
    // that does not parse fails as its reading does, a CT-e of another root is refused.
    const struct {
        const char* nome;
        int road;
        QString texto;
        MsgKind tipo;
        QString mensagem, titulo;
    } recusados[] = {
        {"NF-e que não é XML", 0, QStringLiteral("PK\x03\x04 nada"), MsgKind::Warning,
         QStringLiteral("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00"), {}},
        {"CT-e que não é XML", 1, QStringLiteral("PK\x03\x04 nada"), MsgKind::Error, {}, QStringLiteral("Erro ao Recuperar XML do Cte! ")},
        {"CT-e que é uma NF-e", 1, xt::nfe(8618, {xt::ItemNFe{}}, {}), MsgKind::Error, QStringLiteral("não é um CT-e processado"), {}},
    };
    for (const auto& c : recusados) {
        SCOPED_TRACE(c.nome);
        caminho(c.road);
        const QString f = arquivo(QString::fromUtf8(c.nome).replace(u' ', u'_') + QStringLiteral(".xml"), c.texto);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(f);
        tui::dialogs().expect(c.tipo, c.mensagem);
        EXPECT_EQ(importa(), QString());
        ASSERT_FALSE(tui::dialogs().calls().empty());
        if (!c.titulo.isEmpty())
            EXPECT_EQ(tui::dialogs().calls().back().caption, c.titulo);
    }
}

// The letters and signs a text loses, each replaced once, left to right.
TEST(DialogoImportacaoTexto, RetiraCaracteresTrocaAcentosESinais)
{
    const struct {
        const char16_t* de;
        const char16_t* para;
    } casos[] = {
        {u"Ação #1", u"Acao e1"},
        {u"  ÁÉÍÓÚ çÇ ñ  ", u"AEIOU cC ñ"},   // only the listed letters
        {u"100% R$ 5 & cia @ nº 3ª", u"100e Rs 5 e cia a n 3"},
        {u"Ø Þ ß ÿ *x*", u"O P B y x"},
        {u"A\u00A3x", u"ax"},
        {u"\u00EF\u00BB\u00BFNota", u"Nota"},   // a byte-order mark read in the wrong encoding
        {u"Ã\u2021Ã\u0192O", u"CA\u0192O"},         // "Ã" goes first: "A‡" becomes "C"
        {u"A\u00A9 \u00A7", u"e"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TF_Dados_XML_Novo::retiraCaracteres(QString::fromUtf16(c.de)), QString::fromUtf16(c.para))
            << QString::fromUtf16(c.de).toStdString();
}

TEST_F(DialogoImportacao, ModoDesenvolvedorSoPeloAtalho)
{
    tui::modal().when(QStringLiteral("F_Dados_XML_Novo"), [this](platform::ui::Form&) {
        EXPECT_FALSE(dialogo->ModoDesenvolvedor());
        EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Dados XML"));
        return platform::ui::ModalResult::Cancel;
    });
    dialogo->ImportaXML(nullptr, 1);
    int m = Qt::Key_M;
    dialogo->FormKeyDown(m, Qt::ControlModifier);   // Ctrl+M alone is no shortcut
    EXPECT_FALSE(dialogo->ModoDesenvolvedor());
    m = Qt::Key_M;
    dialogo->FormKeyDown(m, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialogo->ModoDesenvolvedor());
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Dados XML - Modo Desenvolvedor Ativado"));
    m = Qt::Key_M;
    dialogo->FormKeyDown(m, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(dialogo->ModoDesenvolvedor());
}

// In developer mode a local file stands for the manager's reply: its "|" go before it is
// read as XML, and a file holding the manager's exception stops the import as the reply would.
TEST_F(DialogoImportacao, ArquivoDoModoDesenvolvedorTratadoComoARespostaDoManager)
{
    int tecla = Qt::Key_M;
    dialogo->FormKeyDown(tecla, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialogo->ModoDesenvolvedor());
    QByteArray recebido;
    dialogo->AoPrepararJanela = [&](NucleoDePara& w) {
        janela = w.objectName();
        recebido = w.XMLRecebido();
    };
    QString comBarras = xt::nfe(8651, {xt::ItemNFe{}}, {});
    comBarras.replace(QStringLiteral("<natOp>VENDA DE MERCADORIA</natOp>"), QStringLiteral("<nat|Op>VENDA|DE|MERCADORIA</nat|Op>|"));
    const struct {
        const char* nome;
        QString texto;
        QList<std::pair<MsgKind, QString>> mensagens;
        QString janela;
    } casos[] = {
        {"XML com barras", comBarras, {}, V3},
        {"exceção do manager", QStringLiteral("EXCEPTION|EspdManNFeXmlException|Certificado vencido"),
         {{MsgKind::Error, QStringLiteral("Certificado vencido")}}, {}},
        {"nota não encontrada", QStringLiteral("EXCEPTION|EspdManNFeHandleNotFoundException|") + QString(44, u'7'),
         {{MsgKind::Warning, QStringLiteral("Nota Fiscal não encontrada!")}}, {}},
    };
    const int pedidos = int(manager.requisicoes().size());
    caminho(0);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        recebido.clear();
        const QString f = arquivo(QString::fromUtf8(c.nome).replace(u' ', u'_') + QStringLiteral(".xml"), c.texto);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(f.chopped(4));
        for (const auto& [tipo, mensagem] : c.mensagens)
            tui::dialogs().expect(tipo, mensagem);
        EXPECT_EQ(importa(c.janela), c.janela);
        if (c.janela.isEmpty()) {
            ASSERT_FALSE(tui::dialogs().calls().empty());
            if (c.mensagens.back().first == MsgKind::Error)
                EXPECT_EQ(tui::dialogs().calls().back().caption, QStringLiteral("Erro ao importar XML"));
        } else {
            EXPECT_FALSE(recebido.contains('|'));
            EXPECT_TRUE(recebido.contains("<natOp>VENDADEMERCADORIA</natOp>"));
        }
    }
    EXPECT_EQ(int(manager.requisicoes().size()), pedidos);
}

TEST_F(DialogoImportacao, RespostasDeErroDoManagerNaoAbremJanela)
{
    const QString k = QString(44, u'7');
    caminho(0);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(k);
    // Not found: the warning with the steps, once.
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Nota Fiscal não encontrada!"));
    EXPECT_EQ(importa(), QString());
    const struct {
        QList<korva::test::RespostaManager> respostas;
        const char* mensagem;
    } casos[] = {
        {{{200, "EXCEPTION|EspdManNFeXmlException|Certificado vencido", false}}, "Certificado vencido"},
        {{{200, "", false}}, ""},
        {{{200, "<nfeProc versao=\"3.10\"><NFe><infNFe>", true}}, ""},
    };
    for (const auto& c : casos) {
        manager.responde(QStringLiteral("/ManagerAPIWeb/nfe/xml"), c.respostas);
        tui::dialogs().expect(MsgKind::Error, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(importa(), QString());
    }
}

// An invoice of the document's key stops every road; the recipient is checked in production.
TEST_F(DialogoImportacao, DuplicadaEmTodoCaminhoEDestinatarioEmProducao)
{
    const QString k7303 = nota7303();
    const QString cte = versaoCTe(xt::cte(QStringLiteral("3.00"), 8621, 100, {}), "2.00");
    conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
                   " data_entrada, chave_acesso_nfe, situacao) VALUES (990001, 1, 103, 7303, TRUNC(SYSDATE), :1, 'A')",
                   {k7303});
    conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
                   " data_entrada, chave_acesso_nfe, situacao) VALUES (990002, 1, 104, 8621, TRUNC(SYSDATE), :1, 'A')",
                   {chaveDo(cte)});
    arquivo(QStringLiteral("dup-pasta/CTe-") + chaveDo(cte) + QStringLiteral(".xml"), cte);
    const struct {
        int road;
        QString entrada, chaveLocalizar, mensagem;
    } duplicadas[] = {
        {0, k7303, {}, QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\rDocumento: 7303")},
        {1, arquivo(QStringLiteral("dup.xml"), cte), {}, QStringLiteral("Documento: 8621")},
        {2, pastas.filePath(QStringLiteral("dup-pasta")), chaveDo(cte), QStringLiteral("Documento: 8621")},
    };
    for (const auto& c : duplicadas) {
        SCOPED_TRACE(c.road);
        caminho(c.road);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(c.entrada);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edtChaveAcesso"))->setText(c.chaveLocalizar);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edtCaminhoBackup"))->setText(pastas.filePath(QStringLiteral("dup-bk")));
        tui::dialogs().expect(MsgKind::Error, c.mensagem);
        EXPECT_EQ(importa(), QString());
    }
    EXPECT_TRUE(QFileInfo::exists(pastas.filePath(QStringLiteral("dup-pasta/CTe-") + chaveDo(cte) + QStringLiteral(".xml"))));

    // Another company's NF-e: refused in production (1), let through elsewhere (2).
    QString outra = comoV310(xt::nfe(8622, {xt::ItemNFe{}}, {}));
    outra.replace(QStringLiteral("<dest><CNPJ>12345678000195</CNPJ>"), QStringLiteral("<dest><CNPJ>98765432000198</CNPJ>"));
    const QString f = arquivo(QStringLiteral("outra.xml"), outra);
    int m = Qt::Key_M;
    dialogo->FormKeyDown(m, Qt::ControlModifier | Qt::ShiftModifier);
    for (int ambiente : {1, 2}) {
        SCOPED_TRACE(ambiente);
        conn().execute("UPDATE korva_nfe.parametros SET identificacao_ambiente_nfe = :1", {ambiente});
        dialogo->Prepara(1);
        int tecla = Qt::Key_M;
        if (!dialogo->ModoDesenvolvedor())
            dialogo->FormKeyDown(tecla, Qt::ControlModifier | Qt::ShiftModifier);
        caminho(0);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(f);
        if (ambiente == 1)
            tui::dialogs().expect(MsgKind::Error, QStringLiteral("CNPJ do Destinatário da Nota não confere"));
        EXPECT_EQ(importa(ambiente == 1 ? QString() : V2), ambiente == 1 ? QString() : V2);
    }
    // An issuer that is not a supplier of the system.
    const QString estranho = arquivo(QStringLiteral("estranho.xml"),
                                     comoV310(xt::nfe(8623, {xt::ItemNFe{}}, {}, QDate::currentDate(), QStringLiteral("99888777000166"))));
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(estranho);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Fornecedor não cadastrado"));
    EXPECT_EQ(importa(), QString());
    EXPECT_EQ(tui::dialogs().calls().back().caption, QStringLiteral("Importação XML"));
}

// The controls follow the two radio groups; the folder road brings back the last folders,
// and leaving the file edit on the file road names an XML file and remembers it.
TEST_F(DialogoImportacao, CaminhosMostramSeusControles)
{
    namespace pui = platform::ui;
    GravaPreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminho"), QStringLiteral("/dados/entrada"));
    GravaPreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminhoBackup"), QStringLiteral("/dados/backup"));
    auto* entrada = dialogo->component<pui::Edit>(QStringLiteral("edt_ChaveAcesso"));
    auto* localizar = dialogo->component<pui::Edit>(QStringLiteral("edtChaveAcesso"));
    auto* backup = dialogo->component<pui::Edit>(QStringLiteral("edtCaminhoBackup"));
    const struct {
        const char* nome;
        int tipo, fonte;
        const char* rotulo;
        bool arquivo, pasta, fonteAtiva;
        const char* entrada;
    } casos[] = {
        {"CT-e de arquivo", 1, 0, "Arquivo XML", true, false, true, ""},
        {"CT-e de pasta", 1, 1, "Caminho", false, true, true, "/dados/entrada"},
        {"NF-e", 0, 1, "Chave de Acesso", false, false, false, ""},
        {"de volta ao CT-e, ainda de pasta", 1, 1, "Caminho", false, true, true, "/dados/entrada"},
        {"CT-e de arquivo de novo", 1, 0, "Arquivo XML", true, false, true, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        localizar->setText(QStringLiteral("123"));
        entrada->setText(QStringLiteral("algo"));
        caminho(c.tipo == 0 ? 0 : c.fonte == 0 ? 1 : 2);
        dialogo->component<pui::RadioGroup>(QStringLiteral("RGTipoImportacao"))->setItemIndex(c.fonte);
        EXPECT_EQ(dialogo->component<pui::Label>(QStringLiteral("lblComando"))->text(), QString::fromLatin1(c.rotulo));
        EXPECT_EQ(!dialogo->component<pui::SpeedButton>(QStringLiteral("b_arquivo"))->isHidden(), c.arquivo);
        for (const char* nome : {"edtChaveAcesso", "edtCaminhoBackup", "btnCaminhoBackup", "btnImportacaoPasta", "lblCaminhoBackup"})
            EXPECT_EQ(!dialogo->findChild<QWidget*>(QString::fromLatin1(nome))->isHidden(), c.pasta) << nome;
        EXPECT_EQ(dialogo->component<pui::RadioGroup>(QStringLiteral("RGTipoImportacao"))->isEnabled(), c.fonteAtiva);
        EXPECT_EQ(entrada->text(), QString::fromUtf8(c.entrada));
        EXPECT_EQ(localizar->text(), QString());
        if (c.pasta)
            EXPECT_EQ(backup->text(), QStringLiteral("/dados/backup"));
    }
    // The file road: a name without extension becomes an XML file's, and the last one is kept.
    entrada->setText(pastas.filePath(QStringLiteral("cte-8701")));
    emit entrada->editingFinished();
    EXPECT_EQ(entrada->text(), pastas.filePath(QStringLiteral("cte-8701.xml")));
    EXPECT_EQ(PreferenciaUsuario(QStringLiteral("NotaEntradaImportacaoXML"), QStringLiteral("caminho")),
              pastas.filePath(QStringLiteral("cte-8701.xml")));

    // Opened fixed on the CT-e road; a company without its manager settings opens nothing.
    TF_Dados_XML_Novo fixo(nullptr);
    fixo.setFNotaEntradaNovo(true);
    fixo.Prepara(1);
    EXPECT_EQ(fixo.component<pui::RadioGroup>(QStringLiteral("RGPTIPO"))->itemIndex(), 1);
    EXPECT_FALSE(fixo.component<pui::RadioGroup>(QStringLiteral("RGPTIPO"))->isEnabled());
    conn().execute("UPDATE korva_nfe.parametros SET xml_porta = NULL, edoc_delimitador = NULL");
    try {
        fixo.ImportaXML(nullptr, 1);
        ADD_FAILURE() << "aberto sem a porta";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Atenção! Porta não configurada!"));
    }
}

// A folder import: one file of the key goes to the second window; two files are refused
// naming both; after the save the file moves, unchanged, to the backup folder (a cancelled
// window moves nothing). A path of 80 characters is taken whole.
TEST_F(DialogoImportacao, PastaMoveOArquivoSoDepoisDaGravacao)
{
    const QString texto = versaoCTe(xt::cte(QStringLiteral("3.00"), 8631, 350, {{QStringLiteral("FRETE"), 350}}), "2.00");
    const QString k = chaveDo(texto);
    const QString origem = pastas.filePath(QStringLiteral("entrada-") + QString(60, u'x'));
    ASSERT_GT(origem.size(), 80);
    const QString backup = pastas.filePath(QStringLiteral("backup/2026"));
    const QString nome = QStringLiteral("CTe-") + k + QStringLiteral(".xml");
    const QString f = arquivo(QStringLiteral("entrada-") + QString(60, u'x') + u'/' + nome, texto);
    caminho(2);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(origem);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edtChaveAcesso"))->setText(k);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edtCaminhoBackup"))->setText(backup);
    EXPECT_EQ(dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->text(), origem);
    // Shown and closed without saving: the file stays.
    EXPECT_EQ(importa(V2), V2);
    EXPECT_EQ(chave, k);
    EXPECT_TRUE(QFileInfo::exists(f));
    // Two files of the key.
    const QString segundo = arquivo(QStringLiteral("entrada-") + QString(60, u'x') + QStringLiteral("/copia-") + k + QStringLiteral(".xml"), texto);
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Mais de um arquivo contém a chave ") + k);
    EXPECT_EQ(importa(), QString());
    QFile::remove(segundo);

    // Mapped and saved: the file is in the backup folder, byte for byte, once the invoice is.
    QFile(backup + u'/' + nome).remove();
    tui::modal().when(V2, [](platform::ui::Form& form) {
        auto& w = static_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo&>(form);
        w.DefineDataEntrada(QDate::currentDate());
        w.DefineCategoria(QStringLiteral("3"));
        tui::dialogs().expect(MsgKind::Information, QStringLiteral("Dados Importados com sucesso."));
        w.B_GravaClick();
        return platform::ui::ModalResult::Ok;
    });
    dialogo->B_ImportaClick();
    EXPECT_FALSE(QFileInfo::exists(f));
    QFile movido(backup + u'/' + nome);
    ASSERT_TRUE(movido.open(QIODevice::ReadOnly));
    EXPECT_EQ(movido.readAll(), texto.toUtf8());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1", {k}).toInt(), 1);
}

// The folder search takes every file of the folder, hidden ones too, and files only: a
// folder named like the key's XML is no document.
TEST_F(DialogoImportacao, PastaAchaArquivoOcultoESoArquivos)
{
    const struct {
        const char* nome;
        int numero;
        QString pasta;     // the folder searched
        QString arquivo;   // in it: a file, or a folder when it ends in "/"
        QString janela;
    } casos[] = {
        {"arquivo oculto", 8661, QStringLiteral("oculta-1"), QStringLiteral(".CTe-%1.xml"), V2},
        {"arquivo oculto em pasta oculta", 8662, QStringLiteral(".oculta-2"), QStringLiteral(".%1.xml"), V2},
        {"pasta com o nome do XML", 8663, QStringLiteral("oculta-3"), QStringLiteral("CTe-%1.xml/"), {}},
        {"pasta oculta com o nome do XML", 8664, QStringLiteral("oculta-4"), QStringLiteral(".CTe-%1.xml/"), {}},
    };
    caminho(2);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = versaoCTe(xt::cte(QStringLiteral("3.00"), c.numero, 100, {}), "2.00");
        const QString k = chaveDo(texto);
        const QString relativo = c.pasta + u'/' + c.arquivo.arg(k);
        if (relativo.endsWith(u'/'))
            ASSERT_TRUE(QDir().mkpath(pastas.filePath(relativo)));
        else
            arquivo(relativo, texto);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(pastas.filePath(c.pasta));
        dialogo->component<platform::ui::Edit>(QStringLiteral("edtChaveAcesso"))->setText(k);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edtCaminhoBackup"))->setText(pastas.filePath(QStringLiteral("oculta-bk")));
        if (c.janela.isEmpty())
            tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Arquivo xml não encontrado!"));
        EXPECT_EQ(importa(c.janela), c.janela);
        if (!c.janela.isEmpty())
            EXPECT_EQ(chave, k);
    }
}

// A file named otherwise is found by the key of its document; a document that only refers to
// the key is not the key's; with none, the message says where and what was looked for.
TEST_F(DialogoImportacao, PastaAchaODocumentoPelaChaveDentroDele)
{
    caminho(2);
    const QString pasta = pastas.filePath(QStringLiteral("pela-chave"));
    const QString texto = versaoCTe(xt::cte(QStringLiteral("3.00"), 8671, 100, {}), "2.00");
    const QString k = chaveDo(texto);
    // Another CT-e that names the key only as a document it refers to, and a file that is no XML.
    QString outro = versaoCTe(xt::cte(QStringLiteral("3.00"), 8672, 100, {}), "2.00");
    outro.replace(QStringLiteral("</infCte>"), QStringLiteral("<infCteComp><chCTe>%1</chCTe></infCteComp></infCte>").arg(k));
    arquivo(QStringLiteral("pela-chave/conhecimento-8672.xml"), outro);
    arquivo(QStringLiteral("pela-chave/leia-me.txt"), k);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(pasta);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edtChaveAcesso"))->setText(k);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edtCaminhoBackup"))->setText(pastas.filePath(QStringLiteral("pela-chave-bk")));
    tui::dialogs().expect(MsgKind::Warning,
                          QStringLiteral("Arquivo xml não encontrado! Procurado em %1: um arquivo .xml cujo nome contém a chave %2 ou "
                                         "cujo documento é o da chave (1 arquivo(s) .xml lido(s)).")
                              .arg(QDir::toNativeSeparators(QDir(pasta).absolutePath()), k));
    EXPECT_EQ(importa(), QString());
    arquivo(QStringLiteral("pela-chave/conhecimento-8671.xml"), texto);
    EXPECT_EQ(importa(V2), V2);
    EXPECT_EQ(chave, k);
}

// Every window, the first one too, works for the dialog's company and its state; the first
// window's save empties the typed key, a window closed without saving leaves it.
TEST_F(DialogoImportacao, PrimeiraJanelaGravaNaEmpresaDoDialogoELimpaAChave)
{
    int tecla = Qt::Key_M;
    dialogo->FormKeyDown(tecla, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialogo->ModoDesenvolvedor());
    x1::NFe nfe;
    nfe.numero = 7481;
    x1::CTe frete;
    frete.numero = 8241;
    frete.componentes = {{QStringLiteral("FRETE VALOR"), 350}};
    const struct {
        const char* nome;
        int road;
        QString texto;
        QString janela;
    } casos[] = {
        {"NF-e 2.00", 0, x1::nfe200(nfe), V1},
        {"CT-e 1.04", 1, x1::cte104(frete), V1},
        {"NF-e 4.00", 0, xt::nfe(8641, {xt::ItemNFe{}}, {}), V3},
    };
    auto* edit = dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        caminho(c.road);
        const QString f = arquivo(QString::fromLatin1(c.nome).replace(u' ', u'_') + QStringLiteral(".xml"), c.texto);
        edit->setText(f);
        empresa = -1;
        ufEmpresa.clear();
        EXPECT_EQ(importa(c.janela), c.janela);
        EXPECT_DOUBLE_EQ(empresa, 1);
        EXPECT_EQ(ufEmpresa, QStringLiteral("MS"));
        EXPECT_EQ(edit->text(), f);   // closed without saving
    }

    // The CT-e mapped and saved in the first window: under company 1, the key edit empty.
    caminho(1);
    edit->setText(arquivo(QStringLiteral("CT-e_1_04.xml"), x1::cte104(frete)));
    tui::modal().when(V1, [](platform::ui::Form& form) {
        auto& w = static_cast<TF_Nota_Entrada_DE_PARA_Produtos&>(form);
        w.DefineDataEntrada(QDate::currentDate());
        w.DefineCategoria(QStringLiteral("3"));
        tui::dialogs().expect(MsgKind::Information, QStringLiteral("Dados Importados com sucesso."));
        w.B_GravaClick();
        return platform::ui::ModalResult::Ok;
    });
    dialogo->B_ImportaClick();
    const QString k = chaveDo(x1::cte104(frete));
    EXPECT_EQ(conn().scalar("SELECT codigo_empresa FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1", {k}).toInt(), 1);
    EXPECT_TRUE(edit->text().isEmpty());
}

// What an import leaves of an invoice, to compare two roads: status, the items' situations,
// credits, values and net cost by material, the automatic tax rows by tax and kind.
QString resumoDaNota(platform::db::Connection& c, double sequencial)
{
    QStringList r;
    const auto linhas = [&](const char* sql) {
        auto st = c.prepare(QString::fromLatin1(sql));
        st->bind(0, sequencial);
        st->execute();
        while (st->next()) {
            QStringList l;
            for (int i = 0; i < st->columnCount(); ++i)
                l << st->asString(i);
            r << l.join(u' ');
        }
    };
    linhas("SELECT situacao, valor_total, total_produtos, valor_servico, descontos, despesas_acessorias, frete, valor_ipi,"
           " substituicao_icms FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1");
    linhas("SELECT codigo_material, codigo_natureza_operacao, codigo_situacao_tributaria, situacao_tributaria_ipi,"
           " situacao_tributaria_pis, situacao_tributaria_cofins, credita_icms, credita_ipi, credita_pis, credita_cofins,"
           " icms, base_calculo_icms, valor_icms_nfe, valor_ipi, valor_mercadoria, valor_total, ROUND(valor_unitario, 4)"
           " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1 ORDER BY codigo_material");
    linhas("SELECT codigo_tipo_imposto, codigo_tipo_tributacao, SUM(base_calculo), SUM(imposto_calculado), SUM(imposto_creditado)"
           " FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1 GROUP BY codigo_tipo_imposto,"
           " codigo_tipo_tributacao ORDER BY 1, 2");
    return r.join(u'\n');
}

// The same document ends the same way whether the user maps it in the window "Importar XML"
// opens (the date typed once the window shows, as a user does) or korva-host imports it
// unseen: status, the items' tax treatment and net cost, the tax rows.
TEST_F(DialogoImportacao, JanelaEImportacaoSemJanelaTerminamODocumentoIgual)
{
    int tecla = Qt::Key_M;
    dialogo->FormKeyDown(tecla, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialogo->ModoDesenvolvedor());
    const auto nfe200 = [](int numero) {
        x1::NFe n;
        n.numero = numero;
        return x1::nfe200(n);
    };
    const auto cte104 = [](int numero) {
        x1::CTe c;
        c.numero = numero;
        c.componentes = {{QStringLiteral("FRETE VALOR"), 350}};
        return x1::cte104(c);
    };
    const auto nfe310 = [](int numero) { return comoV310(xt::nfe(numero, {xt::ItemNFe{}}, {})); };
    const auto cte200 = [](int numero) {
        return versaoCTe(xt::cte(QStringLiteral("3.00"), numero, 350, {{QStringLiteral("FRETE"), 350}}), "2.00");
    };
    const struct {
        const char* nome;
        int road;
        std::function<QString(int)> texto;
        QString janela;
        int categoria;
    } casos[] = {
        {"NF-e 2.00", 0, nfe200, V1, 2},
        {"CT-e 1.04", 1, cte104, V1, 3},
        {"NF-e 3.10", 0, nfe310, V2, 2},
        {"CT-e 2.00", 1, cte200, V2, 3},
    };
    int numero = 7560;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Through the dialog and its window.
        const QString pelaJanela = c.texto(++numero);
        caminho(c.road);
        dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))
            ->setText(arquivo(QStringLiteral("paridade-%1.xml").arg(numero), pelaJanela));
        const int categoria = c.categoria;
        tui::modal().when(c.janela, [categoria](platform::ui::Form& form) {
            auto& w = static_cast<NucleoDePara&>(form);
            w.DefineDataEntrada(QDate::currentDate());
            w.DefineCategoria(QString::number(categoria));
            tui::dialogs().setAutoAnswerOk(true);
            w.B_GravaClick();
            return platform::ui::ModalResult::Ok;
        });
        dialogo->B_ImportaClick();
        const double janela = conn().scalar("SELECT MAX(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1",
                                            {chaveDo(pelaJanela)})
                                  .toDouble();
        ASSERT_GT(janela, 0);
        // Unseen, the same document under another number.
        const QString semJanela = c.texto(++numero);
        const auto r = xml_import::ImportaDocumento(semJanela, 1, categoria);
        ASSERT_GT(r.sequencial, 0) << r.erros.join(u'\n').toStdString();
        EXPECT_EQ(resumoDaNota(conn(), janela).toStdString(), resumoDaNota(conn(), r.sequencial).toStdString());
    }
}

} // namespace

// The demo manager (korva-manager-demo) serves the documents the company received: "Importar
// XML" of the stored NF-e 3.10 7303 by its key reaches the second mapping window.
TEST_F(DialogoImportacao, ChaveDeDocumentoRecebidoVemDoManagerDeDemonstracao)
{
    manager.documentoDesconhecido = [this](const QString& k) { return korva::test::DocumentoDoBanco(conn(), k); };
    const QString k = conn().scalar("SELECT chave FROM korva_fis.mde_consultaretorno WHERE nnf = 7303").toString();
    ASSERT_EQ(k.size(), 44);
    caminho(0);
    dialogo->component<platform::ui::Edit>(QStringLiteral("edt_ChaveAcesso"))->setText(k);
    EXPECT_EQ(importa(V2), V2) << tui::dialogs().messages().join(u'\n').toStdString();
    EXPECT_EQ(chave, k);
}
