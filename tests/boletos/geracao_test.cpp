// The boleto road on the demo database: generation, storage, reuse and printing of the boletos
// of an invoice's titles, the laser batch, the own number under two connections, the range
// check and the homologation of an account's settings.
#include "boletos/CobreBemX.h"
#include "boletos/FaixaNossoNumero.h"
#include "boletos/HomologacaoBoleto.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "shell/CodigoBarras.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "shell/U_KORVA.h"
#include "tests/boletos/BoletoPdf.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Fixture for the boleto window. It swaps the actions that open and print files for ones that
// record the path, so a test fills an IN list with invoices or titles, starts a run and then
// compares the stored rows with the paths in abertos and impressos.
class Boletos : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        // The variable belongs to the whole process, so TearDown removes it again for the tests
        // that follow.
        qputenv("KORVA_CHAVE_CRIPTOGRAFIA", "chave-de-teste-da-instalacao-0123456789");
        // acoesArquivo gives access to one shared object. Its content is copied before the two
        // actions are replaced, and TearDown writes the copy back.
        guardadas = boleto::acoesArquivo();
        // The action holds a pointer to this fixture, so it must not stay registered after the
        // test. Answering true stands for a file that was opened.
        boleto::acoesArquivo().abre = [this](const QString& f) { abertos << f; return true; };
        boleto::acoesArquivo().imprime = [this](const QString& f) { impressos << f; return true; };
        tui::dialogs().setAutoAnswerOk(true);
        janela = std::make_unique<TF_eDocImpressaoBoleto>(nullptr);
    }
    void TearDown() override
    {
        // The window goes first, while the recording actions and the key it worked with are still
        // in place.
        janela.reset();
        boleto::acoesArquivo() = guardadas;
        qunsetenv("KORVA_CHAVE_CRIPTOGRAFIA");
    }
    // List 9 carries the invoices of a run. It is emptied first, so a second call replaces the
    // earlier invoice and does not add to it.
    void nota(double sequencial)
    {
        LimpaClausulaIn(9);
        InsereClausulaIn(9, sequencial);
    }
    // Runs the window over the invoices of list 9, without mail. With regerar false a stored
    // boleto is used again; with true a new one is made.
    bool gera(const char* operacao = "I", bool regerar = false)
    {
        return janela->GerarBoleto(QStringLiteral("A"), QString::fromLatin1(operacao), 0, QDate::currentDate(), QString(), regerar, false,
                                   false);
    }
    // Counts the stored rows of a title. A forced new boleto adds a row beside the old one, so the
    // answer can be above 1.
    int boletos(int titulo)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = :1"),
                             {titulo}).toInt();
    }
    // Returns the single value of a query, for checks that read the database directly and not
    // through the window.
    QVariant coluna(const char* sql, const std::vector<QVariant>& v = {}) { return conn().scalar(QString::fromUtf8(sql), v); }

    std::unique_ptr<TF_eDocImpressaoBoleto> janela;
    boleto::AcoesArquivo guardadas;
    QStringList abertos, impressos;
};

// One run over invoice 9001 is followed from end to end: own numbers, typed line, instruction
// lines, the merged print and last the PDF kept in the database.
TEST_F(Boletos, AsParcelasDeUmaNotaGanhamNossoNumeroBoletoGuardadoEUmaImpressaoUnica)
{
    nota(9001);
    EXPECT_TRUE(gera());
    EXPECT_EQ(boletos(1), 1);
    EXPECT_EQ(boletos(2), 1);
    // Banco do Brasil numbers per account: agreement 1234567 and the account's counter.
    EXPECT_EQ(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1").toString(),
              QStringLiteral("12345670000000001"));
    // The 7 digits of the agreement and the counter padded to 10 make 17 digits: 1234567 and
    // 0000000002 for the second title.
    EXPECT_EQ(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 2").toString(),
              QStringLiteral("12345670000000002"));
    // The counter holds the last number given out, not the next one, so two titles leave it at 2.
    EXPECT_EQ(coluna("SELECT numero_boleto FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = 11").toInt(), 2);

    const QString linha = coluna("SELECT linha_digitavel_boleto FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1").toString();
    // Both CodBar functions answer with an error text, so an empty string means that the line was
    // accepted.
    EXPECT_EQ(CodBar::VerificaLinhaDigitavel(linha), QString());
    CodBar::Boleto b;
    // The line carries the due date as a count of days, so decoding it needs a reference date. The
    // test stops on an error because b would hold nothing to compare.
    ASSERT_EQ(CodBar::DecompoeBoleto(linha, QDate::currentDate(), b), QString());
    EXPECT_EQ(b.vencimento, QDate::currentDate().addDays(30));
    EXPECT_DOUBLE_EQ(b.valor, 1500.0);
    // The free field has 25 positions: 6 zeros, the 17 digits of the own number and the two digits
    // 17.
    EXPECT_EQ(b.campoLivre, QStringLiteral("000000") + QStringLiteral("12345670000000001") + QStringLiteral("17"));

    // The observation of the account, worded, with the title's values; one sentence a line.
    EXPECT_EQ(coluna("SELECT linha_instrucao_1 || '|' || linha_instrucao_2 || '|' || linha_instrucao_3 || '|' || linha_instrucao_4"
                     "  FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 1").toString(),
              QStringLiteral("Referente a NF 5001.|Cliente 211.|Multa de 2,00% após o vencimento.|"
                             "Conceder Abatimento de R$25,50 sobre o Valor do Título."));
    // The row keeps the same letter that gera passes as its first argument.
    EXPECT_EQ(coluna("SELECT origem FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 1").toString(), QStringLiteral("A"));
    // the typed line and the place of payment are the title's and the layout's: the stored
    // boleto keeps its PDF, lines and message, not copies of them
    EXPECT_TRUE(coluna("SELECT NVL(linha_digitavel, local_pagamento) FROM korva_fin.titulo_receber_boleto"
                       " WHERE sequencial_titulo_receber = 1").isNull());

    // One merged PDF of both boletos, printed (the user's mode is not "V").
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(abertos.isEmpty());
    // A file of its own in the user's private folder, readable by the user alone.
    EXPECT_TRUE(QFileInfo(impressos[0]).fileName().startsWith(QStringLiteral("Merge_"))) << impressos[0].toStdString();
    EXPECT_EQ(QFileInfo(impressos[0]).absolutePath(), PastaArquivosPrivados());
    // Qt reports the current user's rights beside the owner's. With those two bits masked out,
    // equality leaves no right for the group or for others.
    EXPECT_EQ(QFileInfo(impressos[0]).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Page 2 is read because the second title falls due in 60 days. Its date there shows that both
    // boletos are in the one file, in title order.
    const QString texto = korva::test::textoPdf(impressos[0], 2);
    EXPECT_TRUE(texto.contains(QDate::currentDate().addDays(60).toString(QStringLiteral("dd/MM/yyyy"))));

    // The stored PDF is the boleto of the typed line that was stored with it.
    janela->setFaturamento(1);
    const QString guardado = janela->carregarBoleto(1);
    ASSERT_FALSE(guardado.isEmpty());
    EXPECT_EQ(QFileInfo(guardado).absolutePath(), PastaArquivosPrivados());
    EXPECT_EQ(QFileInfo(guardado).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The typed line is turned into the 44 digits of the bar code before comparing, so the bars
    // drawn on the page and the column in the database are held against each other in one form.
    EXPECT_EQ(korva::test::codigoBarrasPdf(guardado), CodBar::LinhaDigitavelParaCodBarra(linha));
    // An independent reader, where installed, reads the same 44 digits on the stored page and
    // on each page of the printed run.
    if (korva::test::temZbarimg()) {
        EXPECT_EQ(korva::test::codigosZbar(guardado), QStringList{CodBar::LinhaDigitavelParaCodBarra(linha)});
        // The second title has its own typed line, which page 2 of the merged file must carry. A
        // swapped or repeated page would fail here.
        const QString linha2 =
            coluna("SELECT linha_digitavel_boleto FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 2").toString();
        EXPECT_EQ(korva::test::codigosZbar(impressos[0], 1), QStringList{CodBar::LinhaDigitavelParaCodBarra(linha)});
        EXPECT_EQ(korva::test::codigosZbar(impressos[0], 2), QStringList{CodBar::LinhaDigitavelParaCodBarra(linha2)});
    }
}

// A print job the printer refuses: the boletos stay stored, the run answers false.
TEST_F(Boletos, ImpressaoRecusadaNaoContaComoImpressa)
{
    // Takes the place of the action set in SetUp. It still records the path, so the test can tell
    // a refused print from one that was never tried.
    boleto::acoesArquivo().imprime = [this](const QString& f) { impressos << f; return false; };
    nota(9001);
    // False speaks of the print alone: the boleto is stored before printing starts, so a caller
    // cannot read it as "nothing was made".
    EXPECT_FALSE(gera());
    EXPECT_EQ(impressos.size(), 1);
    EXPECT_EQ(boletos(1), 1);
}

// Showing the boletos (opVisualizar, the manager's "Documentos"): the merged PDF opens in the
// viewer, where it is printed or saved; nothing goes to the printer unseen. Sending prints.
TEST_F(Boletos, VisualizarAbreOPdfNoVisualizadorEEnviarImprime)
{
    nota(9001);
    // The same call with another operation decides between viewer and printer. This run must leave
    // the print list empty.
    EXPECT_TRUE(janela->GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false));
    EXPECT_TRUE(impressos.isEmpty());
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(QFileInfo(abertos[0]).fileName().startsWith(QStringLiteral("Merge_"))) << abertos[0].toStdString();
    EXPECT_EQ(QFileInfo(abertos[0]).absolutePath(), PastaArquivosPrivados());
    EXPECT_EQ(janela->Imprimir(), 1) << "the window's own setting is kept";
    // Emptied so that the last check speaks of the sending run and not of the file opened before
    // it.
    abertos.clear();
    EXPECT_TRUE(janela->GerenciarGeracaoBoleto(TOperacaoBoleto::opEnviar, false, false));
    EXPECT_EQ(impressos.size(), 1);
    EXPECT_TRUE(abertos.isEmpty());
}

// Four runs over one invoice tell reuse, "only if missing" and forcing apart by three figures:
// stored rows per title, files printed and the account's counter.
TEST_F(Boletos, UmBoletoGuardadoEhReaproveitadoEAPropriedadeUmNaoReimprime)
{
    nota(9001);
    // The later runs mean nothing unless this one has stored the boletos, so a failure ends the
    // test.
    ASSERT_TRUE(gera());
    ASSERT_EQ(impressos.size(), 1);
    // Showing again: the stored boletos are collected, nothing is generated.
    EXPECT_TRUE(gera());
    EXPECT_EQ(boletos(1), 1);
    EXPECT_EQ(boletos(2), 1);
    // The row count stays at 1 while the prints go from 1 to 2: a stored boleto is printed again
    // without being made again.
    EXPECT_EQ(impressos.size(), 2);
    // Only when missing: both exist, so neither is collected and there is no final print.
    janela->SetEnviaBoletoApenasSeNaoExistir(1);
    // The run answers true although it prints nothing, so having no work to do is not reported as
    // a failure.
    EXPECT_TRUE(gera());
    EXPECT_EQ(impressos.size(), 2);
    // Forcing a new boleto keeps the own number and stores a newer row.
    janela->SetEnviaBoletoApenasSeNaoExistir(0);
    EXPECT_TRUE(gera("I", true));
    EXPECT_EQ(boletos(1), 2);
    // The counter is still 2 after the forced run. A new number would have moved it to 4 for the
    // two titles.
    EXPECT_EQ(coluna("SELECT numero_boleto FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = 11").toInt(), 2);
}

// Each case spoils one condition of the invoice and expects its own message, an Abort and no
// stored boleto.
TEST_F(Boletos, AsRecusasDaGeracaoMostramAMensagemEAbortam)
{
    struct {
        const char* caso;
        const char* preparo;
        const char* mensagem;
    } casos[] = {
        {"sem título", "UPDATE korva_fin.titulo_receber SET data_baixa = SYSDATE WHERE sequencial_titulo_receber IN (1, 2)",
         "Não há boletos a serem impressos!"},
        {"sem banco", "UPDATE korva_fin.titulo_receber SET codigo_banco = NULL WHERE sequencial_titulo_receber IN (1, 2)",
         "O título referente a nota 5001 não esta relacionado a nenhum banco!"},
        {"nota não autorizada", "UPDATE korva_mat.nota_saida SET situacao_aprovacao = 'P' WHERE sequencial_nota_saida = 9001",
         "Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"},
    };
    for (const auto& c : casos) {
        // The change is made inside a transaction so that the rollback can undo it. Otherwise the
        // titles settled in the first case would answer the later ones with the first message.
        conn().startTransaction();
        conn().execute(QString::fromUtf8(c.preparo));
        nota(9001);
        // The expected message is announced before the run, because the dialog appears while gera
        // is still executing.
        tui::dialogs().expect(MsgKind::Error, QString::fromUtf8(c.mensagem));
        // The user has already read the reason in the dialog, and Abort then ends the run without
        // returning a result.
        EXPECT_THROW(gera(), platform::db::Abort) << c.caso;
        EXPECT_EQ(boletos(1), 0) << c.caso;
        conn().rollback();
    }
}

// The laser batch uses the same invoice list as gera but prints a file per title, merges nothing
// and leaves no row in the boleto table.
TEST_F(Boletos, OLoteLaserImprimeTodosOsBoletosSemGuardarNada)
{
    nota(9001);
    janela->B_ImpressaoLaserClick();
    // One print per title, in the invoice's order, as each boleto is filled.
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_EQ(boletos(1), 0);
    const QString primeira = korva::test::textoPdf(impressos[0], 1);
    const QString segunda = korva::test::textoPdf(impressos[1], 1);
    // The order is told by content: 1.500,00 is the first title's value, and the date 60 days
    // ahead is the second title's due date.
    EXPECT_TRUE(primeira.contains(QStringLiteral("1.500,00")));
    EXPECT_TRUE(segunda.contains(QDate::currentDate().addDays(60).toString(QStringLiteral("dd/MM/yyyy"))));
}

// Numbers 1 to 4 of bank 237 are handed out over two connections, with a lock held in between, and
// then the counter is moved to the end of its range.
TEST_F(Boletos, DoisUsuariosNuncaRecebemOMesmoNossoNumeroEAFaixaEsgotadaNaoDaNumero)
{
    // A second connection has a transaction of its own, so it meets the locks of the first one as
    // another user would.
    auto outra = bizdb.openAnother();
    // This local text hides the fixture's gera method: here the numbering procedure is called
    // directly, without the window.
    const QString gera = QStringLiteral("BEGIN korva_fin.pkg_titulo_receber.geranossonumero(:1); END;");
    conn().execute(gera, {3});
    // Bradesco numbers per bank; the second connection takes the next one.
    outra->execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                  " valor, codigo_banco, id_especie_cobranca) VALUES (50, 1, 212, 10, 237, 11)"));
    // Title 3 has taken number 1 from the bank's counter, so title 50 must receive 2 although it
    // asks from the other connection.
    outra->execute(gera, {50});
    EXPECT_EQ(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 3").toString(),
              QStringLiteral("00000000001"));
    EXPECT_EQ(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 50").toString(),
              QStringLiteral("00000000002"));
    // While one user's transaction holds the counter, the other cannot take a number.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                  " valor, codigo_banco, id_especie_cobranca) VALUES (51, 1, 212, 10, 237, 11)"));
    outra->execute(QStringLiteral("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente,"
                                  " valor, codigo_banco, id_especie_cobranca) VALUES (52, 1, 212, 10, 237, 11)"));
    // Both connections run in this one thread, and the lock is released by a commit further down.
    // Without a limit the second call would wait for a commit that could never be reached.
    korva::test::BizDb::limitLockWait(*outra, 200);
    conn().startTransaction();
    // Title 51 takes number 3 and keeps the counter locked until the commit.
    conn().execute(gera, {51});
    // The refused call must use up no number: after the commit title 52 receives 4, the one right
    // after title 51's 3.
    EXPECT_THROW(outra->execute(gera, {52}), platform::db::Error);
    conn().commit();
    outra->execute(gera, {52});
    EXPECT_EQ(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 52").toString(),
              QStringLiteral("00000000004"));

    // Range 1..500 of the Bradesco account: number 501 is refused and nothing moves.
    conn().execute(QStringLiteral("UPDATE korva_fin.banco SET numero_boleto = 500 WHERE codigo_banco = 237"));
    // Title 3 loses its number so that the procedure has to take a new one from the counter.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = NULL WHERE sequencial_titulo_receber = 3"));
    // A try block is used in place of EXPECT_THROW because the text of the error is checked too.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        conn().execute(gera, {3});
        ADD_FAILURE() << "faixa esgotada aceita";
    } catch (const platform::db::Error& e) {
        // Oracle keeps the codes from 20000 to 20999 for errors raised by application code, so
        // this is a refusal by the numbering and not a failure of the database.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-20601"))) << e.message().toStdString();
    }
    // The counter is still 500 and the title still has no number, so the refusal left no half-made
    // change behind.
    EXPECT_EQ(coluna("SELECT numero_boleto FROM korva_fin.banco WHERE codigo_banco = 237").toInt(), 500);
    EXPECT_TRUE(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 3").isNull());
}

// The function answers true just for a range already passed. Reaching the last number or coming
// near it shows a window but still answers false.
TEST_F(Boletos, AFaixaDeNossoNumeroAvisaQuandoAcabaOuEstaAcabando)
{
    // ultimo is the counter before the next number. With an end of 100, a counter of 99 gives 100,
    // the last valid number, and 100 gives 101, which is beyond it. A counter of 90 lies within
    // the distance of 10 and warns if aviso is 1.
    struct {
        const char* caso;
        int ultimo, fim, distancia, aviso;
        const char* tipo;
        const char* mensagem;   // empty: no window
        bool excedida;
    } casos[] = {
        {"último válido", 99, 100, 0, 0, "B", "A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 100\r Limite -> 100", false},
        {"excedida", 100, 100, 0, 0, "B", " Atual  -> 101", true},
        {"acabando", 90, 100, 10, 1, "B", "A faixa de nosso-número atual está acabando!!", false},
        {"sem aviso", 90, 100, 10, 0, "B", "", false},
        {"por conta", 99, 100, 0, 0, "C", "A faixa de nosso-número da conta corrente 0098765-1(BRADESCO COBRANCA) acabou!", false},
    };
    for (const auto& c : casos) {
        conn().execute(QStringLiteral("UPDATE korva_fin.banco SET tipo_numeracao_boleto = :1, numero_boleto = :2 WHERE codigo_banco = 237"),
                       {QString::fromLatin1(c.tipo), c.ultimo});
        // The account's counter gets the same value as the bank's, so type B and type C start from
        // equal figures and differ in whose range the message names.
        conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET numero_boleto = :1, nosso_numero_fim = :2,"
                                      " quantidade_resta_msg = :3, flag_mensagem = :4 WHERE sequencial_conta_corrente = 12"),
                       {c.ultimo, c.fim, c.distancia, c.aviso});
        QString mostrada;
        // A handler is set just for the cases that expect a window, and mostrada stays empty in
        // the others.
        if (*c.mensagem)
            tui::modal().when(QStringLiteral("F_MensagemNossoNumero"), [&](platform::ui::Form&) {
                // The label is read inside the handler, while the form is showing.
                mostrada = F_MensagemNossoNumero->component<platform::ui::Label>(QStringLiteral("lblMensagem"))->text();
                return ModalResult::Ok;
            });
        EXPECT_EQ(VerificaFaixaNossoNumero(237, 12), c.excedida) << c.caso;
        EXPECT_TRUE(mostrada.contains(QString::fromUtf8(c.mensagem))) << c.caso << ": " << mostrada.toStdString();
        if (*c.mensagem) {
            // The closing sentence names the bank and is the same for the bank's range and for the
            // account's.
            EXPECT_TRUE(mostrada.endsWith(QStringLiteral("Entre em contato com o Banco BANCO BRADESCO S.A., para obter uma nova faixa.")));
        }
    }
    // No end set: no check.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET nosso_numero_fim = NULL WHERE sequencial_conta_corrente = 12"));
    // The counter is still 99 from the last case, but without an end there is nothing to compare
    // it with, so the answer is false.
    EXPECT_FALSE(VerificaFaixaNossoNumero(237, 12));
}

// The range check warns after the number was taken and never stops the run: a range about
// to end shows its window for each title and the boletos are made; a number beyond the end is
// refused by the numbering itself and nothing is stored.
TEST_F(Boletos, AFaixaAvisaENaoParaAGeracao)
{
    // With the counter at 990 and the end at 1000, the next numbers lie within the distance of 20.
    // That calls for a warning while valid numbers are still left.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET numero_boleto = 990, nosso_numero_fim = 1000,"
                                  " quantidade_resta_msg = 20, flag_mensagem = 1 WHERE sequencial_conta_corrente = 11"));
    nota(9001);
    // The number of titles comes from the data, so the handlers below match the windows even if
    // the invoice gains a title.
    const int titulos = coluna("SELECT COUNT(*) FROM korva_fin.relacionamento_titulo_receber WHERE sequencial_nota_saida = 9001").toInt();
    ASSERT_GT(titulos, 0);
    QStringList avisos;
    // A handler answers one showing, so one is queued for each title.
    for (int i = 0; i < titulos; ++i)
        tui::modal().when(QStringLiteral("F_MensagemNossoNumero"), [&](platform::ui::Form&) {
            avisos << F_MensagemNossoNumero->component<platform::ui::Label>(QStringLiteral("lblMensagem"))->text();
            return ModalResult::Ok;
        });
    EXPECT_TRUE(gera());
    // Together with the count of texts, this shows that a window came up for each title and not
    // once for the run.
    EXPECT_TRUE(tui::modal().allAnswered());
    ASSERT_EQ(avisos.size(), titulos);
    EXPECT_TRUE(avisos.first().contains(QStringLiteral("está acabando!!")));
    EXPECT_EQ(boletos(1), 1);
    EXPECT_FALSE(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1").isNull());

    // The counter now stands far beyond the end of 1000, so the next number cannot be given.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET numero_boleto = 9999999, nosso_numero_fim = 1000"
                                  " WHERE sequencial_conta_corrente = 11"));
    // The first half left boletos and numbers behind. Both are removed, or the run would use them
    // again and never ask for a number.
    conn().execute(QStringLiteral("DELETE FROM korva_fin.titulo_receber_boleto"));
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = NULL"));
    // The kind of exception is left open. What counts is that the title keeps no number and no
    // boleto is stored.
    EXPECT_ANY_THROW(gera());
    EXPECT_TRUE(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1").isNull());
    EXPECT_EQ(boletos(1), 0);
}

// The title query's texts: the order's number as the document number (bank kind 'P'), the
// representative, the beneficiary's address without the account's, and bank 707's data.
TEST_F(Boletos, TextosDosTitulosDaoPedidoRepresentanteEnderecoEDadosDo707)
{
    // The order's key 880 and its number 7788 differ, so the document number shows which of them
    // is printed.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                  " codigo_representante) VALUES (880, 7788, 1, 211, 45)"));
    conn().execute(QStringLiteral("UPDATE korva_fin.relacionamento_titulo_receber SET sequencial_pedido = 880 WHERE sequencial_titulo_receber = 1"));
    // The title has representative 12 and its order 45. With two values, each form of the query
    // reveals its source.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET codigo_representante = 12 WHERE sequencial_titulo_receber = 1"));
    // The bank and the account are read from the title's data, so the changes below reach the rows
    // this title really uses.
    const double banco = coluna("SELECT codigo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1").toDouble();
    conn().execute(QStringLiteral("UPDATE korva_fin.banco SET numero_documento_boleto = 'P' WHERE codigo_banco = :1"), {banco});
    // The title's own account comes first and the bank's account is used if the title has none.
    const double conta = coluna("SELECT NVL(t.sequencial_conta_corrente, b.sequencial_conta_corrente) FROM korva_fin.titulo_receber t"
                                " JOIN korva_fin.banco b ON b.codigo_banco = t.codigo_banco WHERE t.sequencial_titulo_receber = 1").toDouble();
    conn().execute(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, endereco) VALUES (77, 'FILIAL COBRANCA', 'RUA DA CONTA, 7')"));
    // The account's own address is emptied so that the query must take one from a company: 77, the
    // account's, or the one of the title.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET endereco_cedente = NULL, codigo_empresa = 77,"
                                  " operacao_daycoval = 'OP-CONTA' WHERE sequencial_conta_corrente = :1"), {conta});
    conn().execute(QStringLiteral("INSERT INTO korva_fin.parametros_cobranca (sequencial_conta_corrente, operacao_daycoval) VALUES (:1, 'OP-PARAM')"),
                   {conta});
    // The address of the title's company is read from the data, as it is the expected text for the
    // single-title form.
    const QString empresa = coluna("SELECT e.endereco FROM korva_fis.empresa e JOIN korva_fin.titulo_receber t"
                                   " ON t.codigo_empresa = e.codigo_empresa WHERE t.sequencial_titulo_receber = 1").toString();
    // List 10 holds titles and list 9 invoices. Both are filled because the loop runs both forms
    // of the query.
    LimpaClausulaIn(10);
    InsereClausulaIn(10, 1);
    nota(9001);
    struct Caso { bool avulso; const char* representante; QString endereco; const char* operacao; };
    // The laser form takes the order's representative, the address of the account's company and
    // the account's operation. The single-title form takes the title's representative, the address
    // of the title's company and the operation from the parameters.
    const Caso casos[] = {{false, "/45", QStringLiteral("RUA DA CONTA, 7"), "OP-CONTA"}, {true, "/12", empresa, "OP-PARAM"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.avulso ? "avulso" : "laser");
        platform::db::Query q;
        q.sql().setText(boleto::SqlTitulosBoleto(c.avulso));
        // Both parameters need a value before the query is opened. The option 0 is the one gera
        // passes too.
        q.paramByName(QStringLiteral("OPCAO_VALOR")).setAsInteger(0);
        q.paramByName(QStringLiteral("DATA_BASE")).setAsDateTime(QDateTime::currentDateTime());
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(), QStringLiteral("7788"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("7788"));
        EXPECT_TRUE(q.fieldByName(QStringLiteral("CODIGO_CLIENTE_REPRESENTANTE")).asString().endsWith(QString::fromLatin1(c.representante)));
        EXPECT_EQ(q.fieldByName(QStringLiteral("ENDERECO_CEDENTE")).asString(), c.endereco);
        EXPECT_EQ(q.fieldByName(QStringLiteral("OPERACAO_DAYCOVAL")).asString(), QString::fromLatin1(c.operacao));
    }
    // The list is emptied so that title 1 does not stay selected after this test.
    LimpaClausulaIn(10);
}

// A stored boleto without a file name is written as "Tit", the title and the digits of the
// date and time to the second.
TEST_F(Boletos, NomeDoArquivoSemMilissegundos)
{
    // Eight digits of the date and six of the time make 14. The pattern is anchored at both ends,
    // so three more digits for milliseconds would fail it.
    const QString nome = janela->NomeArquivoBoleto(42);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tit42\\d{14}\\.pdf$")).match(nome).hasMatch()) << nome.toStdString();
}

// The first run writes a key of the account's settings while approval is pending. After approval a
// setting is changed, and the next run must notice the difference and make no boleto.
TEST_F(Boletos, EmHomologacaoGravaAChaveEDepoisDeAprovadaRecusaOQueMudou)
{
    // The approval starts as null, which makes the account one that is still being homologated
    // when title 1 is generated.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.homologacao_boleto (id_especie_cobranca, sequencial_conta_corrente,"
                                  " id_homologacao_boleto, homologado) VALUES (10, 11, 20, NULL)"));
    LimpaClausulaIn(10);
    InsereClausulaIn(10, 1);
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"));
    // Title 1 comes from list 10 in this mode. The warning does not stop the run: it answers true
    // and the boleto is stored.
    ASSERT_TRUE(janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, QDate::currentDate(), QString(), false, false, false));
    EXPECT_EQ(boletos(1), 1);
    const QString chave = coluna("SELECT chave_boleto FROM korva_fin.homologacao_boleto WHERE id_homologacao_boleto = 20").toString();
    ASSERT_FALSE(chave.isEmpty());
    // The key is stored encrypted. Decrypted, it is a text of settings parted by bars, and their
    // number and order are part of what is checked.
    const QStringList partes = SeparaTexto(CriptografaTexto(QStringLiteral("D"), chave, QString()), QStringLiteral("|"));
    EXPECT_EQ(partes.size(), 58);
    // The index counts from zero, so this is the 26th part. value answers an empty text when the
    // list is shorter, so a short key fails here without a crash.
    EXPECT_EQ(partes.value(25), QStringLiteral("00123456"));   // Conta Corrente Default
    // Writing the key turns the approval from null to 0, which is not yet an approval, and records
    // the key's version and the user.
    EXPECT_EQ(coluna("SELECT homologado || '/' || versao_chave_boleto || '/' || usuario_chave_boleto"
                     "  FROM korva_fin.homologacao_boleto WHERE id_homologacao_boleto = 20").toString(),
              QStringLiteral("0/1/KORVA"));
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM korva_fin.historico_homologacao WHERE tipo = 'B' AND sequencial_titulo_receber = 1").toInt(), 1);

    // Approved; then the beneficiary's name of the account changes: the next title is refused.
    conn().execute(QStringLiteral("UPDATE korva_fin.homologacao_boleto SET homologado = 1 WHERE id_homologacao_boleto = 20"));
    // The change comes after the approval, so the stored key still describes the account without
    // this name.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET nome_cedente = 'OUTRO NOME' WHERE sequencial_conta_corrente = 11"));
    LimpaClausulaIn(10);
    // Title 2 is used because it has no boleto yet. Title 1 already has one, which could be used
    // again.
    InsereClausulaIn(10, 2);
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Chave inválida! Não é possível gerar o boleto"));
    // The refused run also opens a preview, which the script closes so that the run can finish.
    tui::modal().when(QStringLiteral("F_Preview"), ModalResult::Ok);
    // The result is not looked at here: the divergence flag, the missing boleto and the divergence
    // row carry the outcome.
    janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, QDate::currentDate(), QString(), false, false, false);
    EXPECT_TRUE(janela->VDivergenciaHomologacao());
    EXPECT_EQ(boletos(2), 0);
    // The old name was null. NVL turns it into a dash, as Oracle would otherwise join it as an
    // empty text.
    EXPECT_EQ(coluna("SELECT campo_alterado || '|' || NVL(valor_antigo, '-') || '|' || valor_novo"
                     "  FROM korva_fin.divergencia_homologacao_boleto").toString(),
              QStringLiteral("Nome Cedente|-|OUTRO NOME"));
    EXPECT_EQ(impressos.size(), 1);   // only the first run printed
}

} // namespace

namespace {

// The document manager as the boleto window sees it: showing, its log kept.
class GerenciadorDeTeste : public boleto::GerenciadorDocumentos {
public:
    bool Showing() const override { return true; }
    bool TabSheetNFeVisible() const override { return false; }
    bool TabSheetNFSeVisible() const override { return false; }
    // The colour is folded into the text, so a single comparison checks both the wording and that
    // the line is red.
    void exibirLog(const QString& texto, const QColor& cor) override { linhas << texto + (cor == QColor(Qt::red) ? " [vermelho]" : ""); }
    QStringList linhas;
};

// Adds a document manager to the boleto fixture, so that tests can read what the window reports
// there and count the mails waiting in the notification table.
class EmailBoleto : public Boletos {
protected:
    void SetUp() override
    {
        Boletos::SetUp();
        // Only the address of the member is handed over, so this fixture stays the owner of the
        // manager.
        boleto::defineGerenciador(&gerenciador);
    }
    void TearDown() override
    {
        // Withdrawn before the fixture goes away, as the registered pointer would otherwise
        // outlive the object.
        boleto::defineGerenciador(nullptr);
        Boletos::TearDown();
    }
    // Counts all waiting notifications, not those of one title.
    int fila() { return coluna("SELECT COUNT(*) FROM korva.notificacao").toInt(); }
    GerenciadorDeTeste gerenciador;
};

// Two runs: the first makes and stores the boletos without mail, the second finds them stored and
// queues a message for each title.
TEST_F(EmailBoleto, UmaNotificacaoPorTituloComOBoletoAnexoParaOsEnderecosFinanceiros)
{
    nota(9001);
    ASSERT_TRUE(gera());
    // Sending again: the stored boleto is mailed, nothing generated.
    EXPECT_TRUE(janela->GerarBoleto(QStringLiteral("A"), QStringLiteral("N"), 0, QDate::currentDate(), QString(), false, true, false));
    // Two titles give two notifications, while the stored rows stay at one per title.
    EXPECT_EQ(fila(), 2);
    EXPECT_EQ(boletos(1), 1);
    // The table name and the title's key lead from the message back to its title. Both finance
    // addresses share one message, parted by a semicolon.
    EXPECT_EQ(coluna("SELECT destinatario || '|' || remetente || '|' || tabela || '|' || chave FROM korva.notificacao"
                     " WHERE chave = '1'").toString(),
              QStringLiteral("contas@mercadocentral.com.br;tesouraria@mercadocentral.com.br|financeiro@valeverde.com.br|"
                             "KORVA_FIN.TITULO_RECEBER|1"));
    const QString anexo = coluna("SELECT a.nome_arquivo FROM korva.notificacao_anexo a JOIN korva.notificacao n"
                                 " ON n.id_notificacao = a.id_notificacao WHERE n.chave = '1'").toString();
    // The attachment carries the name built from the title's number, and the body must mention
    // that same name.
    EXPECT_TRUE(anexo.startsWith(QStringLiteral("Tit1"))) << anexo.toStdString();
    EXPECT_TRUE(coluna("SELECT mensagem FROM korva.notificacao WHERE chave = '1'").toString().contains(anexo));
    // The demo's ready-made subject names the company by a tag the mail replaces.
    EXPECT_EQ(coluna("SELECT assunto FROM korva.notificacao WHERE chave = '1'").toString(),
              QStringLiteral("Boleto ") + coluna("SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = 1").toString());
    // A mailing that succeeds leaves no line in the manager's log.
    EXPECT_TRUE(gerenciador.linhas.isEmpty());
}

// Two ways of sending nothing: a customer without a finance address is reported once in the log,
// and a company that has mailing switched off is passed over silently.
TEST_F(EmailBoleto, SemEnderecoAvisaUmaVezESemParametroNaoEnvia)
{
    nota(9002);
    // The report names the invoice's authorised NF-e, not the invoice's own number.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, sequencial_nota, situacao,"
                                  " tipo_documento, serie, numero_documento) VALUES (99002, 1, 9002, 'A', 1, '3', 77002)"));
    // Links the invoice to the NF-e, so the report can show 77002 and series 3 from that document.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET situacao = 'I', id_nota_fiscal = 99002 WHERE sequencial_nota_saida = 9002"));
    // The second customer has no finance address: one red line with the NF-e, false.
    EXPECT_FALSE(janela->GerarBoleto(QStringLiteral("A"), QStringLiteral("N"), 0, QDate::currentDate(), QString(), false, true, false));
    ASSERT_EQ(gerenciador.linhas.size(), 1);
    EXPECT_EQ(gerenciador.linhas[0], QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade)"
                                                    " para a NFe 77002 série 3 [vermelho]"));
    EXPECT_EQ(boletos(3), 1);   // the boleto itself was generated and stored
    // Within the same window the report is not repeated.
    EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(3, true));
    EXPECT_EQ(gerenciador.linhas.size(), 1);
    EXPECT_EQ(fila(), 0);

    // A company that does not mail its boletos: true, nothing queued, no message.
    conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET enviar_email_boleto = 0 WHERE codigo_empresa = 1"));
    // Title 1 is used because its customer does have finance addresses, so the empty queue comes
    // from the parameter alone.
    EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1, true));
    EXPECT_EQ(fila(), 0);
}

} // namespace

namespace {

// The invoice list for this report is number 8. The window's preview is run first, then the report
// itself, so that the text of its pages can be read.
TEST_F(Boletos, ADuplicataTemDuasViasDeCadaTituloDaNota)
{
    LimpaClausulaIn(8);
    InsereClausulaIn(8, 9001);
    tui::modal().when(QStringLiteral("F_Preview"), ModalResult::Ok);
    ASSERT_TRUE(janela->VisualizaDuplicatas());
    // One record per title: the two copies come from the page layout and not from repeated rows.
    EXPECT_EQ(janela->Q_Duplicata().recordCount(), 2);
    // Running the report again gives a document in memory, which the closed preview does not leave
    // to the test.
    const platform::report::Document d = janela->ppRpDuplicata().run();
    ASSERT_EQ(d.pageCount(), 2);
    const QString pagina = d.pages[0].texts().join(u'\n');
    EXPECT_TRUE(pagina.contains(QStringLiteral("1ª Via")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("2ª Via")));
    // The value in words appears twice on the first page, once in each copy.
    EXPECT_EQ(pagina.count(QStringLiteral("**mil e quinhentos reais**")), 2);
    EXPECT_TRUE(pagina.contains(QStringLiteral("5001-1")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("MERCADO CENTRAL DE CARNES LTDA")));
    LimpaClausulaIn(8);
    // With the list empty there is nothing to show and the answer is false. No preview handler is
    // waiting, as none should open.
    EXPECT_FALSE(janela->VisualizaDuplicatas());
}

} // namespace

namespace {

// Runs one title at a time so that the fields handed to the layout component can be read
// afterwards for that title.
class PreenchimentoBoleto : public Boletos {
protected:
    // Forces a new boleto, as a stored one would be collected without filling the component again.
    // The base date lies 40 days ahead, so it can be told from the title's own due date.
    bool geraTitulo(int titulo, int opcaoValor = 0)
    {
        LimpaClausulaIn(10);
        InsereClausulaIn(10, titulo);
        return janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), opcaoValor, QDate::currentDate().addDays(40), QString(), true,
                                   false, false);
    }
};

// Titles 1 and 3 are run through the same window one after the other, so the checks also cover
// values left over from the title before.
TEST_F(PreenchimentoBoleto, AsRegrasDoBancoChegamAoComponente)
{
    // Banco do Brasil with a 17-digit own number: the agreement is its first 7 digits; a
    // guarantor document without digits becomes 15 zeros.
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET imprime_sacador_avalista = 1, sacador_avalista = 'AVALISTA',"
                                  " sacador_avalista_cnpj = 'ISENTO' WHERE sequencial_conta_corrente = 11"));
    ASSERT_TRUE(geraTitulo(1));
    // The own number 12345670000000001 begins with these 7 digits, which are taken as the
    // agreement.
    EXPECT_EQ(janela->gbBoleto().Cedente.CodigoConvenio, QStringLiteral("1234567"));
    EXPECT_EQ(janela->gbBoleto().SacadoAvalista.NumeroCPFCGC, QStringLiteral("000000000000000"));
    EXPECT_EQ(janela->gbBoleto().EspecieDocumento, gb::TEspecieDocumento::edDuplicataMercantil);
    // The rebate of the instruction is on the observation, so the layout does not deduct it again.
    EXPECT_EQ(janela->gbBoleto().DescontoAbatimento, 0);

    // Bank 741 prints with Bradesco's layout in wallet 19.
    conn().execute(QStringLiteral("INSERT INTO korva_fin.banco (codigo_banco, nome, sequencial_conta_corrente) VALUES (741, 'BANCO RIBEIRAO PRETO', 12)"));
    // Title 3 moves to the new bank, whose account 12 is the one used for bank 237 elsewhere in
    // these tests.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET codigo_banco = 741 WHERE sequencial_titulo_receber = 3"));
    ASSERT_TRUE(geraTitulo(3));
    EXPECT_EQ(janela->gbBoleto().Cedente.ContaBancaria.Banco.Codigo, QStringLiteral("237"));
    EXPECT_EQ(janela->gbBoleto().Carteira, QStringLiteral("19"));
    // Nothing of the first title stays: no guarantor, no agreement of Banco do Brasil.
    EXPECT_TRUE(janela->gbBoleto().SacadoAvalista.NumeroCPFCGC.isEmpty());
    EXPECT_EQ(janela->gbBoleto().Cedente.CodigoConvenio, QStringLiteral("4466"));
    // 1,5% of 980,55 is 14,70825. The tolerance of 0,001 is smaller than the distance to 14,71, so
    // the value must have been rounded to cents.
    EXPECT_NEAR(janela->gbBoleto().ValorDesconto, 14.71, 0.001);   // 1,5% of 980,55

    // The updated value sets no discount, rebate or interest.
    ASSERT_TRUE(geraTitulo(3, 2));
    EXPECT_EQ(janela->gbBoleto().ValorDesconto, 0);
    EXPECT_EQ(janela->gbBoleto().ValorAbatimento, 0);
    EXPECT_EQ(janela->gbBoleto().ValorMoraJuros, 0);
    // With the updated value the due date is the base date given to the run, 40 days ahead, and
    // not the title's own.
    EXPECT_EQ(janela->gbBoleto().DataVencimento, QDate::currentDate().addDays(40));
    EXPECT_TRUE(janela->gbBoleto().Instrucoes.join(u'|').contains(QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.")));
}

// An account set to the outside component leaves the usual path: the first boleto is filled and
// printed by the component, and an Abort then ends the run even though the print succeeded.
TEST_F(PreenchimentoBoleto, UmaContaCobreBemXImprimePeloComponenteETerminaARodada)
{
    conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET utiliza_cobrebemx = 1 WHERE sequencial_conta_corrente = 11"));
    nota(9001);
    // The first run has no image folder, so it stops with this message before a component is
    // needed.
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("É necessário informar o caminho das imagens nos Parâmetros Financeiro!"));
    EXPECT_THROW(gera(), platform::db::Abort);

    conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET caminho_imagens_cobrebemx = 'C:\\cbx' WHERE codigo_empresa = 1"));
    boleto::CobreBemXLocal* componente = nullptr;
    // The factory hands the component over to the window and keeps a plain pointer to it, which
    // the checks below use to read the values that were set.
    boleto::defineFabricaCobreBemX([&](const QString& banco) {
        auto c = std::make_unique<boleto::CobreBemXLocal>(banco);
        componente = c.get();
        return c;
    });
    // The factory refers to a local variable of this test. The destructor removes it on every way
    // out, including a failed ASSERT that returns early.
    struct Volta {
        ~Volta() { boleto::defineFabricaCobreBemX({}); }
    } volta;
    // The same exception as in the refused run, so the later checks are what tell success from
    // failure.
    EXPECT_THROW(gera(), platform::db::Abort);
    ASSERT_NE(componente, nullptr);
    EXPECT_EQ(componente->valor(QStringLiteral("CodigoAgencia")).toString(), QStringLiteral("3456-7"));
    EXPECT_EQ(componente->valor(QStringLiteral("NumeroContaCorrente")).toString(), QStringLiteral("00123456-6"));
    // The logo's path is the folder from the parameters, a backslash and the fixed file name.
    EXPECT_EQ(componente->valor(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo")).toString(),
              QStringLiteral("C:\\cbx\\BannerCBX.gif"));
    ASSERT_EQ(componente->documentos().size(), 1u);
    const boleto::DocumentoCobrancaCbx& d = *componente->documentos()[0];
    EXPECT_EQ(d.valor(QStringLiteral("NossoNumero")).toString(), QStringLiteral("12345670000000001"));
    // The number is passed with its 17 digits and without a check digit, and the component is told
    // to work that digit out.
    EXPECT_TRUE(d.valor(QStringLiteral("CalculaDacNossoNumero")).toBool());
    EXPECT_EQ(d.valor(QStringLiteral("CNPJSacado")).toString(), QStringLiteral("45678901000175"));
    // One boleto printed at once; the second title of the invoice was not treated.
    ASSERT_EQ(impressos.size(), 1);
    // The component's own list equals the recorded one, so its printing goes through the same
    // replaceable action.
    EXPECT_EQ(componente->impressos(), impressos);
    // The first three digits of a boleto's bar code are the bank's code, here 001.
    EXPECT_EQ(korva::test::codigoBarrasPdf(impressos[0]).left(3), QStringLiteral("001"));
    // Title 2 is on the same invoice but has no number, so the run ended before reaching it.
    EXPECT_TRUE(coluna("SELECT numero_titulo_banco FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 2").isNull());
    EXPECT_EQ(boletos(1), 0);
}

} // namespace

namespace {

// The outside component's own-number mask and the numbering agree for every bank: one table.
TEST_F(Boletos, AMascaraDoComponenteEONumeroDoBancoTemOMesmoTamanho)
{
    struct Caso { const char* banco; int tamanho; };
    // Two places know these lengths: the component's mask and the database package. A bank whose
    // length is changed in one of them fails here until the other follows.
    const Caso casos[] = {{"001", 17}, {"104", 17}, {"237", 11}, {"741", 11}, {"107", 11}, {"033", 12}, {"341", 8}, {"756", 7}, {"422", 10}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco);
        boleto::CobreBemXLocal componente(QString::fromLatin1(c.banco));
        EXPECT_EQ(componente.MascaraNossoNumero(), c.tamanho);
        // The package takes the code as a number, so "033" is passed as 33 while the component is
        // given the text with its zero.
        EXPECT_EQ(coluna("SELECT korva_fin.pkg_titulo_receber.tamanho_nosso_numero(:1) FROM DUAL", {QString::fromLatin1(c.banco).toInt()}).toInt(),
                  c.tamanho);
    }
}

} // namespace
