// Payment receipts of the titles chosen in the title list, in each layout, on the demo
// database: one receipt per supplier or per title, the amount received and its words, the
// day's payments of layouts C and D, and the refusals.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_DataPagamento.h"
#include "platform/db/Connection.h"
#include "platform/report/Document.h"
#include "platform/text/Words.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/U_KORVA.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

class Recibos : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
    }
    TF_Titulo_Pagar_DataPagamento& d() { return *lista->component<TF_Titulo_Pagar_DataPagamento>("F_Titulo_Pagar_DataPagamento"); }
    double chave(const QString& onde)
    {
        return conn().scalar(QStringLiteral("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE ") + onde).toDouble();
    }
    // The titles chosen, under key 0 as the list stores them.
    void escolhe(const std::vector<double>& chaves)
    {
        LimpaClausulaIn(0);
        for (double k : chaves) InsereClausulaIn(0, k);
    }
    QStringList textos()
    {
        QStringList t;
        const report::Document doc = d().Recibo().run();
        for (const auto& p : doc.pages) t << p.texts();
        return t;
    }
    int recibos() { return d().ppRecibo().rowCount(); }

    std::unique_ptr<TF_Titulo_Pagar> lista;
};

TEST_F(Recibos, UmPorFornecedorNosLeiautesDeBaF_UmPorTituloNoA)
{
    // Invoice 3's title (partly paid), the paid advance of supplier 101 and invoice 2's paid title.
    const double nota3 = chave("sequencial_nota_entrada = 3"), adiantamento = chave("numero_titulo = 'ADT-0007'"),
                 nota2 = chave("sequencial_nota_entrada = 2");
    escolhe({nota3, adiantamento, nota2});
    const int fornecedores = conn().scalar("SELECT COUNT(DISTINCT codigo_fornecedor) FROM korva_fin.titulo_pagar"
                                           " WHERE sequencial_titulo_pagar IN (:1, :2, :3)", {nota3, adiantamento, nota2}).toInt();
    for (const char* layout : {"LAYOUT_B", "LAYOUT_E", "LAYOUT_F"}) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(d().MontaRecibo(QString::fromLatin1(layout), nota3), QString());
        EXPECT_EQ(recibos(), fornecedores);
        const QStringList t = textos();
        EXPECT_TRUE(t.contains(QStringLiteral("1ª Via")));
        EXPECT_TRUE(t.contains(QStringLiteral("2ª Via")));
        EXPECT_EQ(t.contains(QStringLiteral("Vencimento(s):")), QLatin1String(layout) == QLatin1String("LAYOUT_E"));
    }
    for (const char* layout : {"", "LAYOUT_X"}) {
        ASSERT_EQ(d().MontaRecibo(QString::fromLatin1(layout), nota3), QString());
        EXPECT_EQ(recibos(), 3);
        EXPECT_TRUE(textos().contains(QStringLiteral("R E C I B O")));
    }
}

TEST_F(Recibos, ValorRecebidoEPorExtensoDizemOMesmo)
{
    // 300 paid of invoice 3's title: the receipt says 300,00 in figures and in words.
    const double nota3 = chave("sequencial_nota_entrada = 3");
    escolhe({nota3});
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_B"), nota3), QString());
    const QStringList t = textos();
    EXPECT_TRUE(t.contains(QStringLiteral("300,00")));
    EXPECT_TRUE(t.contains(QLatin1Char('(') + text::amountInWords(300) + QLatin1Char(')')));
    // An open title ends its layout-F receipt without the full discharge.
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), nota3), QString());
    const QString aberto = textos().join(QLatin1Char(' '));
    EXPECT_TRUE(aberto.contains(QStringLiteral("Por ser verdade, firmo o presente recibo.")));
    EXPECT_FALSE(aberto.contains(QStringLiteral("quitação")));
    escolhe({chave("sequencial_nota_entrada = 2")});
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), chave("sequencial_nota_entrada = 2")), QString());
    EXPECT_TRUE(textos().join(QLatin1Char(' ')).contains(QStringLiteral("irrevogável quitação")));
    // A title without payments is refused.
    const double semPagamento = chave("sequencial_nota_entrada = 1");
    escolhe({semPagamento});
    const QString numero = conn().scalar("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {semPagamento}).toString();
    EXPECT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_B"), semPagamento), QStringLiteral("Não existe pagamento para o título %1!").arg(numero));
}

// Layout F states the company's CNPJ (a person's CPF) and state registration formatted, and its
// street and city lines under one "Endereço"; the other layouts keep them as stored, the street
// line named "Filial".
TEST_F(Recibos, LeiauteFComDocumentosDaEmpresaFormatadosEUmSoEndereco)
{
    const double nota3 = chave("sequencial_nota_entrada = 3");
    escolhe({nota3});
    const QVariant empresa = conn().scalar("SELECT codigo_empresa FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {nota3});
    struct Caso {
        const char* tipo;
        const char* cgc;
        const char* layout;
        const char* cnpj;
        const char* inscricao;
        bool filial;
    };
    const Caso casos[] = {
        {"J", "11222333000181", "LAYOUT_F", "11.222.333/0001-81", "28.345.678-9", false},
        {"F", "12345678909", "LAYOUT_F", "123.456.789-09", "283456789", false},
        {"F", "123.456.789-09", "LAYOUT_F", "123.456.789-09", "283456789", false},
        {"J", "11222333000181", "LAYOUT_B", "11222333000181", "283456789", true},
        {"J", "11222333000181", "LAYOUT_E", "11222333000181", "283456789", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.cgc);
        conn().execute("UPDATE korva_fis.empresa SET tipo_pessoa = :1, cgc = :2, inscricao_estadual = '283456789', uf = 'MS',"
                       " endereco = 'RUA DAS PALMEIRAS', numero = '120', cidade = 'DOURADOS', cep = '79800-000' WHERE codigo_empresa = :3",
                       {QString::fromLatin1(c.tipo), QString::fromLatin1(c.cgc), empresa});
        ASSERT_EQ(d().MontaRecibo(QString::fromLatin1(c.layout), nota3), QString());
        d().ppRecibo().first();
        EXPECT_EQ(d().ppRecibo().value(QStringLiteral("CNPJ_EMPRESA")).toString(), QString::fromLatin1(c.cnpj));
        EXPECT_EQ(d().ppRecibo().value(QStringLiteral("INSCRICAO_EMPRESA")).toString(), QString::fromLatin1(c.inscricao));
        const QStringList t = textos();
        EXPECT_EQ(t.contains(QStringLiteral("Filial")), c.filial);
        EXPECT_EQ(t.count(QStringLiteral("Endereço")), 4);   // the company's and the payee's, in both copies
        EXPECT_TRUE(t.contains(QStringLiteral("RUA DAS PALMEIRAS, 120")));
        EXPECT_TRUE(t.contains(QStringLiteral("DOURADOS-79800-000")));
    }
}

// The payee's CPF/CNPJ of the per-supplier receipts is formatted by its person type, whatever
// way it is stored.
TEST_F(Recibos, DocumentoDoRecebedorFormatadoPeloTipoDePessoa)
{
    const double nota3 = chave("sequencial_nota_entrada = 3");
    escolhe({nota3});
    const QVariant fornecedor = conn().scalar("SELECT codigo_fornecedor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {nota3});
    struct Caso {
        const char* tipo;
        const char* cgc;
        const char* documento;
    };
    const Caso casos[] = {
        {"J", "11222333000181", "11.222.333/0001-81"},
        {"J", "11.222.333/0001-81", "11.222.333/0001-81"},
        {"F", "12345678909", "123.456.789-09"},
        {"F", "123.456.789-09", "123.456.789-09"},
    };
    for (const char* layout : {"LAYOUT_B", "LAYOUT_F"})
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(layout) + " " + c.cgc);
            conn().execute("UPDATE korva_mat.fornecedor SET tipo_pessoa = :1, cgc = :2 WHERE codigo_fornecedor = :3",
                           {QString::fromLatin1(c.tipo), QString::fromLatin1(c.cgc), fornecedor});
            ASSERT_EQ(d().MontaRecibo(QString::fromLatin1(layout), nota3), QString());
            d().ppRecibo().first();
            EXPECT_EQ(d().ppRecibo().value(QStringLiteral("DOCUMENTO")).toString(), QString::fromLatin1(c.documento));
        }
}

TEST_F(Recibos, LeiauteAComMultaUmaVezEMoraPorDia)
{
    // Invoice 3's title: original due date 15 days ago, fine 25 and 1.50 a day.
    const double nota3 = chave("sequencial_nota_entrada = 3");
    escolhe({nota3});
    ASSERT_EQ(d().MontaRecibo(QString(), nota3), QString());
    d().ppRecibo().first();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("ACRESCIMOS")).toString(), QStringLiteral("47,50"));
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("REFERENTE")).toString(),
              conn().scalar("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {nota3}).toString());
    EXPECT_TRUE(d().ppRecibo().value(QStringLiteral("RECEBEMOS_DE")).toString().startsWith(QStringLiteral("Recebemos de FRIGORIFICO")));
}

TEST_F(Recibos, PagamentoDoDiaTotalParcialOuFinal)
{
    struct Caso { int qtd; bool naData; const char* texto; };
    const Caso casos[] = {{1, true, "referente ao pagamento total do(s):"}, {1, false, "referente ao pagamento parcial do(s):"},
                          {2, true, "referente ao pagamento final do(s):"}, {2, false, "referente ao pagamento parcial do(s):"},
                          {0, true, ""}};
    for (const Caso& c : casos) EXPECT_EQ(TF_Titulo_Pagar_DataPagamento::TextoReferencia(c.qtd, c.naData), QString::fromUtf8(c.texto));
    // Invoice 3's title: 300 on one day, not its settlement: partial, 300 received.
    const double nota3 = chave("sequencial_nota_entrada = 3");
    escolhe({nota3});
    d().component<ui::DateEdit>("data_pagamento")->setDate(QDate::currentDate().addDays(-5));
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_C"), nota3), QString());
    d().ppRecibo().first();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("REFERENTE")).toString(), QStringLiteral("referente ao pagamento parcial do(s):"));
    EXPECT_DOUBLE_EQ(d().v_valor_titulo(), 300);
    EXPECT_TRUE(d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString().startsWith(QStringLiteral("PIX do Banco 237")));
    // Invoice 2's title, paid once on its settlement date: total. Layout D: one copy.
    const double nota2 = chave("sequencial_nota_entrada = 2");
    escolhe({nota2});
    d().component<ui::DateEdit>("data_pagamento")->setDate(QDate::currentDate().addDays(-2));
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_D"), nota2), QString());
    d().ppRecibo().first();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("REFERENTE")).toString(), QStringLiteral("referente ao pagamento total do(s):"));
    EXPECT_FALSE(textos().contains(QStringLiteral("2ª Via")));
    // A day without payments of the title lists nothing.
    d().component<ui::DateEdit>("data_pagamento")->setDate(QDate::currentDate().addDays(-1));
    EXPECT_FALSE(d().MontaRecibo(QStringLiteral("LAYOUT_D"), nota2).isEmpty());
}

// Title HIST-0031: 200.00 paid by transfer, 150.00 and 80.00 by statements, 100.00 waiting
// for approval and 250.00 paid and reversed. The receipts state the 430.00 that stayed paid;
// a statement payment's line names the title instead of a bank.
TEST_F(Recibos, PagamentosPorFaturaEntramNoReciboSemBanco)
{
    const double hist = chave("numero_titulo = 'HIST-0031'");
    escolhe({hist});
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_B"), hist), QString());
    d().ppRecibo().first();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("VALOR_RECEBIDO")).toString(), QStringLiteral("430,00"));
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("EXTENSO")).toString(), QLatin1Char('(') + text::amountInWords(430) + QLatin1Char(')'));

    struct Caso { const char* layout; int dias; double recebido; QString pagamentos; };
    const Caso casos[] = {
        {"LAYOUT_C", -7, 150, QStringLiteral("TRANSFERENCIA BANCARIA Nº (DUP) HIST-0031 no valor de R$150,00")},
        {"LAYOUT_C", -9, 200, QStringLiteral("TRANSFERENCIA BANCARIA Nº TED 90412 do Banco 237 - BANCO BRADESCO S.A. no valor de R$200,00")},
        {"LAYOUT_C", -5, 0, QString()},   // the reversed payment is no payment of the day
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dias);
        d().component<ui::DateEdit>("data_pagamento")->setDate(QDate::currentDate().addDays(c.dias));
        const QString recusa = d().MontaRecibo(QString::fromLatin1(c.layout), hist);
        if (c.pagamentos.isEmpty()) {
            EXPECT_FALSE(recusa.isEmpty());
            continue;
        }
        ASSERT_EQ(recusa, QString());
        d().ppRecibo().first();
        EXPECT_DOUBLE_EQ(d().v_valor_titulo(), c.recebido);
        EXPECT_EQ(d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString(), c.pagamentos);
        EXPECT_EQ(d().ppRecibo().value(QStringLiteral("REFERENTE")).toString(), QStringLiteral("referente ao pagamento parcial do(s):"));
    }
    // Layout F lists every payment in date order: the transfer, then both statements.
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), hist), QString());
    d().ppRecibo().first();
    const QStringList linhas = d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString().split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("TED 90412")));
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("(DUP) HIST-0031")) && linhas[1].contains(QStringLiteral("150,00")));
    EXPECT_TRUE(linhas[2].contains(QStringLiteral("(DUP) HIST-0031")) && linhas[2].contains(QStringLiteral("80,00")));

    // The list's button proposes the latest payment, also when it was a statement payment.
    conn().execute("UPDATE korva.config_korva SET imprime_recibo_pagar = 'LAYOUT_D'");
    lista->AbrePorChave(hist);
    lista->component<ui::Grid>("DBGrid1")->selectAll();
    QDate proposta;
    tui::modal().when("F_Titulo_Pagar_DataPagamento", [&](ui::Form&) {
        proposta = d().component<ui::DateEdit>("data_pagamento")->date();
        return ModalResult::Cancel;
    });
    lista->B_ReciboClick();
    EXPECT_EQ(proposta, QDate::currentDate().addDays(-6));
}

TEST_F(Recibos, FormasDePagamentoDoLeiauteFNomeiamOMovimentoBancario)
{
    // HIST-0031's transfer moved the bank under movement kind 2; a statement payment names the
    // title's species and number.
    const double hist = chave("numero_titulo = 'HIST-0031'");
    conn().execute("UPDATE korva_fin.movimento_bancario SET documento = 'DOC 555' WHERE sequencial_movimento = 1001");
    escolhe({hist});
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), hist), QString());
    d().ppRecibo().first();
    const QStringList linhas = d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString().split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("Documento: (2) DOC 555"))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].contains(QStringLiteral("Documento: (DUP) HIST-0031"))) << linhas[1].toStdString();
    // An advance's compensation counts in the amount received, so it is listed too.
    conn().execute("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
                   " codigo_tipo_baixa, documento) VALUES (9100, :1, TRUNC(SYSDATE) - 1, 20, 40, 'ADT 7')", {hist});
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), hist), QString());
    d().ppRecibo().first();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("VALOR_RECEBIDO")).toString(), QStringLiteral("450,00"));
    const QString formas = d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString();
    EXPECT_EQ(formas.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(formas.contains(QStringLiteral("COMPENSACAO DE ADIANTAMENTO"))) << formas.toStdString();
}

// Payment runs of supplier 161: run 501 paid TRX-0041 (800.00) and 500.00 of TRX-0042, run
// 502 the other 700.00 of TRX-0042. With the flag other than "N" a caller stores the runs
// under keys 12 (payments) and 99 (liquid values); every title gets its own receipt.
TEST_F(Recibos, TransacoesDePagamentoDaoUmReciboPorTitulo)
{
    const double t41 = chave("numero_titulo = 'TRX-0041'"), t42 = chave("numero_titulo = 'TRX-0042'");
    auto palavras = [](double v) { return QLatin1Char('(') + text::amountInWords(v) + QLatin1Char(')'); };
    struct Recibo { const char* titulos; const char* valor; double extenso; };
    struct Caso {
        const char* flag;
        const char* layout;
        std::vector<double> titulos, chave12, chave99;
        std::vector<Recibo> recibos;   // empty: refused
    };
    const Caso casos[] = {
        {"S", "LAYOUT_B", {t41, t42}, {501}, {501}, {{"TRX-0041", "800,00", 800}, {"TRX-0042", "500,00", 500}}},
        {"S", "LAYOUT_E", {t42}, {502}, {502}, {{"TRX-0042", "700,00", 700}}},
        {"S", "LAYOUT_B", {t42}, {501, 502}, {501, 502}, {{"TRX-0042", "1.200,00", 1200}}},
        // the payments come from key 12, the words from the liquid values of key 99
        {"S", "LAYOUT_B", {t42}, {501}, {502}, {{"TRX-0042", "500,00", 700}}},
        // the first receipt must state a payment of the runs
        {"S", "LAYOUT_B", {t41, t42}, {502}, {502}, {}},
        {"S", "LAYOUT_B", {t41}, {}, {}, {}},
        // with "N" the runs do not matter: one receipt for the supplier, everything paid
        {"N", "LAYOUT_B", {t41, t42}, {502}, {502}, {{"TRX-0041, TRX-0042", "2.000,00", 2000}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.layout + " " + std::to_string(c.chave12.size()) + "/" + std::to_string(c.chave99.size()));
        escolhe(c.titulos);
        LimpaClausulaIn(12);
        for (double k : c.chave12) InsereClausulaIn(12, k);
        LimpaClausulaIn(99);
        for (double k : c.chave99) InsereClausulaIn(99, k);
        d().setV_lista_valor_liquidado(QString::fromLatin1(c.flag));
        const QString recusa = d().MontaRecibo(QString::fromLatin1(c.layout), c.titulos.front());
        if (c.recibos.empty()) {
            EXPECT_EQ(recusa, QStringLiteral("Não existe pagamento para o título %1!")
                                  .arg(conn().scalar("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1",
                                                     {c.titulos.front()}).toString()));
            continue;
        }
        ASSERT_EQ(recusa, QString());
        ASSERT_EQ(recibos(), int(c.recibos.size()));
        d().ppRecibo().first();
        for (const Recibo& r : c.recibos) {
            EXPECT_EQ(d().ppRecibo().value(QStringLiteral("TITULOS")).toString(), QString::fromLatin1(r.titulos));
            EXPECT_EQ(d().ppRecibo().value(QStringLiteral("VALOR_RECEBIDO")).toString(), QString::fromLatin1(r.valor));
            EXPECT_EQ(d().ppRecibo().value(QStringLiteral("EXTENSO")).toString(), palavras(r.extenso));
            d().ppRecibo().next();
        }
    }

    // Layout F lists the payment forms of the runs under key 12 only.
    struct Formas { std::vector<double> chave12; QStringList documentos; };
    const Formas formas[] = {{{502}, {"PIX 7730"}}, {{501}, {"TED 91001"}}, {{501, 502}, {"TED 91001", "PIX 7730"}}};
    d().setV_lista_valor_liquidado(QStringLiteral("S"));
    escolhe({t42});
    for (const Formas& f : formas) {
        LimpaClausulaIn(12);
        for (double k : f.chave12) InsereClausulaIn(12, k);
        ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), t42), QString());
        d().ppRecibo().first();
        const QStringList linhas = d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString().split(QLatin1Char('\n'));
        ASSERT_EQ(linhas.size(), f.documentos.size());
        for (int i = 0; i < linhas.size(); ++i) EXPECT_TRUE(linhas[i].contains(f.documentos[i])) << linhas[i].toStdString();
    }
    // With "N" an abatement occurrence counts as paid and stands among the payment forms.
    conn().execute("INSERT INTO korva_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,"
                   " data, usuario, complemento, data_criacao) VALUES (9001, 2, :1, TRUNC(SYSDATE) - 2, 'KORVA', '50', SYSDATE)", {t42});
    d().setV_lista_valor_liquidado(QStringLiteral("N"));
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), t42), QString());
    d().ppRecibo().first();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("VALOR_RECEBIDO")).toString(), QStringLiteral("1.250,00"));
    const QStringList comOcorrencia = d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString().split(QLatin1Char('\n'));
    ASSERT_EQ(comOcorrencia.size(), 3);
    EXPECT_TRUE(comOcorrencia[0].contains(QStringLiteral("TED 91001")));
    EXPECT_TRUE(comOcorrencia[1].startsWith(QStringLiteral("Tipo: ABATIMENTO CONCEDIDO")) && comOcorrencia[1].contains(QStringLiteral("(OCOR.)"))
                && comOcorrencia[1].contains(QStringLiteral("50,00")))
        << comOcorrencia[1].toStdString();
    EXPECT_TRUE(comOcorrencia[2].contains(QStringLiteral("PIX 7730")));
    // A run's receipt counts neither the abatement nor its line.
    d().setV_lista_valor_liquidado(QStringLiteral("S"));
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_F"), t42), QString());
    d().ppRecibo().first();
    EXPECT_FALSE(d().ppRecibo().value(QStringLiteral("PAGAMENTOS")).toString().contains(QStringLiteral("(OCOR.)")));

    // Layouts C and D list the day's payments of the title, one receipt per title.
    LimpaClausulaIn(12);
    InsereClausulaIn(12, 501);
    escolhe({t41, t42});
    d().component<ui::DateEdit>("data_pagamento")->setDate(QDate::currentDate().addDays(-3));
    ASSERT_EQ(d().MontaRecibo(QStringLiteral("LAYOUT_D"), t41), QString());
    EXPECT_EQ(recibos(), 2);
    d().ppRecibo().first();
    d().ppRecibo().next();
    EXPECT_EQ(d().ppRecibo().value(QStringLiteral("REFERENTE")).toString(), QStringLiteral("referente ao pagamento parcial do(s):"));
    EXPECT_DOUBLE_EQ(d().v_valor_titulo(), 500);
}

TEST_F(Recibos, DataDoDialogo)
{
    struct Caso { QDate data; bool vale; };
    const QDate hoje = QDate::currentDate();
    const Caso casos[] = {{hoje, true}, {QDate(1970, 1, 1), true}, {QDate(1969, 12, 31), false}, {hoje.addDays(3650), true},
                          {hoje.addDays(3651), false}, {QDate(), false}};
    for (const Caso& c : casos) {
        d().component<ui::DateEdit>("data_pagamento")->setDate(c.data);
        EXPECT_EQ(d().DataDoRecibo().isValid(), c.vale) << c.data.toString().toStdString();
    }
    d().component<ui::DateEdit>("data_pagamento")->setDate(QDate());
    tui::dialogs().expect(MsgKind::Error, "Informe uma data válida !");
    d().B_OKClick();
    EXPECT_NE(d().modalResult(), ModalResult::Ok);
    EXPECT_EQ(TF_Titulo_Pagar_DataPagamento::DataPorExtenso(QDate(2026, 3, 9)), QStringLiteral("9 de março de 2026"));
}

TEST_F(Recibos, BotaoDaListaPedeSelecaoEDataEMostraORecibo)
{
    const double nota3 = chave("sequencial_nota_entrada = 3");
    lista->AbrePorChave(nota3);
    lista->component<ui::Grid>("DBGrid1")->clearSelection();
    tui::dialogs().expect(MsgKind::Information, "ATENÇÃO: É necessário selecionar o(s) Título(s) !");
    lista->B_ReciboClick();
    // Layout C asks the day, proposing the title's last payment.
    conn().execute("UPDATE korva.config_korva SET imprime_recibo_pagar = 'LAYOUT_C'");
    lista->component<ui::Grid>("DBGrid1")->selectAll();
    QDate proposta;
    tui::modal().when("F_Titulo_Pagar_DataPagamento", [&](ui::Form&) {
        proposta = d().component<ui::DateEdit>("data_pagamento")->date();
        d().B_OKClick();
        return ModalResult::Ok;
    });
    bool previa = false;
    tui::modal().when("F_Preview", [&](ui::Form&) {
        previa = true;
        return ModalResult::Ok;
    });
    lista->B_ReciboClick();
    EXPECT_EQ(proposta, QDate::currentDate().addDays(-5));
    EXPECT_TRUE(previa);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 0").toInt(), 1);
    // A title never paid: no day to propose.
    lista->AbrePorChave(chave("sequencial_nota_entrada = 1"));
    lista->component<ui::Grid>("DBGrid1")->selectAll();
    tui::dialogs().expect(MsgKind::Warning, "Não existe Pagamento nesta data!");
    lista->B_ReciboClick();
}

} // namespace
