/*
 * Tests the e-mail queue of TF_Notify in two ways: by handing notificar a ready list, and by
 * driving the composer window up to its send button. Results are read back with SQL from
 * KORVA.NOTIFICACAO and its attachment table, since success here means a stored row and not a
 * delivered e-mail. Message boxes are scripted through dialogs(), so an expectation has to be
 * queued before the call that opens the box. The static helpers for tags, file sizes and addresses
 * are tested without a database.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "connectors/U_Notify.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Builds attachments from real files in a temporary folder, because notificar reads their content
// from caminhoArquivo; the folder disappears with the fixture.
class FilaNotificacoes : public korva::test::BizDbTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_pasta.isValid()); }

    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(m_pasta.path()).filePath(nome);
        // f is closed by its destructor on return, which flushes the bytes, so the code under test
        // finds the complete file.
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    // idEntidade decides who gets the file: with 0 or null it goes to whichever recipient the
    // notification has, with another value only to the entity of that id. The file need not exist
    // yet, which the unreadable-file test uses.
    static std::shared_ptr<TAnexo> anexo(const QString& caminho, const QVariant& idEntidade)
    {
        auto a = std::make_shared<TAnexo>();
        a->nomeArquivo = QFileInfo(caminho).fileName();
        a->caminhoArquivo = caminho;
        a->idEntidade = idEntidade;
        return a;
    }

    static std::shared_ptr<TNotificacoes> notificacao(const QVariant& idEntidade, const QString& chave)
    {
        auto n = std::make_shared<TNotificacoes>();
        n->chave = chave;
        n->tabela = u"KORVA_FIN.TITULO_RECEBER"_s;
        n->remetente = u"financeiro@valeverde.com.br"_s;
        n->destinatario = u"cliente@exemplo.com.br"_s;
        n->assunto = u"Boleto <EMPRESA_UF>"_s;
        n->mensagem = u"Anexos: <LISTA_ANEXO>. Empresa <empresa_uf>."_s;
        n->codigoEmpresa = 1;
        n->idProcesso = 1;
        n->Entidade->idEntidade = idEntidade;
        n->Entidade->adicionarTag(u"<EMPRESA_UF>"_s, u"MS"_s);
        // The null value only reserves the place: notificar puts the names of the written
        // attachments there, joined by "; ". Without this tag the placeholder stays in the message
        // as plain text.
        n->Entidade->adicionarTag(u"<LISTA_ANEXO>"_s, QVariant());
        return n;
    }

    int contagem(const QString& sql) { return conn().scalar(sql).toInt(); }

    QTemporaryDir m_pasta;
};

struct CasoEntidade {
    int idEntidade;
    QStringList anexos;     // written, in order
};

class AnexosPorEntidade : public FilaNotificacoes, public ::testing::WithParamInterface<CasoEntidade> {};

TEST_P(AnexosPorEntidade, GravaOsArquivosDoDestinatarioEListaOsNomes)
{
    // The three owners are 0, null and 7. For entity 7 all three files pass; for entity 8 the
    // third belongs to someone else, and both the message and the attachment rows must leave it
    // out.
    auto n = notificacao(GetParam().idEntidade, u"1"_s);
    n->ListaAnexos.adiciona(u"boleto.pdf"_s, anexo(arquivo(u"boleto.pdf"_s, "PDF-1"), 0));
    n->ListaAnexos.adiciona(u"nota.xml"_s, anexo(arquivo(u"nota.xml"_s, "<xml/>"), QVariant()));
    n->ListaAnexos.adiciona(u"contrato.pdf"_s, anexo(arquivo(u"contrato.pdf"_s, "PDF-7"), 7));
    TListaNotificacoes lista;
    lista.adiciona(u"1"_s, n);

    TF_Notify janela;
    EXPECT_TRUE(janela.notificar(lista));

    platform::db::Query q(u"SELECT N.* FROM KORVA.NOTIFICACAO N"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(u"ASSUNTO"_s).asString(), u"Boleto MS"_s);
    EXPECT_EQ(q.fieldByName(u"MENSAGEM"_s).asString(),
              u"Anexos: "_s + GetParam().anexos.join(u"; "_s) + u". Empresa MS."_s);
    EXPECT_EQ(q.fieldByName(u"ENVIADO"_s).asInteger(), 0);
    EXPECT_EQ(q.fieldByName(u"TIPO"_s).asString(), u"E"_s);
    EXPECT_EQ(q.fieldByName(u"USUARIO_CRIACAO"_s).asString(), u"KORVA"_s);
    EXPECT_EQ(q.fieldByName(u"TABELA"_s).asString(), u"KORVA_FIN.TITULO_RECEBER"_s);

    platform::db::Query a(u"SELECT NOME_ARQUIVO, ANEXO FROM KORVA.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO"_s);
    a.open();
    QStringList nomes;
    for (; !a.eof(); a.next())
        nomes << a.fieldByName(u"NOME_ARQUIVO"_s).asString();
    EXPECT_EQ(nomes, GetParam().anexos);
    // The loop left the cursor past the last row. Going back to the first one lets the test check
    // that the file's bytes are stored and not just its name.
    a.first();
    EXPECT_EQ(a.fieldByName(u"ANEXO"_s).asBytes(), QByteArray("PDF-1"));
}

INSTANTIATE_TEST_SUITE_P(Notificacao, AnexosPorEntidade, ::testing::ValuesIn(std::vector<CasoEntidade>{
    {7, {u"boleto.pdf"_s, u"nota.xml"_s, u"contrato.pdf"_s}},
    {8, {u"boleto.pdf"_s, u"nota.xml"_s}},
}));

TEST_F(FilaNotificacoes, ListaVaziaNaoGravaNadaERespondeFalso)
{
    TF_Notify janela;
    EXPECT_FALSE(janela.notificar(TListaNotificacoes()));
    EXPECT_EQ(contagem(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s), 0);
}

TEST_F(FilaNotificacoes, SemEtiquetaDeAnexosOTextoLiteralFicaEOsAnexosVao)
{
    auto n = notificacao(7, u"1"_s);
    // A fresh entity drops both tags added by notificacao, so its id has to be set again.
    n->Entidade = std::make_shared<TEntidade>();
    n->Entidade->idEntidade = 7;
    n->ListaAnexos.adiciona(u"boleto.pdf"_s, anexo(arquivo(u"boleto.pdf"_s, "PDF"), 0));
    TListaNotificacoes lista;
    lista.adiciona(u"1"_s, n);
    TF_Notify janela;
    EXPECT_TRUE(janela.notificar(lista));
    EXPECT_EQ(conn().scalar(u"SELECT MENSAGEM FROM KORVA.NOTIFICACAO"_s).toString(),
              u"Anexos: <LISTA_ANEXO>. Empresa <empresa_uf>."_s);
    EXPECT_EQ(contagem(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"_s), 1);
}

// A file that cannot be read leaves that e-mail out whole (never an e-mail listing a file
// it lacks); the next one of the list is still written and decides the answer.
TEST_F(FilaNotificacoes, AnexoIlegivelDeixaAEntradaInteiraDeForaESegueComAProxima)
{
    auto falha = notificacao(7, u"1"_s);
    falha->ListaAnexos.adiciona(u"boleto.pdf"_s, anexo(arquivo(u"boleto.pdf"_s, "PDF"), 0));
    // Only the path is built and no file is written, so reading fails. It comes after a readable
    // file, which shows that the first attachment is not left behind either.
    falha->ListaAnexos.adiciona(u"sumiu.pdf"_s, anexo(QDir(m_pasta.path()).filePath(u"sumiu.pdf"_s), 0));
    auto boa = notificacao(8, u"2"_s);
    TListaNotificacoes lista;
    lista.adiciona(u"1"_s, falha);
    lista.adiciona(u"2"_s, boa);

    korva::test::ui::dialogs().expect(MsgKind::Error, u"Erro ao gerar Anexo Notificação. Erro: "_s).answer(ModalResult::Ok);
    TF_Notify janela;
    EXPECT_TRUE(janela.notificar(lista));
    // LISTAGG joins the keys into one text, so one comparison shows which rows exist and that
    // there are no others: "2" here, "1,2" if the failed entry had stayed.
    EXPECT_EQ(conn().scalar(u"SELECT LISTAGG(CHAVE, ',') WITHIN GROUP (ORDER BY CHAVE) FROM KORVA.NOTIFICACAO"_s).toString(),
              u"2"_s);
    EXPECT_EQ(contagem(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"_s), 0);
}

// The row and its attachments are one unit: an attachment the table refuses (a name too
// long for its column) takes the row back with it.
TEST_F(FilaNotificacoes, AnexoRecusadoPeloBancoDesfazANotificacaoEAsOutrasSeguem)
{
    // The good entry goes first and the bad one last, the reverse of the test above, so the answer
    // is false although one row was stored.
    auto boa = notificacao(7, u"1"_s);
    auto falha = notificacao(7, u"2"_s);
    falha->ListaAnexos.adiciona(u"boleto.pdf"_s, anexo(arquivo(u"boleto.pdf"_s, "PDF"), 0));
    // The file on disk has a short name, since common file systems refuse one of 300 characters;
    // only nomeArquivo is long. Reading therefore works, and it is the insert that fails.
    falha->ListaAnexos.adiciona(QString(300, u'x'), [&] {
        auto a = anexo(arquivo(u"longo.pdf"_s, "PDF"), 0);
        a->nomeArquivo = QString(300, u'x');
        return a;
    }());
    TListaNotificacoes lista;
    lista.adiciona(u"1"_s, boa);
    lista.adiciona(u"2"_s, falha);

    korva::test::ui::dialogs().expect(MsgKind::Error, u"Erro ao gerar Notificação. Erro: "_s).answer(ModalResult::Ok);
    TF_Notify janela;
    EXPECT_FALSE(janela.notificar(lista));   // the last one failed
    EXPECT_EQ(conn().scalar(u"SELECT LISTAGG(CHAVE, ',') WITHIN GROUP (ORDER BY CHAVE) FROM KORVA.NOTIFICACAO"_s).toString(),
              u"1"_s);
    EXPECT_EQ(contagem(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO_ANEXO"_s), 0);
}

TEST(SubstituiVariavelMensagem, TrocaSemDiferirMaiusculasEEmOrdem)
{
    // Tags are applied one after another to the whole text. "<a> e <b>" becomes "<B> e <b>" after
    // the first, and the second turns both into "fim". In the opposite order the first would end
    // as "<B>". A null value becomes empty text, which leaves "[]".
    TEntidade e;
    e.adicionarTag(u"<A>"_s, u"<B>"_s);       // a value holding a later placeholder is replaced too
    e.adicionarTag(u"<B>"_s, u"fim"_s);
    e.adicionarTag(u"<NULO>"_s, QVariant());
    EXPECT_EQ(TF_Notify::SubstituiVariavelMensagem(e.ListaTags, u"<a> e <b>; [<nulo>]"_s), u"fim e fim; []"_s);
}

struct CasoTamanho {
    qint64 bytes;            // -1: no file
    const char* esperado;
};

class TamanhoArquivo : public ::testing::TestWithParam<CasoTamanho> {};

TEST_P(TamanhoArquivo, FormataComAUnidade)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"a.bin"_s);
    if (GetParam().bytes >= 0) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(GetParam().bytes));
    }
    EXPECT_EQ(TF_Notify::getTamanhoArquivoFormatado(caminho), QString::fromUtf8(GetParam().esperado));
}

// A larger unit starts only above its limit: 1024 stays in bytes and 1048576 is still 1024 Kb,
// while 1536 / 1024 gives 1,5 and 3670016 / 1048576 gives 3,5, with a decimal comma. Zero prints
// no digit before the unit, and a missing file counts as -1.
INSTANTIATE_TEST_SUITE_P(Notificacao, TamanhoArquivo, ::testing::ValuesIn(std::vector<CasoTamanho>{
    {-1, "-1 bytes"}, {0, " bytes"}, {1024, "1024 bytes"}, {1536, "1,5 Kb"},
    {3 * 1048576 + 524288, "3,5 Mb"}, {1048576, "1024 Kb"},
}));

struct CasoEmail {
    const char* email;
    bool valido;
};

class EmailDestinatario : public ::testing::TestWithParam<CasoEmail> {};

TEST_P(EmailDestinatario, AceitaSoEnderecosBemFormados)
{
    EXPECT_EQ(TF_Notify::ValidaEmail(QString::fromUtf8(GetParam().email)), GetParam().valido) << GetParam().email;
}

// The first address has 8 characters and passes; the one with 7 is refused although otherwise well
// formed, which fixes the minimum length. The other refusals cover a second @, no dot, a dot at
// either end, a dot next to the @, and characters such as an accented letter, # or a backslash.
INSTANTIATE_TEST_SUITE_P(Notificacao, EmailDestinatario, ::testing::ValuesIn(std::vector<CasoEmail>{
    {"ana@a.br", true}, {"financeiro@friospaulista.com.br", true},
    {"a@b.com", false},                 // 7 characters
    {"ana@@exemplo.br", false}, {"ana@ex@emplo.br", false},
    {"ana@exemplobr", false},           // no dot
    {".ana@exemplo.br", false}, {"ana@exemplo.br@", false}, {"ana@exemplo.br.", false},
    {"ana.@exemplo.br", false}, {"ana@.exemplo.br", false},
    {"joão@exemplo.br", false}, {"ana#1@exemplo.br", false}, {"ana\\x@exemplo.br", false},
    {" vendas@boa.com.br", true},       // the blank after "; " between two addresses passes
}));

// ---------------------------------------------------------------- the composer window

class Compositor : public korva::test::BizDbTest {
protected:
    // Entity 7 is added before 3, and that order carries through to the stored rows and to the
    // entity named in a refusal. The two <NOME> values differ, so a mix-up between recipients
    // would show in the text.
    void SetUp() override
    {
        for (int id : {7, 3}) {
            auto e = std::make_shared<TEntidade>();
            e->idEntidade = id;
            e->adicionarTag(u"<NOME>"_s, id == 7 ? u"FRIOS"_s : u"BOA ESPERANCA"_s);
            entidades.adiciona(QString::number(id), e);
        }
        janela = std::make_unique<TF_Notify>();
        janela->gerenciarNotificacoes(1, u"KORVA_VEN.ENTIDADE"_s, entidades, 1, true);
    }

    platform::db::MemTable& grade() { return janela->qryDestinatario(); }
    // Besides answering, it leaves the cursor on the row found, and the callers read or edit that
    // current row. After false the cursor is past the end.
    bool localiza(int idEntidade)
    {
        for (grade().first(); !grade().eof(); grade().next())
            if (grade().fieldByName(u"ID_ENTIDADE"_s).asInteger() == idEntidade)
                return true;
        return false;
    }
    // The ASSERT leaves only this helper, not the calling test. edit and post enclose the change,
    // so the value is in the grid before the send button reads it.
    void defineEmail(int idEntidade, const QString& email)
    {
        ASSERT_TRUE(localiza(idEntidade));
        grade().edit();
        grade().fieldByName(u"EMAIL"_s).setAsString(email);
        grade().post();
    }
    // The fields are looked up by object name, so renaming them in the window breaks these tests
    // at run time and not at compile time.
    void escreve(const QString& assunto, const QString& mensagem)
    {
        janela->findChild<QLineEdit*>(u"edtAssunto"_s)->setText(assunto);
        janela->findChild<QPlainTextEdit*>(u"meMensagens"_s)->setPlainText(mensagem);
    }

    TListaObjetos<TEntidade> entidades;
    std::unique_ptr<TF_Notify> janela;
};

TEST_F(Compositor, UmaLinhaPorEntidadeComOsEnderecosDoTipoDoProcesso)
{
    ASSERT_EQ(grade().recordCount(), 2);
    ASSERT_TRUE(localiza(7));
    EXPECT_EQ(grade().fieldByName(u"EMAIL"_s).asString(), u"financeiro@friospaulista.com.br;contas@friospaulista.com.br"_s);
    EXPECT_EQ(grade().fieldByName(u"SELECIONADO"_s).asInteger(), 1);
    ASSERT_TRUE(localiza(3));
    EXPECT_EQ(grade().fieldByName(u"EMAIL"_s).asString(), QString());   // only a purchasing address
    EXPECT_EQ(janela->findChild<QComboBox*>(u"cmbRemetente"_s)->currentText(), u"financeiro@valeverde.com.br"_s);
}

TEST_F(Compositor, EnviaUmaNotificacaoPorDestinatarioMarcadoComAsEtiquetasTrocadas)
{
    // Entity 3 starts without an address and would stop the whole send, so it gets one first. The
    // capitals matter below: the notification keeps them as typed, the stored address does not.
    defineEmail(3, u"Novo@BoaEsperanca.com.br"_s);
    escreve(u"Aviso <NOME>"_s, u"Prezado <nome>, segue."_s);
    korva::test::ui::dialogs().expect(MsgKind::Confirmation, u"Deseja Enviar as Notificações?"_s).answer(ModalResult::Yes);
    korva::test::ui::dialogs().expect(MsgKind::Warning, u"Notificações Geradas com Sucesso!"_s).answer(ModalResult::Ok);
    janela->btnEnviarClick();

    platform::db::Query q(u"SELECT CHAVE, ASSUNTO, MENSAGEM, DESTINATARIO, REMETENTE, ID_PROCESSO_NOTIFICACAO, TABELA"
                          " FROM KORVA.NOTIFICACAO ORDER BY ID_NOTIFICACAO"_s);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(u"CHAVE"_s).asString(), u"7"_s);
    EXPECT_EQ(q.fieldByName(u"ASSUNTO"_s).asString(), u"Aviso FRIOS"_s);
    EXPECT_EQ(q.fieldByName(u"MENSAGEM"_s).asString(), u"Prezado FRIOS, segue."_s);
    EXPECT_EQ(q.fieldByName(u"REMETENTE"_s).asString(), u"financeiro@valeverde.com.br"_s);
    EXPECT_EQ(q.fieldByName(u"TABELA"_s).asString(), u"KORVA_VEN.ENTIDADE"_s);
    q.next();
    EXPECT_EQ(q.fieldByName(u"CHAVE"_s).asString(), u"3"_s);
    EXPECT_EQ(q.fieldByName(u"ASSUNTO"_s).asString(), u"Aviso BOA ESPERANCA"_s);
    EXPECT_EQ(q.fieldByName(u"DESTINATARIO"_s).asString(), u"Novo@BoaEsperanca.com.br"_s);

    // The new address is kept once, in lower case, with the process's type.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 3 AND TIPO_MAIL = 'FI'"
                            " AND EMAIL = 'novo@boaesperanca.com.br'"_s).toInt(), 1);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 7"_s).toInt(), 3);
}

TEST_F(Compositor, DestinatarioDesmarcadoNaoRecebeEOEnderecoNaoSeRepete)
{
    // Entity 3 still has no address here. An unmarked row is left out of the address check,
    // otherwise this send would be refused.
    ASSERT_TRUE(localiza(3));
    grade().edit();
    grade().fieldByName(u"SELECIONADO"_s).setValue(0);
    grade().post();
    escreve(u"Aviso"_s, u"Texto"_s);
    korva::test::ui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    korva::test::ui::dialogs().expect(MsgKind::Warning, u"Sucesso"_s).answer(ModalResult::Ok);
    janela->btnEnviarClick();
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 1);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 7"_s).toInt(), 3);
}

TEST_F(Compositor, SemDestinatarioMarcadoAvisaENaoGrava)
{
    janela->b_DesmarcarTodosClick();
    // The question comes even with nobody marked; the warning about the empty selection follows
    // only after Yes.
    korva::test::ui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    korva::test::ui::dialogs().expect(MsgKind::Warning, u"Não existe(m) destinatário(s) selecionado(s)"_s).answer(ModalResult::Ok);
    janela->btnEnviarClick();
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 0);
    janela->b_InverterSelecaoClick();
    EXPECT_TRUE(janela->ExisteDestinatarioSelecionado());
}

struct CasoRecusa {
    const char* email;         // of entity 3 (entity 7 keeps its valid addresses)
    const char* assunto;
    const char* mensagem;
    const char* aviso;         // followed by the first entity refused
    const char* entidade;
};

class RecusaDoEnvio : public Compositor, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RecusaDoEnvio, AvisaComAEntidadeENaoGrava)
{
    defineEmail(3, QString::fromUtf8(GetParam().email));
    escreve(QString::fromUtf8(GetParam().assunto), QString::fromUtf8(GetParam().mensagem));
    korva::test::ui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
    korva::test::ui::dialogs()
        .expect(MsgKind::Warning, QString::fromUtf8(GetParam().aviso) + QString::fromUtf8(GetParam().entidade))
        .answer(ModalResult::Ok);
    janela->btnEnviarClick();
    // A refusal holds for the whole batch: entity 7 gets nothing either, even when only 3 is at
    // fault. Entity 3 still has a single address, so the typed text was not added to its list.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA.NOTIFICACAO"_s).toInt(), 0);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 3"_s).toInt(), 1);
}

// In the first three cases entity 3 is at fault: no address, a trailing semicolon, and a second
// address of 7 characters, so one bad part spoils the field. Subject and message are shared by
// both entities, so there the first one, 7, is named. A single blank counts as no message.
INSTANTIATE_TEST_SUITE_P(Notificacao, RecusaDoEnvio, ::testing::ValuesIn(std::vector<CasoRecusa>{
    {"", "Aviso", "Texto", "É Necessário informar o Email para a Entidade: ", "3 - AGROPECUARIA BOA ESPERANCA LTDA!"},
    {"compras@boa.com.br;", "Aviso", "Texto", "Email Inválido para a Entidade: ", "3 - AGROPECUARIA BOA ESPERANCA LTDA!"},
    {"compras@boa.com.br;a@b.com", "Aviso", "Texto", "Email Inválido para a Entidade: ", "3 - AGROPECUARIA BOA ESPERANCA LTDA!"},
    {"compras@boa.com.br", "", "Texto", "É Necessário Informar o Assunto para a Entidade: ",
     "7 - FRIOS E CONGELADOS PAULISTA LTDA!"},
    {"compras@boa.com.br", "Aviso", " ", "É Necessário Informar uma Mensagem para a Entidade: ",
     "7 - FRIOS E CONGELADOS PAULISTA LTDA!"},
}));

TEST_F(Compositor, MesmoArquivoDuasVezesAvisaENaoRepete)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(u"boleto.pdf"_s);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closing flushes the one byte, so the size read when attaching is 1 and the last check can
    // expect "1 bytes".
    f.close();
    korva::test::ui::dialogs().expect(platform::ui::DialogKind::OpenFile).answerText(caminho);
    janela->btnAnexarArquivoClick();
    korva::test::ui::dialogs().expect(platform::ui::DialogKind::OpenFile).answerText(caminho);
    korva::test::ui::dialogs()
        .expect(MsgKind::Warning, u"ATENÇÃO: O Arquivo \" boleto.pdf\" já foi anexado. Por favor verifique."_s)
        .answer(ModalResult::Ok);
    janela->btnAnexarArquivoClick();
    EXPECT_EQ(janela->listaAnexos().count(), 1);
    EXPECT_EQ(janela->findChild<QTreeWidget*>(u"lvAnexos"_s)->topLevelItemCount(), 1);
    EXPECT_EQ(janela->listaAnexos()[0].objeto->tamanhoArquivo.toString(), u"1 bytes"_s);
}

} // namespace
