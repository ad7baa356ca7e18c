// The customers' shipping files after a load's send: the five kinds as queued attachments
// (bytes in the Windows code page, CR LF), the layout checks, the red lines of a customer
// without data or address, and the layout's fields kept out of the statement.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/gerenciador/ArquivoExpedicao.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using edoc::EnvioArquivoExpedicao;
using platform::ui::ResultColor;

namespace {

// Splits the sender's log by colour into two lists and gives it a temporary folder to write in.
// gtest builds the fixture anew for every test, so the lists start empty there, but inside a test
// they pile up from one send to the next.
class ArquivoExpedicaoTest : public korva::test::BizDbTest {
protected:
    QTemporaryDir pasta;
    QStringList vermelhas, pretas;

    // The callback keeps this, so a sender must not outlive the fixture. Red lines go to vermelhas
    // and lines of whatever other colour to pretas.
    EnvioArquivoExpedicao envio()
    {
        return EnvioArquivoExpedicao(
            [this](const QString& t, ResultColor c) { (c == ResultColor::Red ? vermelhas : pretas) << t; }, pasta.path());
    }

    // An authorised NF-e of company 2 for the demo customer `entidade`, its order holding
    // `caixas` boxes read at the dock.
    double nfe(int id, int entidade, int caixas = 2)
    {
        // The document number is the id plus 1000, and that number shows up in the file name: id
        // 98001 gives EXPEDICAO_NF99001.
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, situacao, numero_documento, serie,"
                                      " id_entidade_dest, nome_dest) VALUES (:1, 2, 'A', :2, '1', :3, 'CLIENTE')"),
                       {id, id + 1000, entidade});
        conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente)"
                                      " VALUES (:1, :2, 2, :3)"),
                       {id, id + 5000, entidade});
        conn().execute(QStringLiteral("INSERT INTO korva_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie, situacao,"
                                      " sequencial_pedido, id_nota_fiscal) VALUES (:1, 2, :2, '1', 'I', :1, :1)"),
                       {id, id + 1000});
        // The item takes the order's key too, so a test can reach the boxes of NF-e 9101 by
        // sequencial_item_pedido = 9101.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto)"
                                      " VALUES (:1, :1, 9601)"),
                       {id});
        // Three weights, so caixas may be 3 at most; a fourth box would read past the array. They
        // are texts because they are spliced into the statement as number literals.
        const char* const pesos[] = {"12.5", "8.25", "1000"};
        // Box k gets key id * 10 + k, a number padded to four digits and a production date k days
        // after 1 December. Id 98001 gives 980010 with CX0001, 12.5 and 20261201, then 980011 with
        // CX0002, 8.25 and 20261202.
        for (int k = 0; k < caixas; ++k)
            conn().execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa, peso,"
                                          " data_producao) VALUES (:1, :2, :3, %1, DATE '2026-12-01' + %2)")
                               .arg(QString::fromLatin1(pesos[k])).arg(k),
                           {id * 10 + k, id, QStringLiteral("CX%1").arg(k + 1, 4, 10, QLatin1Char('0'))});
        return id;
    }

    // Runs one send over a selection that carries just the key, so the sender has to find the
    // customer, order and layout by itself. Each call builds a new sender, and nothing held in the
    // object passes from one send to the next.
    void envia(double idNota)
    {
        platform::db::Query selecao(QStringLiteral("SELECT ID_NOTA_FISCAL FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :id"));
        selecao.paramByName(QStringLiteral("id")).setAsFloat(idNota);
        selecao.open();
        envio().enviarArquivoExpedicao(selecao);
    }

    // chave is text, so the number goes through qint64 to print as plain digits; a double of seven
    // digits or more could come out in exponent form and match nothing.
    int fila(double idNota)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.notificacao WHERE tabela = 'KORVA_NFE.NOTA_FISCAL' AND chave = :1"),
                             {QString::number(qint64(idNota))}).toInt();
    }
};

TEST_F(ArquivoExpedicaoTest, EachLayoutKindQueuesItsFileToTheCustomersBillingAddress)
{
    struct Caso {
        int cliente;
        const char* arquivo;
        QByteArray bytes;
    };
    // The comma kind writes weights with a decimal point, since the comma parts its fields, while
    // the semicolon kind keeps the decimal comma. The fixed-width kind has no separator: the box
    // is padded to 10 places, the weight takes 11 and the date 8. JSON leaves the weight an
    // unpadded number and ends the whole array with a single CR LF, and the CSV kind adds a header
    // row.
    const Caso casos[] = {
        {9681, "EXPEDICAO_NF99001.txt", "CX0001,0000012.500,20261201\r\nCX0002,0000008.250,20261202\r\n"},
        {9682, "EXPEDICAO_NF99002.txt", "CX0001;0000012,500;20261201\r\nCX0002;0000008,250;20261202\r\n"},
        {9683, "EXPEDICAO_NF99003.txt", "CX0001    0000012,50020261201\r\nCX0002    0000008,25020261202\r\n"},
        {9684, "EXPEDICAO_NF99004.json",
         "[{\"Caixa\":\"CX0001\",\"Peso\":12.5,\"Data Producao\":\"20261201\"},"
         "{\"Caixa\":\"CX0002\",\"Peso\":8.25,\"Data Producao\":\"20261202\"}]\r\n"},
        {9685, "EXPEDICAO_NF99005.csv", "Caixa;Peso;Data Producao\r\nCX0001;0000012,500;20261201\r\nCX0002;0000008,250;20261202\r\n"},
    };
    // Counted up before use, so the cases must stay in the order of their file names: the first
    // one runs as 98001 and expects NF99001.
    int id = 98000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const double nota = nfe(++id, c.cliente);
        envia(nota);
        EXPECT_TRUE(vermelhas.isEmpty()) << vermelhas.join(u'\n').toStdString();
        ASSERT_EQ(fila(nota), 1);
        const QString chave = QString::number(id);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT n.destinatario || '|' || n.remetente || '|' || n.assunto || '|' || n.id_processo_notificacao"
                                               " || '|' || n.codigo_empresa || '|' || a.nome_arquivo FROM korva.notificacao n"
                                               " JOIN korva.notificacao_anexo a ON a.id_notificacao = n.id_notificacao WHERE n.chave = :1"),
                                {chave}).toString(),
                  QStringLiteral("expedicao%1@cliente.com.br|expedicao@valeverde.com.br|Arquivo da expedição do pedido %2|7|2|")
                          .arg(c.cliente - 9680).arg(id + 5000)
                      + QString::fromLatin1(c.arquivo));
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT a.anexo FROM korva.notificacao n JOIN korva.notificacao_anexo a"
                                               " ON a.id_notificacao = n.id_notificacao WHERE n.chave = :1"),
                                {chave}).toByteArray(),
                  c.bytes);
        // The file is a step on the way to the attachment and has to be gone from the folder once
        // it is queued.
        EXPECT_FALSE(QDir(pasta.path()).exists(QString::fromLatin1(c.arquivo))) << "the file stays behind";
        EXPECT_TRUE(pretas.contains(QStringLiteral("Envio de email com o Layout da Expedição finalizado.")));
        // Without this the closing line of the previous customer would satisfy the check for the
        // next one.
        pretas.clear();
    }
}

struct CasoSemArquivo {
        const char* nome;
        const char* preparo;   // run before the send, on customer 9681 and its NF-e 9101 (layout 1, kind T)
        int linhas;            // notifications queued
    const char* vermelha;  // start of the red line, empty for none
};

// The silent cases are the customer who declined the file and the unknown kind with an address.
// With an unknown kind and no address the missing address is still reported, so that check does
// not depend on the kind. In the last case the two spaces after campo are where the column label
// would stand; it is empty because no column had been reached. 10101 is NF-e 9101 plus 1000.
const CasoSemArquivo kCasosSemArquivo[] = {
        {"inactive layout", "UPDATE korva_fin.cliente SET id_layout_arquivo_exp_rec = 7 WHERE codigo_cliente = 9681", 0,
         "Arquivo Expedição não enviado porque o Layout 7 parametrizado nas Preferências do Cliente 9681 não está Ativo."},
        {"reception layout", "UPDATE korva_fin.cliente SET id_layout_arquivo_exp_rec = 6 WHERE codigo_cliente = 9681", 0,
         "Arquivo Expedição não enviado porque o Layout 6 parametrizado nas Preferências do Cliente 9681 não é do tipo Expedição."},
        {"customer who does not want it", "UPDATE korva_fin.cliente SET enviar_arquivo_expedicao_email = 0 WHERE codigo_cliente = 9681", 0, ""},
        {"no boxes read", "DELETE FROM korva_ven.item_pedido_lote WHERE sequencial_item_pedido = 9101", 0,
         "Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora"},
        {"no billing address", "DELETE FROM korva_ven.entidade_email WHERE id_entidade = 9681", 0,
         "Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento 10101!"},
        {"unknown kind still names the missing address",
         "BEGIN UPDATE korva_ven.layout_arquivo_exp_rec SET formato = 'X' WHERE id_layout_arquivo_exp_rec = 1;"
         " DELETE FROM korva_ven.entidade_email WHERE id_entidade = 9681; END;", 0,
         "Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento 10101!"},
        {"unknown kind with an address sends nothing", "UPDATE korva_ven.layout_arquivo_exp_rec SET formato = 'X' WHERE id_layout_arquivo_exp_rec = 1", 0, ""},
        {"no e-mail text for the company", "UPDATE korva_ven.parametros SET id_auto_texto_exped_fat_email = NULL WHERE codigo_empresa = 2", 0,
         "Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado!"},
        {"a field the shipping data lacks",
         "BEGIN INSERT INTO korva_ven.exp_expedicao_campos (campo, descricao) VALUES ('SENHA', 'Senha');"
         " UPDATE korva_ven.layout_exp_rec_campos SET campo = 'SENHA' WHERE id_layout_exp_rec_campos = 12; END;", 0,
         "Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o campo  com problema de formato."},
};

class ArquivoExpedicaoSemArquivo : public ArquivoExpedicaoTest, public ::testing::WithParamInterface<CasoSemArquivo> {};

TEST_P(ArquivoExpedicaoSemArquivo, ACustomerLeftWithoutAFileGetsItsRedLine)
{
    const CasoSemArquivo& c = GetParam();
    SCOPED_TRACE(c.nome);
    // Inserted before preparo runs, because the case without boxes deletes rows that nfe() has
    // just made.
    const double nota = nfe(9101, 9681);
    conn().execute(QString::fromUtf8(c.preparo));
    envia(nota);
    EXPECT_EQ(fila(nota), c.linhas);
    // An empty text marks a silent case, where a red line counts as a failure.
    if (*c.vermelha) {
        ASSERT_EQ(vermelhas.size(), 1) << vermelhas.join(u'\n').toStdString();
        EXPECT_TRUE(vermelhas[0].startsWith(QString::fromUtf8(c.vermelha))) << vermelhas[0].toStdString();
    } else {
        EXPECT_TRUE(vermelhas.isEmpty()) << vermelhas.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, ArquivoExpedicaoSemArquivo, ::testing::ValuesIn(kCasosSemArquivo));

// A header is the customer's own text: quotes and SQL in it reach the file as written, and
// the label of a failing column belongs to the file that failed.
TEST_F(ArquivoExpedicaoTest, HeadersStayOutOfTheStatementAndTheColumnLabelOfOneFileOnly)
{
    // Spliced into a statement as a column alias, this header would close the quoted name at its
    // double quote, add its own FROM and comment out the rest.
    conn().execute(QStringLiteral("UPDATE korva_ven.exp_expedicao_campos SET descricao = 'Peso\" FROM DUAL; --' WHERE campo = 'PESO'"));
    const double nota = nfe(9201, 9685);
    envia(nota);
    EXPECT_TRUE(vermelhas.isEmpty()) << vermelhas.join(u'\n').toStdString();
    // Splitting at the line feed leaves the carriage return on the first piece, hence the \r in
    // the expected text.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT a.anexo FROM korva.notificacao_anexo a JOIN korva.notificacao n ON n.id_notificacao = a.id_notificacao"
                                           " WHERE n.chave = '9201'")).toByteArray().split('\n').value(0),
              QByteArray("Caixa;Peso\" FROM DUAL; --;Data Producao\r"));

    // A mask the number cannot take fails the second column; the next customer's failure,
    // before any column, names none.
    conn().execute(QStringLiteral("UPDATE korva_ven.layout_exp_rec_campos SET campo = 'NUMERO_CAIXA', formato = '0000' WHERE id_layout_exp_rec_campos = 52"));
    // ABC under the mask 0000 is no number, so the file fails on the field that now stands second.
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido_lote SET numero_caixa = 'ABC' WHERE sequencial_item_pedido = 9201"));
    // One sender serves both files below; a label kept from the first failure would show up in the
    // second message.
    auto e = envio();
    platform::db::Query campos(QStringLiteral("SELECT C.CAMPO, D.DESCRICAO, C.FORMATO FROM korva_ven.layout_exp_rec_campos C"
                                              " JOIN korva_ven.v_exp_expedicao_campos_disp D ON D.CAMPO = C.CAMPO"
                                              " WHERE C.id_layout_arquivo_exp_rec = 5 ORDER BY C.ORDEM"));
    campos.open();
    e.gerarArquivoExpedicao(campos, QStringLiteral("10201"), 2, QStringLiteral("CLIENTE"), 5, nota, 9685);
    ASSERT_EQ(vermelhas.size(), 1);
    // The label joins the position and the header: field 52 is second in the layout and
    // NUMERO_CAIXA is headed Caixa.
    EXPECT_TRUE(vermelhas[0].contains(QStringLiteral("possui o campo 2 - Caixa com problema de formato."))) << vermelhas[0].toStdString();
    // A single field that the shipping data does not have, so the failure comes before a first
    // column is reached.
    platform::db::Query estranho(QStringLiteral("SELECT 'SENHA' CAMPO, 'Senha' DESCRICAO, 'X' FORMATO FROM DUAL"));
    estranho.open();
    e.gerarArquivoExpedicao(estranho, QStringLiteral("10201"), 2, QStringLiteral("CLIENTE"), 5, nota, 9685);
    ASSERT_EQ(vermelhas.size(), 2);
    EXPECT_TRUE(vermelhas[1].contains(QStringLiteral("possui o campo  com problema de formato."))) << vermelhas[1].toStdString();
    EXPECT_EQ(e.controlaExibicaoMSGExpedicao(), 0);
}

} // namespace
