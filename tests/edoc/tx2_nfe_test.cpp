// The TX2 writer and the NF-e builder on the demo database: the writer's rules, a whole
// document against its fixture (an import declaration with two additions, two
// instalments, a referenced key), and the builder's refusals.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/TX2NFe.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace edoc;
namespace db = platform::db;

namespace {

// Hands the opened query to the writer without stepping to a row first, and starts from an empty
// list, so what comes back is just what escreverTagsTX2 appended for this one statement.
QStringList escreve(const QString& sql)
{
    db::Query q(sql);
    q.open();
    QStringList l;
    escreverTagsTX2(l, q);
    return l;
}

TEST(EscritorTX2, UltimaColunaNuncaSaiNulaNaoGeraLinhaELinhasSeJuntam)
{
    // Not used by name again, but it must be built before the first escreve: the queries there are
    // made from SQL alone and name no connection.
    korva::test::BizDb banco;
    // Two columns go in and one line comes out, because the last column (chave) is never written
    // as a tag.
    EXPECT_EQ(escreve(QStringLiteral("SELECT 'a' cProd_I02, 'b' chave FROM dual")), QStringList{"CPROD_I02=a"})
        << "aliases travel upper case, as the database reports them";
    // A lone column is also the last one, so nothing is left to write.
    EXPECT_TRUE(escreve(QStringLiteral("SELECT 'a' cProd_I02 FROM dual")).isEmpty());
    // Four columns give two lines. Each of the two line feeds in xCampo turns into a space, the
    // NULL column gives no line, the single blank keeps its tag with nothing after the equals
    // sign, and chave drops out as the last column.
    EXPECT_EQ(escreve(QStringLiteral("SELECT 'um' || CHR(10) || CHR(10) || 'dois' xCampo, NULL vazio, ' ' cEAN_I03, 0 chave FROM dual")),
              (QStringList{"XCAMPO=um  dois", "CEAN_I03="}));
    QStringList lote;
    // The number is compared with the first one drawn and not with a literal, so the test does not
    // depend on where the numbering stands. Both calls share the list, and the first call's line
    // must stay at its head.
    const qint64 primeiro = gerarNumeroLote(lote);
    EXPECT_EQ(gerarNumeroLote(lote), primeiro + 1);
    EXPECT_EQ(lote.first(), QStringLiteral("NumLote=%1").arg(primeiro));
}

class ConstrutorTX2 : public korva::test::BizDbTest {
protected:
    // MIN makes the choice repeatable when company 1 has several notes in situation D. The other
    // tests start from this same note.
    qint64 idDigitacao()
    {
        return conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'D'"
                                            " AND codigo_empresa = 1")).toLongLong();
    }
    // The demo NF-e in typing with fixed dates, an import declaration on its first item and
    // a referenced key, so that its text can be compared with the fixture.
    qint64 documentoDoFixture()
    {
        const qint64 id = idDigitacao();
        // The fixture is fixed text, so every value set here has to match it. The key is also
        // compared by itself at the end of the test.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET data_emissao = TO_DATE('20/11/2026', 'DD/MM/YYYY'),"
                                      " data_saida_entrada = TO_DATE('20/11/2026', 'DD/MM/YYYY'), numero_documento = 41234,"
                                      " chave_acesso = '50261112345678000195550010000412341482135706' WHERE id_nota_fiscal = :1"),
                       {id});
        // Due dates are derived from the instalment number: 1 falls 30 days after the issue date
        // set above and 2 falls 60 days after it.
        conn().execute(QStringLiteral("UPDATE korva_nfe.duplicata SET data_vencimento = TO_DATE('20/11/2026', 'DD/MM/YYYY') + 30 * numero"
                                      " WHERE id_nota_fiscal = :1"),
                       {id});
        const qint64 item = conn().scalar(QStringLiteral("SELECT id_item_nota FROM korva_nfe.item_nota WHERE id_nota_fiscal = :1"
                                                         " AND numero_item = 1"), {id}).toLongLong();
        // The declaration belongs to an item and not to the note, hence the item id looked up
        // first. It goes in ahead of its additions, which carry the same item id.
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota_di (id_item_nota, numero_di, data_di, local_desembaraco,"
                                      " uf_desembaraco, data_desembaraco, via_transporte, valor_afrmm, forma_intermedio, codigo_exportador)"
                                      " VALUES (:1, '2612345678', TO_DATE('02/11/2026', 'DD/MM/YYYY'), 'PORTO DE SANTOS', 'SP',"
                                      " TO_DATE('05/11/2026', 'DD/MM/YYYY'), 1, 152.4, 1, 'EXP-77')"),
                       {item});
        // The additions differ by number and keep the same sequence of 1. The second placeholder
        // appears twice in the statement but takes one value, which gives the manufacturer codes
        // FAB-01 and FAB-02.
        for (int adicao : {1, 2})
            conn().execute(QStringLiteral("INSERT INTO korva_nfe.item_nota_di_adicao (id_item_nota, numero_adicao, sequencial_adicao,"
                                          " codigo_fabricante, valor_desconto) VALUES (:1, :2, 1, 'FAB-0' || :2, 0)"),
                           {item, adicao});
        conn().execute(QStringLiteral("INSERT INTO korva_nfe.nota_referenciada (id_nota_referenciada, id_nota_fiscal, tipo_referencia,"
                                      " chave_acesso) VALUES (korva_nfe.sq_nota_referenciada.NEXTVAL, :1, 3,"
                                      " '35261107526557000100550010000051231000012342')"),
                       {id});
        return id;
    }
};

TEST_F(ConstrutorTX2, DocumentoComDIDuasAdicoesDuasParcelasEReferenciaConfereComOFixture)
{
    const qint64 id = documentoDoFixture();
    GeradorTX2NFe gerador;
    ParametrosTX2NFe p;
    // Set explicitly because default parameters build a production document, as the next test
    // shows with TPAMB_B24=1.
    p.ambiente = QStringLiteral("H");
    const TX2NFe nfe = gerador.gera(id, p);
    QFile f(QStringLiteral(KORVA_EDOC_FIXTURES "/nfe_di_duplicatas_referencia.tx2"));
    // An assertion and not an expectation: without the fixture there is nothing to compare, so the
    // test stops here.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    // Text mode turns CRLF into a line feed, and trimming drops the final newline, which would
    // otherwise split into an extra empty line and break the comparison.
    const QStringList esperado = QString::fromUtf8(f.readAll()).trimmed().split(u'\n');
    EXPECT_EQ(nfe.linhas, esperado) << nfe.linhas.join(u'\n').toStdString();
    EXPECT_EQ(nfe.chaveAcesso, "50261112345678000195550010000412341482135706");
    // Generating also stores the text on the note. The stored form is the same lines joined by
    // line feeds, with none after the last.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT arquivo_tx2 FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString(),
              nfe.linhas.join(u'\n'));
}

TEST_F(ConstrutorTX2, ProducaoNaoTrocaADescricaoESoAPrimeiraObservacaoSai)
{
    const qint64 id = idDigitacao();
    // Two observations with orders 1 and 2 are stored so that the builder has a choice to make;
    // the one with order 1 must win.
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.obs_contribuinte (id_nota_fiscal, ordem, campo, texto) VALUES"
                                  " (:1, 1, 'EMPRESA', 'Frigorifico Vale Verde')"), {id});
    conn().execute(QStringLiteral("INSERT INTO korva_nfe.obs_contribuinte (id_nota_fiscal, ordem, campo, texto) VALUES"
                                  " (:1, 2, 'MAPA_PRECOCE', '1234')"), {id});
    GeradorTX2NFe gerador;
    const TX2NFe nfe = gerador.gera(id, ParametrosTX2NFe{});
    EXPECT_TRUE(nfe.linhas.contains(QStringLiteral("XPROD_I04=BOI GORDO PARA ABATE")));
    EXPECT_TRUE(nfe.linhas.contains(QStringLiteral("TPAMB_B24=1")));
    // filter matches part of a line, so a list of exactly one element proves both that EMPRESA is
    // written and that MAPA_PRECOCE is not.
    EXPECT_EQ(nfe.linhas.filter(QStringLiteral("XCAMPO_Z05=")), QStringList{"XCAMPO_Z05=EMPRESA"});
    // count compares whole lines, so this counts the commands that open an item and not tags that
    // happen to contain the word.
    EXPECT_EQ(nfe.linhas.count(QStringLiteral("INCLUIRITEM")), 3);
    EXPECT_EQ(nfe.linhas.count(QStringLiteral("INCLUIRCOBRANCA")), 3) << "the invoice and two instalments";
    EXPECT_TRUE(nfe.linhas.contains(QStringLiteral("CEAN_I03="))) << "an item without EAN writes the tag empty";
    // The search is by part of the line, so it would catch the tag whatever its suffix or value.
    EXPECT_FALSE(nfe.linhas.filter(QStringLiteral("HASHCSRT")).size()) << "the hash goes only when the company sends it";
}

TEST_F(ConstrutorTX2, RecusasDeixamSoOQueFoiEscrito)
{
    const qint64 id = idDigitacao();
    // One builder serves all three refusals, so a call that throws must leave it fit for the next.
    GeradorTX2NFe gerador;
    // The entry category that does not update stock needs a reversal movement type.
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N'"
                                  " WHERE sequencial_categoria_entrada = 1"));
    // A refusal throws and returns no document, so the lines written up to that point can be seen
    // only through this output argument.
    TX2NFe parcial;
    try {
        gerador.gera(id, ParametrosTX2NFe{}, &parcial);
        // Records the failure without leaving the test, so the refusals further down are still
        // checked.
        ADD_FAILURE() << "entry category accepted";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Tipo de Movimentação de Estorno(Saída) na Categoria da Nota!\rCategoria de "
                                                        "Entrada: 1-COMPRA DE GADO PARA ABATE")))
            << e.message().toStdString();
    }
    // The category check strikes after the opening command and before a second line is written.
    EXPECT_EQ(parcial.linhas, QStringList{"INCLUIR"});
    // With the flag still at N, this same refusal would come up again and hide the ones tested
    // next.
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'S'"));

    ParametrosTX2NFe pessoaFisica;
    pessoaFisica.tipoPessoa = QStringLiteral("F");
    // The inner catch checks the message and throws again for EXPECT_THROW to see. A catch alone
    // would pass silently if nothing were thrown.
    EXPECT_THROW(
        {
            try {
                gerador.gera(id, pessoaFisica);
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Atenção! Série 1 não permitida para emitente Pessoa Física. Para este tipo "
                                                      "de emitente utilize série entre 920 e 969"));
                throw;
            }
        },
        db::Error);

    // The parameters go back to the defaults below, so the series rule for a natural person does
    // not apply and the missing key is what stops the document.
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET chave_acesso = NULL WHERE id_nota_fiscal = :1"), {id});
    EXPECT_THROW(
        {
            try {
                gerador.gera(id, ParametrosTX2NFe{});
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
                throw;
            }
        },
        db::Error);
}

} // namespace
