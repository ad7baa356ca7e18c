// The accounting account of a cost commitment and the object a cost line takes from it,
// on the business database (accounts of their own, beside the demo's).
#include "shell/ContaContabil.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

namespace {

using contabil::ObjetoDaConta;

// Gives each test its own accounts 9801 to 9807, which differ in cost centre flag, number of cost
// objects and owning company. The expected values in both tests depend on these rows, so a change
// here must be carried into their tables.
class ContaDoEmpenho : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        // 11 'MANUTENCAO INDUSTRIAL' and 12 'ANTIGA GRAXARIA' are demo cost objects;
        // company 2 is a branch of company 1.
        for (const char* e : {"9801", "9802", "9803", "9804", "9806", "9807"})
            conn().execute("INSERT INTO korva_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, codigo_grupo_empenho)"
                           " VALUES (:1, 'CONTA DE TESTE', 1, 1, 1)", {QString::fromLatin1(e)});
        // The flag after the account number is possui_centro_custo, and the list holds the cost
        // objects tied to the account. 9801 has one object, 9802 has two, and 9803 has one but
        // with the flag at 0.
        conta(1, "9801", 1, {11});
        conta(1, "9802", 1, {11, 12});
        conta(1, "9803", 0, {11});
        conta(1, "9804", QVariant(), {});
        // 9805 is left out of the commitment inserts above, so the reading must report no account
        // although the account row exists.
        conta(1, "9805", 1, {11});                // an account without a commitment
        conta(1, "9806", 1, {12});                // the head office's only
        conta(1, "9807", 0, {});                  // both: the branch's own comes first
        conta(2, "9807", 1, {11});
    }
    // The flag is a QVariant so that a null one can be stored, as 9804 needs. An empty list writes
    // no object rows.
    void conta(int empresa, const char* numero, const QVariant& centro, std::initializer_list<int> objetos)
    {
        conn().execute("INSERT INTO korva_fis.conta_contabil (codigo_empresa, conta, descricao, possui_centro_custo)"
                       " VALUES (:1, :2, 'CONTA DE TESTE', :3)", {empresa, QString::fromLatin1(numero), centro});
        for (int o : objetos)
            conn().execute("INSERT INTO korva_fis.conta_contabil_objeto_custo (codigo_empresa, conta, codigo_objeto_custo)"
                           " VALUES (:1, :2, :3)", {empresa, QString::fromLatin1(numero), o});
    }
};

TEST_F(ContaDoEmpenho, LidaDaEmpresaOuDaMatrizComOObjetoUnico)
{
    struct Caso {
        const char* nome;
        QVariant empenho;
        double empresa;
        bool existe;
        // empresaConta is the company the account was found in, which may be the head office and
        // not the company asked for; 0 stands for no account.
        int empresaConta, centro, objetos;
        QVariant objeto;
        const char* descricao;
        ObjetoDaConta decisao;
    };
    // The object count alone does not decide: 9803 has one object, and its code and description
    // are read, but with the flag at 0 the decision is Nenhum. A null flag reads as 0. The
    // fallback goes one way: branch 2 gets 9806 from company 1, while company 1 asking for 9807
    // gets its own row and not the branch's.
    const Caso casos[] = {
        {"um objeto", "9801", 1, true, 1, 1, 1, 11, "MANUTENCAO INDUSTRIAL", ObjetoDaConta::Unico},
        {"numero com espacos", " 9801 ", 1, true, 1, 1, 1, 11, "MANUTENCAO INDUSTRIAL", ObjetoDaConta::Unico},
        {"dois objetos", "9802", 1, true, 1, 1, 2, QVariant(), "", ObjetoDaConta::Escolhido},
        {"sem centro de custo", "9803", 1, true, 1, 0, 1, 11, "MANUTENCAO INDUSTRIAL", ObjetoDaConta::Nenhum},
        {"centro de custo nulo", "9804", 1, true, 1, 0, 0, QVariant(), "", ObjetoDaConta::Nenhum},
        {"conta sem empenho", "9805", 1, false, 0, 0, 0, QVariant(), "", ObjetoDaConta::Nenhum},
        {"da matriz para a filial", "9806", 2, true, 1, 1, 1, 12, "ANTIGA GRAXARIA", ObjetoDaConta::Unico},
        {"a da filial antes da matriz", "9807", 2, true, 2, 1, 1, 11, "MANUTENCAO INDUSTRIAL", ObjetoDaConta::Unico},
        {"a da matriz nao ve a da filial", "9807", 1, true, 1, 0, 0, QVariant(), "", ObjetoDaConta::Nenhum},
        {"empenho em branco", "  ", 1, false, 0, 0, 0, QVariant(), "", ObjetoDaConta::Nenhum},
        {"empenho nulo", QVariant(), 1, false, 0, 0, 0, QVariant(), "", ObjetoDaConta::Nenhum},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const contabil::ContaContabil conta = contabil::LeContaContabil(c.empenho, c.empresa);
        EXPECT_EQ(conta.existe, c.existe);
        EXPECT_EQ(conta.codigo_empresa.toInt(), c.empresaConta);
        EXPECT_EQ(conta.possui_centro_custo, c.centro);
        EXPECT_EQ(conta.possui_objeto_custo, c.objetos);
        // toInt turns a null into 0, so a case without a single object compares as 0 on both
        // sides.
        EXPECT_EQ(conta.codigo_objeto_custo.toInt(), c.objeto.toInt());
        EXPECT_EQ(conta.descricao_objeto_custo, QString::fromLatin1(c.descricao));
        EXPECT_EQ(contabil::ObjetoCustoDaConta(conta), c.decisao);
    }
}

// The line takes the only object, keeps the one the user chose, or loses its object.
TEST_F(ContaDoEmpenho, LinhaDeCustoTomaGuardaOuPerdeOObjeto)
{
    struct Caso {
        const char* empenho;
        ObjetoDaConta decisao;
        int objeto;
        const char* descricao;
    };
    // Each line starts with object 12 and the text "ESCOLHIDO". 9801 replaces both with its own
    // object 11, 9802 leaves both, and 9803 clears both.
    const Caso casos[] = {
        {"9801", ObjetoDaConta::Unico, 11, "MANUTENCAO INDUSTRIAL"},
        {"9802", ObjetoDaConta::Escolhido, 12, "ESCOLHIDO"},
        {"9803", ObjetoDaConta::Nenhum, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empenho);
        platform::db::MemTable linha;
        linha.addFieldDef(QStringLiteral("CODIGO_OBJETO_CUSTO"), platform::db::FieldKind::Float);
        linha.addFieldDef(QStringLiteral("DESCRICAO_OBJETO_CUSTO"), platform::db::FieldKind::Text, 60);
        linha.createDataset();
        linha.append();
        // The description differs on purpose from the demo's name for object 12, so the 9802 case
        // also shows that a kept object does not have its text read again.
        linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(12);
        linha.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).setValue(QStringLiteral("ESCOLHIDO"));
        EXPECT_EQ(contabil::AplicaObjetoCusto(linha, contabil::LeContaContabil(QString::fromLatin1(c.empenho), 1)), c.decisao);
        EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().toInt(), c.objeto);
        EXPECT_EQ(linha.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QString::fromLatin1(c.descricao));
        // The toInt comparison cannot tell null from 0; a line that loses its object must hold a
        // null code.
        EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull(), c.objeto == 0);
    }
}

} // namespace
