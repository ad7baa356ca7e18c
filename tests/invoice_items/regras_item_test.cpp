// The entry-tax rules of an invoice item read from the invoice and item rows, without a window,
// on the demo database: the packaging invoice 4103 finds every rule for the boxes 1002, the
// cattle invoice 4100 finds only the IPI rule for the salt 1003.
#include "invoice_items/RegrasImpostoItem.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <memory>

using korva::test::BizDbTest;

namespace {

class RegrasDoItem : public BizDbTest {
protected:
    // The invoice's row as the editor holds it: the stored header with the party's state and
    // the company's; `derivados` stands for the list's derived columns of the party.
    std::unique_ptr<platform::db::Query> nota(int numero, int enquadramentoDerivado = 0)
    {
        auto q = std::make_unique<platform::db::Query>();
        q->sql().add(QStringLiteral(
            "SELECT n.sequencial_categoria_entrada, n.data_entrada, n.codigo_fornecedor, n.codigo_cliente,"
            " f.uf UF_CLIENTE_FORNECEDOR, 'MS' UF_EMPRESA, :2 ENQUADRAMENTO, :2 NATUREZA_ESTABELECIMENTO"
            " FROM korva_mat.nota_entrada n LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor"
            " WHERE n.codigo_empresa = 1 AND n.nota_entrada = :1"));
        q->params()[0].setAsFloat(numero);
        q->params()[1].setAsFloat(enquadramentoDerivado);
        q->open();
        EXPECT_FALSE(q->isEmpty()) << numero;
        return q;
    }
    std::unique_ptr<platform::db::Query> item(int material)
    {
        auto q = std::make_unique<platform::db::Query>();
        q->sql().add(QStringLiteral("SELECT codigo_material, id_classificacao_fiscal FROM korva_mat.material"
                                    " WHERE codigo_material = :1"));
        q->params()[0].setAsFloat(material);
        q->open();
        return q;
    }
    QString valorDe(const char* tabela, const char* coluna, const TRetornaRegra& regra)
    {
        return conn()
            .scalar(QStringLiteral("SELECT %2 FROM korva_fis.parametro_imp_ent_%1 WHERE id_parametro_imp_ent_%1 = :1")
                        .arg(QString::fromLatin1(tabela), QString::fromLatin1(coluna)),
                    {regra.first()})
            .toString();
    }
};

} // namespace

// The boxes of the packaging invoice: ICMS from the supplier's Simples Nacional enquadramento,
// IPI from the supplier's entity, PIS/COFINS of the classification; the cattle invoice's salt
// has only the IPI rule of its category.
TEST_F(RegrasDoItem, CadaImpostoTomaARegraDasChavesDaNotaEDoItem)
{
    struct Caso {
        int nota, material;
        const char* icms;   // the rule's situation, or "" for no rule
        const char* ipi;
        bool pis;
    };
    const Caso casos[] = {
        {4103, 1002, "090", "000", true},
        {4100, 1003, "", "002", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        const auto n = nota(c.nota);
        const auto i = item(c.material);
        const RegrasImpostoItem regras(*n, *i);
        const TRetornaRegra icms = regras.ICMS(), ipi = regras.IPI(), pis = regras.PISCOFINS();
        EXPECT_EQ(RegraEncontrada(icms), *c.icms != 0);
        if (RegraEncontrada(icms))
            EXPECT_EQ(icms[RegraICMS::codigo_situacao_tributaria].toString(), QString::fromLatin1(c.icms));
        else
            EXPECT_EQ(icms, TRetornaRegra{0});
        ASSERT_TRUE(RegraEncontrada(ipi));
        EXPECT_EQ(valorDe("ipi", "codigo_situacao_tributaria", ipi), QString::fromLatin1(c.ipi));
        EXPECT_EQ(RegraEncontrada(pis), c.pis);
    }
}

// The party is read from the supplier itself: a header whose derived columns say "no
// enquadramento" (a header not stored yet has none) still gets the Simples Nacional rule,
// and the IPI rule of the supplier's own entity.
TEST_F(RegrasDoItem, ParteVemDoFornecedorENaoDasColunasDaLista)
{
    const auto n = nota(4103, 0);
    const auto i = item(1002);
    const RegrasImpostoItem regras(*n, *i);
    EXPECT_EQ(regras.Parte().enquadramento, 2);
    EXPECT_EQ(regras.ICMS()[RegraICMS::codigo_situacao_tributaria].toString(), QStringLiteral("090"));
    const double entidade = conn()
                                .scalar(QStringLiteral("SELECT f.id_entidade FROM korva_mat.fornecedor f JOIN"
                                                       " korva_mat.nota_entrada n ON n.codigo_fornecedor = f.codigo_fornecedor"
                                                       " WHERE n.codigo_empresa = 1 AND n.nota_entrada = 4103"))
                                .toDouble();
    EXPECT_GT(entidade, 0);
    EXPECT_EQ(regras.Entidade(), int(entidade));
    EXPECT_EQ(valorDe("ipi", "aliquota", regras.IPI()).toDouble(), 5);
}

// With no supplier the entity is the customer's; with neither, none.
TEST_F(RegrasDoItem, SemFornecedorAEntidadeEDoCliente)
{
    const QVariant codigo = conn().scalar(QStringLiteral("SELECT MIN(codigo_cliente) FROM korva_fin.cliente"
                                                         " WHERE id_entidade IS NOT NULL"));
    ASSERT_FALSE(codigo.isNull());
    const QVariantList cliente = {codigo, conn().scalar(QStringLiteral("SELECT id_entidade FROM korva_fin.cliente"
                                                                       " WHERE codigo_cliente = :1"), {codigo})};
    struct Caso {
        QVariant fornecedor, cliente;
        double entidade;
    };
    const Caso casos[] = {{0, cliente[0], cliente[1].toDouble()}, {QVariant(), cliente[0], cliente[1].toDouble()}, {0, 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.cliente.toString() + QStringLiteral("/") + c.fornecedor.toString()).toStdString());
        platform::db::Query n;
        n.sql().add(QStringLiteral("SELECT :1 CODIGO_FORNECEDOR, :2 CODIGO_CLIENTE FROM DUAL"));
        n.params()[0].setValue(c.fornecedor);
        n.params()[1].setValue(c.cliente);
        n.open();
        EXPECT_DOUBLE_EQ(RegrasImpostoItem::EntidadeDaNota(n), c.entidade);
    }
}

// A failed lookup is raised, never answered as "no rule".
TEST_F(RegrasDoItem, ErroDoBancoNaBuscaESobeENaoViraFaltaDeRegra)
{
    const auto n = nota(4103);
    const auto i = item(1002);
    const RegrasImpostoItem regras(*n, *i);
    bizdb.renameTable(QStringLiteral("korva_fis.parametro_imp_ent_ipi"), QStringLiteral("parametro_imp_ent_ipi_x"));
    EXPECT_THROW(regras.IPI(), platform::db::Error);
    EXPECT_TRUE(RegraEncontrada(regras.ICMS()));
}
