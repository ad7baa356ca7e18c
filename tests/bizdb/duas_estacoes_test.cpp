// Two workstations on the rows the screens save: for each table a window writes through an
// update object, this process saves its reading of a row, another process (korva-sql) then
// changes the row, and this process's next save of its reading is refused, nothing written,
// its typing kept. On the file and on the PostgreSQL test server.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace db = platform::db;

struct Tabela {
    const char* tabela;
    const char* chave;
    const char* digitada;     // the column this workstation types into
    QVariant primeiro, segundo;   // what it types for its first and its second save
    const char* mudada;       // the column the other workstation changes
    const char* mudanca;      // its new value, as SQL over the stored one
    bool nvl;                 // the save writes `mudada` as NVL(:X, 0), as the screens write amounts
    const char* linha = nullptr;   // a row to add first, for a table the demo leaves empty
};

const QDateTime dia(int d) { return QDateTime(QDate(2026, 2, d), QTime(0, 0)); }

const Tabela tabelas[] = {
    {"korva_mat.nota_entrada", "sequencial_nota_entrada", "OBSERVACOES", "a", "b", "DESPESAS_ACESSORIAS", "NVL(DESPESAS_ACESSORIAS, 0) + 11", true},
    {"korva_mat.item_entrada", "sequencial_item_entrada", "VALOR_FRETE", 1.25, 2.5, "VALOR_TOTAL", "VALOR_TOTAL + 1", true},
    {"korva_mat.tributacao_entrada", "sequencial_tributacao_entrada", "OBSERVACOES", "a", "b", "BASE_CALCULO", "BASE_CALCULO + 1", true},
    {"korva_fin.titulo_pagar", "sequencial_titulo_pagar", "JUSTIFICATIVA", "a", "b", "VALOR", "VALOR + 1", false},
    {"korva_fin.titulo_pagar_modalidade", "id_titulo_pagar_modalidade", "DESCRICAO_MODALIDADE", "a", "b", "VALOR", "VALOR + 1", false},
    {"korva_mat.nota_entrada_custo", "id_nota_entrada_custo", "VALOR", 150.0, 160.0, "VALOR", "VALOR + 1", false},
    {"korva_mat.objeto_custo_item_entrada", "id_objeto_custo_item_entrada", "KM_ATUAL", 10, 20, "VALOR", "VALOR + 1", false},
    {"korva_mat.nota_entrada_documentos", "id_nota_entrada_documentos", "VALOR_RATEIO", 5.0, 6.0, "NP_SERIE", "'Z'", false},
    {"korva_mat.ordem_compra_entregue", "id_ordem_compra_entregue", "DATA_EMISSAO", dia(2), dia(3), "DATA_EMISSAO", "DATE '2026-01-01'", false},
    {"korva_mat.nota_entrada_anexos", "id_nota_entrada_anexos", "DESCRICAO", "a", "b", "NOME_ARQUIVO", "'outro.txt'", false},
    {"korva_mat.frete_nota_entrada", "sequencial_frete_nota_entrada", "SEQUENCIAL_NOTA_ENTRADA", 2, 3, "SEQUENCIAL_NOTA_FRETE", "17", false},
    {"korva_mat.historico_nota_equipamento", "id_historico_nota_equipamento", "OBSERVACOES", "a", "b", "OBSERVACOES", "'c'", false},
    {"korva_mat.lote_validade", "id_lote_validade", "REFERENCIA", "a", "b", "QUANTIDADE", "QUANTIDADE + 1", true},
    {"korva_mat.item_entrada_adicao", "id_item_entrada_adicao", "DESCONTO", 1.0, 2.0, "NUMERO_ADICAO", "'002'", false},
    {"korva_fis.localizacao_bem", "id_localizacao_bem", "QUANTIDADE", 3, 4, "QUANTIDADE", "QUANTIDADE + 10", false},
    {"korva_mat.item_entrada_bem", "id_item_entrada_bem", "NUMERO_PLACA_REGISTRO", "a", "b", "NUMERO_SERIE", "'OUTRA'", false},
    {"korva_mat.item_entrada_bem_ciap", "id_item_entrada_bem_ciap", "VALOR", 30.0, 31.0, "VALOR", "VALOR + 10", false},
    {"korva_fis.cte_viagem_despesa", "id_cte_viagem_despesa", "DESCRICAO", "a", "b", "VALOR", "VALOR + 1", true},
    {"korva_fin.banco", "codigo_banco", "HOME_PAGE", "a", "b", "NOME", "'OUTRO'", false},
    {"korva_fin.tipo_codbar", "id_tipo_codbar", "DESCRICAO", "a", "b", "DESCRICAO", "'c'", false},
    {"korva_fin.config_boleto", "sequencial_config_boleto", "DESCRICAO", "a", "b", "TAMANHO", "TAMANHO + 1", false},
    {"korva_fin.historico_conciliacao_extrato", "id_histor_conciliacao_extrato", "HISTORICO_CORRESPONDENTE", "a", "b",
     "CODIGO_HISTORICO_BANCARIO", "CODIGO_HISTORICO_BANCARIO + 1", false},
    {"korva_fis.layout_nota_fiscal", "id_layout_nota_fiscal", "DESCRICAO", "a", "b", "DESCRICAO", "'c'", false},
    {"korva_fin.custo_titulo_pagar", "id_custo_titulo_pagar", "OBSERVACAO", "a", "b", "VALOR", "VALOR + 1", false},
    {"korva_fin.titulo_pagar_anexos", "id_titulo_pagar_anexos", "DESCRICAO", "a", "b", "NOME_ARQUIVO", "'outro.txt'", false},
    {"korva_fin.historico_ocorrencia", "id_historico_ocorrencia", "OBSERVACAO", "a", "b", "DATA", "DATE '2026-01-01'", false},
    {"korva_mat.nota_entrada_invoice", "id_nota_entrada_invoice", "VALOR", 150.0, 160.0, "ID_INVOICE", "8", false,
     "INSERT INTO korva_mat.nota_entrada_invoice (id_nota_entrada_invoice, sequencial_nota_entrada, id_invoice, valor)"
     " VALUES (1, 1, 7, 100)"},
    {"korva_mat.item_entrada_processo", "id_item_entrada_processo", "VALOR", 20.0, 30.0, "ID_REINF_PROCESSO_SUSPENSAO", "5", false,
     "INSERT INTO korva_mat.item_entrada_processo (id_item_entrada_processo, sequencial_item_entrada, tipo, valor)"
     " VALUES (1, 1000, 'S', 10)"},
    {"korva_mat.nota_entrada_ordem_compra_gado", "id_nota_entrada_ord_comp_gado", "ID_ORDEM_COMPRA_GADO", 8, 9,
     "SEQUENCIAL_NOTA_ENTRADA", "2", false,
     "INSERT INTO korva_mat.nota_entrada_ordem_compra_gado (id_nota_entrada_ord_comp_gado, sequencial_nota_entrada,"
     " id_ordem_compra_gado) VALUES (1, 1, 7)"},
};

// One window's reading of the first row of a table, saved through an update object that writes
// every stored column, as the windows' do.
struct Leitura {
    db::Query q;
    db::UpdateSql up;
    QVariant chave;

    Leitura(db::Connection& c, const Tabela& t)
    {
        const QString tabela = QString::fromLatin1(t.tabela), chaveCol = QString::fromLatin1(t.chave).toUpper();
        if (t.linha)
            c.execute(QString::fromLatin1(t.linha));
        chave = c.scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(chaveCol, tabela));
        q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = :CHAVE").arg(tabela, chaveCol));
        q.paramByName(QStringLiteral("CHAVE")).setValue(chave);
        q.open();
        QStringList sets;
        for (const QString& f : q.fieldNames()) {
            if (f == chaveCol)
                continue;
            sets << QStringLiteral("%1 = %2").arg(f, t.nvl && f == QLatin1String(t.mudada) ? QStringLiteral("NVL(:%1, 0)").arg(f)
                                                                                              : u':' + f);
        }
        up.modifySQL().setText(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :OLD_%3").arg(tabela, sets.join(QStringLiteral(", ")), chaveCol));
        q.setUpdateObject(&up);
        q.setCachedUpdates(true);
    }
    // The window's save: everything pending in one transaction; on failure it stays pending.
    QString grava(db::Database& base, const char* coluna, const QVariant& valor)
    {
        q.edit();
        q.fieldByName(QString::fromLatin1(coluna)).setValue(valor);
        try {
            db::TransactionIfNone tx(base);
            q.applyUpdates();
            tx.commit();
        } catch (const db::ChangedByAnotherUser& e) {
            q.edit();
            return e.message();
        }
        q.commitUpdates();
        return {};
    }
};

void duasEstacoes(db::Connection& c, db::Database& base, const QString& endereco)
{
    std::vector<std::unique_ptr<Leitura>> leituras;
    for (const Tabela& t : tabelas) {
        SCOPED_TRACE(t.tabela);
        leituras.push_back(std::make_unique<Leitura>(c, t));
        ASSERT_EQ(leituras.back()->q.recordCount(), 1);
        // Its own first save is no conflict, whatever the types of the table's columns.
        EXPECT_EQ(leituras.back()->grava(base, t.digitada, t.primeiro), QString());
    }

    // The other workstation, a process of its own, changes each row once.
    QStringList args{QStringLiteral("--database"), endereco};
    for (size_t i = 0; i < std::size(tabelas); ++i) {
        const Tabela& t = tabelas[i];
        args << QStringLiteral("-c")
             << QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5")
                    .arg(QString::fromLatin1(t.tabela), QString::fromLatin1(t.mudada), QString::fromLatin1(t.mudanca),
                         QString::fromLatin1(t.chave), leituras[i]->chave.toString());
    }
    QProcess outra;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!korva::test::ServerDb::password().isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), korva::test::ServerDb::password());
    outra.setProcessEnvironment(env);
    outra.start(korva::test::binaryDir() + QStringLiteral("/bizdb/tools/korva-sql"), args);
    ASSERT_TRUE(outra.waitForFinished(60000));
    ASSERT_EQ(outra.exitCode(), 0) << outra.readAllStandardError().toStdString();

    for (size_t i = 0; i < std::size(tabelas); ++i) {
        const Tabela& t = tabelas[i];
        Leitura& l = *leituras[i];
        SCOPED_TRACE(t.tabela);
        const QString erro = l.grava(base, t.digitada, t.segundo);
        EXPECT_TRUE(erro.startsWith(QStringLiteral("O registro foi alterado por outro usuário depois de lido (campo %1);")
                                        .arg(QString::fromLatin1(t.mudada))))
            << erro.toStdString();
        EXPECT_FALSE(c.inTransaction());
        // Nothing written: the row keeps this workstation's first save (and the other's change);
        // the typing stays.
        const QVariant gravado = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1")
                                              .arg(QString::fromLatin1(t.digitada), QString::fromLatin1(t.tabela), QString::fromLatin1(t.chave)),
                                          {l.chave});
        if (qstrcmp(t.digitada, t.mudada) == 0)
            EXPECT_NE(gravado.toString(), t.segundo.toString());
        else
            EXPECT_EQ(gravado.toString(), t.primeiro.toString());
        EXPECT_TRUE(l.q.updatesPending());
        EXPECT_EQ(l.q.fieldByName(QString::fromLatin1(t.digitada)).value().toString(), t.segundo.toString());
    }
}

} // namespace

TEST(DuasEstacoes, ASegundaGravacaoDeUmaLinhaMudadaEhRecusadaEmCadaTabelaNoArquivo)
{
    korva::test::BizDb banco;
    duasEstacoes(banco.connection(), banco.database(), banco.file());
}

TEST(DuasEstacoes, ASegundaGravacaoDeUmaLinhaMudadaEhRecusadaEmCadaTabelaNoServidor)
{
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb servidor;
    auto conexao = servidor.open();
    db::Database base(QStringLiteral("Data_Base"));
    base.adopt(conexao.get());
    duasEstacoes(*conexao, base, servidor.address());
    base.close();
}
