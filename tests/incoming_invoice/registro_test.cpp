// The invoice header records on the list's own query: defaults of a new header, the checks
// before a save with their messages, the delete refusal, the complement-origin walk and the
// statements of the update object.
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/NotaEntradaRegistro.h"

#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/ui/UiTestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"
#include "platform/db/UpdateSql.h"

#include "bizdb/BizDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using namespace nota_entrada;

namespace {

// The list query on one invoice (or none), with the update object and the record events.
struct Notas {
    // The query keeps the address of upd and its record events capture this object, so a Notas has
    // to stay where it was built; a copy's events would still work on the original.
    platform::db::Query q;
    platform::db::UpdateSql upd;
    EstadoGravacao estado;
    // Company handed to ValoresNovaNota when a header is appended. The event reads it at that
    // moment, so a test may change it after construction; 0 makes the new header take the session
    // company.
    double empresaLista = 1;

    // banco: the named database of another workstation (default: "Data_Base").
    explicit Notas(double sequencial = -1, const QString& banco = QString())
    {
        // The database has to be chosen before the query is opened at the end of the constructor,
        // because the reading and the later save both go through it.
        if (!banco.isEmpty())
            q.setDatabaseName(banco);
        q.setSql(SQLNotaEntrada());
        MontaUpdNotaEntrada(upd);
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        // Asking as for a key search sets all the status parameters to "S", so an invoice is found
        // whatever its status is.
        for (const auto& [nome, valor] : ParametrosSituacao({}, true))
            q.paramByName(nome).setAsString(valor);
        // The remaining parameters leave the invoice's own number as the one that selects. With
        // the default of -1 the list opens empty, which is the starting point for tests that
        // append a header.
        q.paramByName("CODIGO_EMPRESA").setAsFloat(0);
        q.paramByName("CHAVE").setAsFloat(0);
        q.paramByName("ELIMINAR_FILTRO_DATA").setAsFloat(1);
        q.paramByName("DATA_INICIAL").setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
        q.paramByName("DATA_FINAL").setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencial);
        q.afterInsert = [this](platform::db::Dataset& d) { ValoresNovaNota(d, empresaLista); };
        // The checks get estado by reference, so whatever a test sets in it before grava() is what
        // VerificaGravacao sees.
        q.beforePost = [this](platform::db::Dataset& d) { VerificaGravacao(d, estado); };
        q.beforeDelete = [](platform::db::Dataset& d) { VerificaExclusao(d); };
        q.open();
        // A save without a supplier code is refused, so the common setup fills one in; the case
        // "sem fornecedor" clears it again.
        estado.codigoEmitente = QStringLiteral("101");
    }
    platform::db::Field& f(const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); }
    // Posts and writes the cached change; false when a check stopped the save.
    bool grava()
    {
        // Only Abort, the stop raised by a check, becomes false. Other errors, such as
        // ChangedByAnotherUser from applyUpdates, go on to the caller, and commitUpdates is then
        // skipped, so the cached changes stay pending.
        try {
            q.post();
        } catch (const platform::db::Abort&) {
            return false;
        }
        q.applyUpdates();
        q.commitUpdates();
        return true;
    }
};

// Demo invoice 1: company 1, supplier 101, category 1, NF-e model. On a paper model
// (id 3, "01") it passes every check.
void notaDePapel(Notas& n)
{
    // Puts the record in edit, which the field changes of the callers depend on. The id and the
    // code of the model are set together because the checks look at both: id 1 brings in the rules
    // for electronic documents, while an empty code is refused as a missing model.
    n.q.edit();
    n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(3);
    n.f("CODIGO_MODELO_DOCUMENTO").setAsString("01");
}

// Runs a fixed statement without bound values. The text is read as UTF-8.
void exec(platform::db::Connection& c, const char* sql) { c.execute(QString::fromUtf8(sql)); }

} // namespace

// Runs each check of the save on demo invoice 1. A row changes just enough of a valid paper
// invoice, of the save state or of the database to reach one check, and states the message that
// must appear and whether the save still goes through.
TEST(RegistroNota, ChecagensAntesDeGravarNaOrdemComSuasMensagens)
{
    using Prepara = std::function<void(Notas&, platform::db::Connection&)>;
    struct Caso {
        const char* nome;
        Prepara prepara;
        // Has no effect when mensagem is empty, since no dialog is expected then; the passing rows
        // carry Error merely to fill the place.
        MsgKind tipo;
        QString mensagem;   // empty: the save passes
        bool gravaComAviso = false;   // the message is shown and the save goes on
        const char* situacaoGravada = nullptr;   // the stored status before the save
    };
    const Caso casos[] = {
        {"papel passa", [](Notas&, auto&) {}, MsgKind::Error, {}},
        {"API contábil", [](Notas& n, auto&) { n.f("IMPORTACAO_BRIVANTO_API").setAsInteger(1); }, MsgKind::Error,
         "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
         "Manutenção Nota Entrada! "},
        {"chave cancelada na SEFAZ",
         [](Notas& n, auto&) {
             // The blanks around CANCELADA are deliberate input: the status is still recognised,
             // and the message repeats it with its blanks, hence the double space before the word
             // in the expected text.
             n.estado.ErroChaveAcessoSefaz = " CANCELADA ";
             n.f("CHAVE_ACESSO_NFE").setAsString("1234");
         },
         MsgKind::Error,
         "Não é permitido gravar essa Nota com a Chave de acesso 1234 pois ela se encontra com a situação  CANCELADA , na "
         "SEFAZ! Por favor,verifique! "},
        {"produtor rural série 919",
         [](Notas& n, auto&) {
             // Lower edge of the permitted range: 919 is refused here and 920 passes further down.
             n.estado.vNFE_Produtor_Rural = 1;
             n.f("SERIE").setAsString("919");
         },
         MsgKind::Error,
         "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
         "Parametros Comerciais, aba Faturamento!"},
        {"produtor rural série 970",
         [](Notas& n, auto&) {
             // Upper edge of the range: 970 is refused while 969 passes, so both ends, 920 and
             // 969, belong to it.
             n.estado.vNFE_Produtor_Rural = 1;
             n.f("SERIE").setAsString("970");
         },
         MsgKind::Error,
         "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
         "Parametros Comerciais, aba Faturamento!"},
        {"produtor rural série 920",
         [](Notas& n, auto&) {
             n.estado.vNFE_Produtor_Rural = 1;
             n.f("SERIE").setAsString("920");
         },
         MsgKind::Error, {}},
        {"produtor rural série 969",
         [](Notas& n, auto&) {
             n.estado.vNFE_Produtor_Rural = 1;
             n.f("SERIE").setAsString("969");
         },
         MsgKind::Error, {}},
        {"sem fornecedor", [](Notas& n, auto&) { n.estado.codigoEmitente.clear(); }, MsgKind::Error,
         "Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada"},
        {"fornecedor de entidade inativa",
         [](Notas& n, auto&) {
             // The supplier has a name on the record but its entity is inactive. The row with code
             // 999 has no name, and that gives the other message, "Fornecedor inexistente ou
             // inativo!".
             n.f("CODIGO_FORNECEDOR").setAsFloat(108);
             n.f("RAZAO_SOCIAL_FORNECEDOR").setAsString("MADEIREIRA SERRA DE MARACAJU LTDA");
         },
         MsgKind::Error, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"sem modelo", [](Notas& n, auto&) { n.f("CODIGO_MODELO_DOCUMENTO").clear(); }, MsgKind::Error,
         "É necessário informar o Modelo do Documento na Aba Dados! "},
        {"fornecedor inexistente",
         [](Notas& n, auto&) {
             n.f("CODIGO_FORNECEDOR").setAsFloat(999);
             n.f("RAZAO_SOCIAL_FORNECEDOR").clear();
         },
         MsgKind::Error, "Fornecedor inexistente ou inativo!"},
        {"modelo eletrônico sem chave",
         [](Notas& n, auto&) {
             // Id 1 turns the paper invoice into an electronic one, for which the access key
             // becomes compulsory. The code stays "01", so this rule follows the id.
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             n.f("CHAVE_ACESSO_NFE").clear();
         },
         MsgKind::Warning, "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"},
        {"modelo eletrônico série com letra",
         [](Notas& n, auto&) {
             // The stored key is left in place so that the missing key is not what stops the save;
             // the letter in the series is.
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             n.f("SERIE").setAsString("A");
         },
         MsgKind::Warning, "Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"},
        {"estado sem cadastro",
         [](Notas& n, auto& c) {
             // Removes the state of the supplier from the state table. The message names the
             // state, so the row depends on the demo supplier being in MS.
             exec(c, "DELETE FROM korva_mat.estado WHERE uf = 'MS'");
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
         },
         MsgKind::Warning,
         "Estado (MS) Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor Verifique o "
         "Cadastro!"},
        {"chave que não confere com a nota, editor na tela",
         [](Notas& n, auto&) {
             // The same mismatch is tried twice. With the editor on screen it refuses the save; in
             // the next row, where editorVisivel keeps its default, the warning is shown and the
             // invoice is still written, which is what gravaComAviso stands for.
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             n.estado.editorVisivel = true;
         },
         MsgKind::Warning, "Chave"},
        {"chave que não confere com a nota, importação automática",
         [](Notas& n, auto&) { n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1); }, MsgKind::Warning, "Chave", true},
        {"complemento de si mesma",
         [](Notas& n, auto&) {
             // Number and series must both match for the invoice to be its own complement. The
             // number is copied from the invoice and the series is set to its stored "1", giving
             // 4100/1 on both sides.
             n.f("NOTA_COMPLEMENTO").setAsFloat(n.f("NOTA_ENTRADA").asFloat());
             n.f("SERIE_COMPLEMENTO").setAsString("1");
         },
         MsgKind::Warning, "O N° da NF(4100/1) não pode ser igual ao N° da NF Complementar(4100/1)"},
        {"ordem de compra emitida depois",
         [](Notas& n, auto& c) {
             // The check depends on this flag of the save state. The order is dated one day after
             // the current time, which puts it later than the emission of the demo invoice.
             n.estado.validarEmissaoCompra = true;
             exec(c, "INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra, data_emissao) VALUES (1, 1, 77, SYSDATE + 1)");
         },
         MsgKind::Error, "ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"},
        {"categoria pede recepção",
         [](Notas&, auto& c) { exec(c, "UPDATE korva_mat.categoria_nota_entrada SET solicita_numero_recepcao = 1"); },
         MsgKind::Error,
         "A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta nota.\rInforme uma "
         "Recepção!"},
        {"recepção numa categoria que não atualiza estoque",
         [](Notas& n, auto& c) {
             // The reception row carries the company, number and series of demo invoice 1 (1,
             // 4100, "1"), so it counts as a reception of this invoice, while the category is
             // switched to one that does not update stock.
             n.estado.vFluxoEntrada = "EN";
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N'");
             exec(c, "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada,"
                     " serie, id_entidade, tipo_documento, data_recepcao) VALUES (1, 1, 4100, '1', 3, 'N', SYSDATE)");
         },
         MsgKind::Error,
         "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.\rNão é "
         "possível gravar a nota."},
        // physical reception: the reception of the supplier's entity (the entity whose code is
        // the supplier's code, 101) on another day than the entry
        {"recepção física antes da emissão",
         [](Notas& n, auto& c) {
             // The entity gets id 9101 and code 101, two different numbers, so the reception is
             // found only if the supplier code is first translated to the entity id.
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET possui_recepcao_fisica = 1");
             exec(c, "INSERT INTO korva_ven.entidade (id_entidade, nome, codigo_entidade) VALUES (9101, 'FORNECEDOR 101', 101)");
             exec(c, "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada,"
                     " serie, id_entidade, tipo_documento, data_recepcao) VALUES (77, 1, 4100, '1', 9101, 'N',"
                     " TO_DATE('10/03/2026', 'DD/MM/YYYY'))");
             // Emission on the 11th is later than the reception on the 10th, which is refused. The
             // entry on the 12th also differs from the reception, but the emission is judged
             // first.
             n.f("DATA_EMISSAO").setAsDateTime(QDateTime(QDate(2026, 3, 11), QTime()));
             n.f("DATA_ENTRADA").setAsDateTime(QDateTime(QDate(2026, 3, 12), QTime()));
         },
         MsgKind::Warning,
         "Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota está maior que a Data da "
         "Recepção Física das mercadorias! Recepção Física no. 77 feita na data: 10/03/2026! Verifique!"},
        {"recepção física noutro dia que a entrada, não atualiza a data",
         [](Notas& n, auto& c) {
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET possui_recepcao_fisica = 1");
             exec(c, "INSERT INTO korva_ven.entidade (id_entidade, nome, codigo_entidade) VALUES (9101, 'FORNECEDOR 101', 101)");
             exec(c, "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada,"
                     " serie, id_entidade, tipo_documento, data_recepcao) VALUES (77, 1, 4100, '1', 9101, 'N',"
                     " TO_DATE('10/03/2026', 'DD/MM/YYYY'))");
             // Emission on the 9th now precedes the reception on the 10th, so only the entry on
             // the 12th disagrees and the question about updating it appears. The loop answers Ok,
             // which is not a Yes, and the save is refused.
             n.f("DATA_EMISSAO").setAsDateTime(QDateTime(QDate(2026, 3, 9), QTime()));
             n.f("DATA_ENTRADA").setAsDateTime(QDateTime(QDate(2026, 3, 12), QTime()));
         },
         MsgKind::Information,
         "Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! Recepção Física no. 77 "
         "feita na data: 10/03/2026! Deseja atualizar a Data Entrada da Nota? (S/N)"},
        {"ordem de compra de animais",
         [](Notas& n, auto& c) {
             // Both switches are set: the one in the save state and the demand on the category. No
             // animal purchase order is attached to the invoice, so it is refused.
             n.estado.valida_ordem_compra_animais = true;
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET exige_ordem_compra_animais = 1");
         },
         MsgKind::Error, "A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"},
        {"total negativo", [](Notas& n, auto&) { n.f("VALOR_TOTAL").setAsFloat(-0.01); }, MsgKind::Warning,
         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
         "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!"},
        {"parcela do contrato vence antes da entrada",
         [](Notas& n, auto&) {
             // The due date is derived from the entry date, one day earlier, so the row keeps
             // working if the date of the demo invoice changes.
             n.estado.contrato_despesa = 1;
             n.f("ID_CONTRATO").setAsFloat(5);
             n.f("VENCIMENTO_PARCELA").setAsDateTime(n.f("DATA_ENTRADA").asDateTime().addDays(-1));
         },
         MsgKind::Error,
         "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"},
        {"categoria sem permissão do usuário",
         [](Notas&, auto& c) { exec(c, "UPDATE korva_mat.categoria_nota_entrada SET utiliza_permissao_usuario = 1"); },
         MsgKind::Error, "Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!"},
        {"categoria com permissão do usuário",
         [](Notas&, auto& c) {
             // Same restriction as in the row before, now with an entry that links category 1 to
             // the user KORVA; that entry alone makes the difference between refusal and success.
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET utiliza_permissao_usuario = 1");
             exec(c, "INSERT INTO korva_mat.categoria_entrada_usuario VALUES (1, 'KORVA')");
         },
         MsgKind::Error, {}},
        {"CT-e fechado sem município de origem",
         [](Notas& n, auto&) { n.f("CODIGO_MODELO_DOCUMENTO").setAsString("57"); }, MsgKind::Error,
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. Por favor, "
         "verifique!",
         false, "F"},
        {"CT-e fechado sem município de destino",
         [](Notas& n, auto&) {
             // The origin is filled in so that the check goes on to the destination. The row
             // before leaves both empty and gets the origin message, which shows that the origin
             // is checked first.
             n.f("CODIGO_MODELO_DOCUMENTO").setAsString("67");
             n.f("ORIGEM_FRETE").setAsFloat(5002704);
         },
         MsgKind::Error,
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Destino. Por favor, "
         "verifique!",
         false, "F"},
        {"plano unificado: objeto de custo fora da tabela de rateio da conta",
         [](Notas& n, auto&) {
             // Under the unified plan the cost object must be linked to the account. Object 12 is
             // not linked to 3102, and this is reported before the fault of the account itself,
             // which has child accounts.
             n.estado.plano_contas_unificado = 1;
             n.f("CODIGO_EMPENHO").setAsString("3102");
             n.f("CODIGO_OBJETO_CUSTO").setAsFloat(12);
         },
         MsgKind::Error, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "},
        {"plano unificado: objeto de custo inativo",
         [](Notas& n, auto& c) {
             // Object 12 is first linked to account 3101, so the missing link can no longer be the
             // reason. The save is still refused because the object is inactive, with the same
             // message.
             n.estado.plano_contas_unificado = 1;
             exec(c, "INSERT INTO korva_fis.conta_contabil_objeto_custo VALUES (1, '3101', 12)");
             n.f("CODIGO_EMPENHO").setAsString("3101");
             n.f("CODIGO_OBJETO_CUSTO").setAsFloat(12);
         },
         MsgKind::Error, "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "},
        {"plano unificado: conta com contas filhas",
         [](Notas& n, auto&) {
             // Object 11 gets past the allocation check for 3102, so the next rule is reached: an
             // account with child accounts cannot be used on an invoice.
             n.estado.plano_contas_unificado = 1;
             n.f("CODIGO_EMPENHO").setAsString("3102");
             n.f("CODIGO_OBJETO_CUSTO").setAsFloat(11);
         },
         MsgKind::Error,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la "
         "no cadastro de Plano de Contas! "},
        {"plano unificado: empenho sem conta no plano",
         [](Notas& n, auto& c) {
             // The code exists in the empenho table but has no account in the plan, which shows
             // that being registered there is not enough.
             n.estado.plano_contas_unificado = 1;
             exec(c, "INSERT INTO korva_ger.empenho (codigo_empenho, descricao) VALUES ('9999', 'SEM CONTA')");
             n.f("CODIGO_EMPENHO").setAsString("9999");
         },
         MsgKind::Error,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la "
         "no cadastro de Plano de Contas! "},
        {"plano unificado: conta de outra empresa",
         [](Notas& n, auto& c) {
             // Account 4203 is otherwise usable, as the test
             // ContaSemCentroDeCustoGravaSemObjetoDeCusto shows; moving it to company 2 is what
             // makes it invalid for an invoice of company 1.
             n.estado.plano_contas_unificado = 1;
             exec(c, "UPDATE korva_fis.conta_contabil SET codigo_empresa = 2 WHERE conta = '4203'");
             n.f("CODIGO_EMPENHO").setAsString("4203");
         },
         MsgKind::Error,
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la "
         "no cadastro de Plano de Contas! "},
        {"plano unificado: conta válida com seu objeto",
         [](Notas& n, auto&) {
             // The accepted counterpart of the rows above: an account without child accounts, in
             // the right company, with an object linked to it.
             n.estado.plano_contas_unificado = 1;
             n.f("CODIGO_EMPENHO").setAsString("3101");
             n.f("CODIGO_OBJETO_CUSTO").setAsFloat(10);
         },
         MsgKind::Error, {}},
        {"plano não unificado não confere a conta",
         [](Notas& n, auto&) {
             // Exactly the account and object refused in the first unified plan row, now with the
             // flag left at its default: the save passes because these rules belong to the unified
             // plan.
             n.f("CODIGO_EMPENHO").setAsString("3102");
             n.f("CODIGO_OBJETO_CUSTO").setAsFloat(12);
         },
         MsgKind::Error, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new database for each row, because the rows update whole tables, delete a state and
        // insert fixed ids that would otherwise carry over. It is declared before the query so
        // that the query is destroyed first.
        korva::test::BizDb banco;
        // The stored status is changed before Notas opens, so the query already reads the invoice
        // with it; a later update would leave the record with the old status.
        if (c.situacaoGravada)
            banco.connection().execute(
                QStringLiteral("UPDATE korva_mat.nota_entrada SET situacao = :1 WHERE sequencial_nota_entrada = 1"),
                {QString::fromLatin1(c.situacaoGravada)});
        Notas n(1);
        ASSERT_EQ(n.q.recordCount(), 1);
        // Has to come before prepara, since it opens the edit in which the row changes its fields
        // and sets the paper model that some rows replace.
        notaDePapel(n);
        c.prepara(n, banco.connection());
        if (!c.mensagem.isEmpty())
            tui::dialogs().expect(c.tipo, c.mensagem).answer(ModalResult::Ok);
        // The answer to the dialog must be queued by now, because the message is shown from inside
        // the post.
        const bool gravou = n.grava();
        // A message normally means a refusal; the exception is the row marked gravaComAviso, where
        // the dialog appears and the record is written all the same.
        EXPECT_EQ(gravou, c.mensagem.isEmpty() || c.gravaComAviso);
        EXPECT_EQ(n.q.isEditing(), !gravou) << "a refused save stays in edit";
        // Catches a save refused without its message: the result would look right, but the queued
        // dialog would remain unanswered.
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
}

class RegistroNotaBanco : public korva::test::BizDbTest {};

TEST_F(RegistroNotaBanco, ContaSemCentroDeCustoGravaSemObjetoDeCusto)
{
    Notas n(1);
    notaDePapel(n);
    n.estado.plano_contas_unificado = 1;
    n.f("CODIGO_EMPENHO").setAsString("4203");
    // Object 10 is accepted together with account 3101. Account 4203 takes no cost object, so
    // instead of refusing the save the value is dropped and the column is written as null.
    n.f("CODIGO_OBJETO_CUSTO").setAsFloat(10);
    ASSERT_TRUE(n.grava());
    EXPECT_TRUE(platform::db::isNull(
        conn().scalar(QStringLiteral("SELECT codigo_objeto_custo FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1"))));
}

TEST_F(RegistroNotaBanco, NovaNotaRecebeOsPadroesEGravaPeloObjetoDeAtualizacao)
{
    Notas n;
    ASSERT_EQ(n.q.recordCount(), 0);
    // Read before the append, as the new header must take the greatest number in the table plus 1
    // at the moment it is created.
    const double proxima = conn().scalar("SELECT MAX(sequencial_nota_entrada) FROM korva_mat.nota_entrada").toDouble() + 1;
    n.q.append();
    EXPECT_EQ(n.f("SEQUENCIAL_NOTA_ENTRADA").asFloat(), proxima);
    EXPECT_EQ(n.f("CODIGO_EMPRESA").asInteger(), 1);
    EXPECT_EQ(n.f("RAZAO_SOCIAL_EMPRESA").asString(), "FRIGORIFICO VALE VERDE LTDA");
    EXPECT_EQ(n.f("UF_EMPRESA").asString(), "MS");
    EXPECT_TRUE(n.f("SERIE").isNull());
    // The expected day comes from the connection's clock, not from the workstation's, and the time
    // part is midnight.
    EXPECT_EQ(n.f("DATA_ENTRADA").asDateTime(), QDateTime(conn().now().date(), QTime(0, 0)));
    EXPECT_GT(n.f("SENHA").asFloat(), 0);
    // The defaults are compared as text, so one table serves both the letter codes and the
    // numbers: an integer 0 and a field that shows "0" agree.
    const std::pair<const char*, QVariant> padroes[] = {
        {"TIPO_FRETE", "C"}, {"CONFERIDA", "N"}, {"SITUACAO", "A"}, {"DESCRICAO_SITUACAO", "ABERTA"}, {"ORIGEM", "M"},
        {"TIPO_DOCUMENTOS_RELACIONADOS", "NE"}, {"SUBSTITUICAO_ICMS", 0}, {"FRETE", 0}, {"DESCONTOS", 0},
        {"DESPESAS_ACESSORIAS", 0}, {"VALOR_IPI", 0}, {"VALOR_SERVICO", 0}, {"TRANSFERENCIA", 0}, {"CODIGO_INDICE", 1},
        {"IMPORTADA", 0}, {"RATEIO_MANUAL", 0}, {"VOUCHER", 0}, {"VOUCHER_UTILIZADO", 0},
    };
    for (const auto& [campo, valor] : padroes)
        EXPECT_EQ(n.f(campo).asString(), valor.toString()) << campo;

    // a paper invoice of supplier 101, saved through Upd_Nota_Entrada
    n.f("CODIGO_FORNECEDOR").setAsFloat(101);
    // Zero stands for no client. It has to reach the table as null, which is checked after the
    // save.
    n.f("CODIGO_CLIENTE").setAsFloat(0);
    n.f("NOTA_ENTRADA").setAsFloat(777);
    n.f("SERIE").setAsString("U");
    n.f("ESPECIE").setAsString("NF");
    n.f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(2);
    n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(3);
    n.f("CODIGO_MODELO_DOCUMENTO").setAsString("01");
    // A key is typed on purpose although the model is paper, to show that the save removes it.
    n.f("CHAVE_ACESSO_NFE").setAsString("50241211222333000181550010000007771000007770");
    n.f("VALOR_TOTAL").setAsFloat(150.5);
    // Takes away the 0 that the new header received by default, so that the 0 found in the table
    // can only come from the save.
    n.f("DESCONTOS").clear();
    ASSERT_TRUE(n.grava());
    // Reads the table directly instead of the query's record, since what matters is what the
    // update object wrote, including the values replaced on the way.
    const auto linha = conn().prepare("SELECT codigo_cliente, descontos, chave_acesso_nfe, serie, valor_total, senha"
                                      " FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1");
    linha->bind(0, proxima);
    linha->execute();
    ASSERT_TRUE(linha->next());
    EXPECT_TRUE(linha->value(0).isNull()) << "client 0 is stored as null";
    EXPECT_EQ(linha->asDouble(1), 0) << "a null discount is stored as 0";
    EXPECT_TRUE(linha->value(2).isNull()) << "a paper model keeps no access key";
    EXPECT_EQ(linha->asString(3), "U") << "the series stays";
    EXPECT_EQ(linha->asDouble(4), 150.5);
}

TEST_F(RegistroNotaBanco, EmpresaDoPais598ComecaNaSerieA)
{
    conn().execute("INSERT INTO korva_fis.pais (codigo_pais, nome, sigla) VALUES (598, 'URUGUAI', 'UY')");
    // Only company 2 is moved to country 598; company 1 keeps its own and serves as the contrast
    // further down.
    conn().execute("UPDATE korva_fis.empresa SET codigo_pais = 598 WHERE codigo_empresa = 2");
    Notas n;
    n.empresaLista = 2;
    n.q.append();
    EXPECT_EQ(n.f("SERIE").asString(), "A");
    EXPECT_EQ(n.f("CODIGO_PAIS").asInteger(), 598);
    // Drops the unsaved header so that the next append starts from a clean record with the
    // defaults of the other company.
    n.q.cancel();
    n.empresaLista = 0;   // "<Todas>": the session company
    n.q.append();
    EXPECT_EQ(n.f("CODIGO_EMPRESA").asInteger(), 1);
    EXPECT_TRUE(n.f("SERIE").isNull());
}

TEST_F(RegistroNotaBanco, EspecieQueDifereSoNaCaixaPedeConfirmacao)
{
    // Makes invoice 2 a twin of invoice 1 in supplier, number, series and origin, with the species
    // in lower case as the one difference.
    conn().execute("UPDATE korva_mat.nota_entrada SET especie = 'nfe', nota_entrada = 4100, serie = '1', origem = 'M',"
                   " codigo_fornecedor = 101 WHERE sequencial_nota_entrada = 2");
    // No comes first and writes nothing, so the round with Yes meets the same data. Each round
    // reads the invoice again with its own Notas.
    for (const ModalResult resposta : {ModalResult::No, ModalResult::Yes}) {
        Notas n(1);
        notaDePapel(n);
        tui::dialogs()
            .expect(MsgKind::Confirmation, "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas "
                                           "caracteres em maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente "
                                           "gravar essa Nota Fiscal?")
            .answer(resposta);
        EXPECT_EQ(n.grava(), resposta == ModalResult::Yes);
    }
}

TEST_F(RegistroNotaBanco, NotaComNFeCanceladaGravaCancelada)
{
    Notas n(1);
    notaDePapel(n);
    // Stands in for the lookup of the NF-e status and answers "C" for whichever invoice is asked.
    // The save must then store that status in the invoice itself.
    n.estado.situacaoNfe = [](double) { return QStringLiteral("C"); };
    ASSERT_TRUE(n.grava());
    EXPECT_EQ(conn().scalar("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1").toString(), "C");
}

TEST_F(RegistroNotaBanco, ExclusaoRecusadaComOrdemDeCompraEntregue)
{
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra, data_emissao) VALUES (1, 1, 77, SYSDATE)");
    {
        // The refusal happens in beforeDelete, before anything is cached, so the record is still
        // in the list afterwards.
        Notas n(1);
        tui::dialogs().expect(MsgKind::Error, "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM "
                                              "DE COMPRA ANTES DE EXCLUIR A NOTA");
        EXPECT_THROW(n.q.remove(), platform::db::Abort);
        EXPECT_EQ(n.q.recordCount(), 1);
    }
    // Invoice 2 has no purchase order and can go. With cached updates remove() only marks the
    // deletion, and applyUpdates is what takes the row out of the table.
    Notas sem(2);
    sem.q.remove();
    sem.q.applyUpdates();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 2").toInt(), 0);
}

TEST_F(RegistroNotaBanco, OrigemDoComplementoSegueACadeiaEParaNumCiclo)
{
    // complements of supplier 101 in company 1: 10 -> 11 -> 12; 12 has no reference of its own
    auto nota = [&](int seq, int numero, QVariant complemento) {
        // The ids are shifted by 1000 to keep clear of the demo invoices, so nota(10, ...) becomes
        // invoice 1010. An empty QVariant stores no complement reference.
        conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                       " nota_entrada, serie, sequencial_categoria_entrada, nota_complemento, serie_complemento, origem)"
                       " VALUES (:1, 1, 101, :2, '1', 5, :3, '1', 'M')",
                       {seq + 1000, numero, complemento});
    };
    nota(10, 9010, 9011);
    nota(11, 9011, 9012);
    nota(12, 9012, QVariant());
    // The walk starts from the first invoice's data. Supplier, company and the complement's number
    // and series are what lead to the next one: 9011 finds 1011, whose reference 9012 finds 1012.
    TRetornoNFOrigem inicio;
    inicio.codigo_empresa = 1;
    inicio.sequencial_nota_entrada = 1010;
    inicio.cod_cli_for = 101;
    inicio.Nota_Entrada = 9010;
    inicio.Serie = "1";
    inicio.Nota_Complemento = 9011;
    inicio.Serie_Complemento = "1";
    TRetornoNFOrigem r = BuscaNFOrigem(inicio);
    EXPECT_EQ(r.sequencial_nota_entrada, 1012);
    EXPECT_EQ(r.Nota_Entrada, 9012);
    // The null reference of the last invoice comes back as 0, which marks the end of the chain.
    EXPECT_EQ(r.Nota_Complemento, 0);

    // nothing found: the given reference comes back
    TRetornoNFOrigem solta = inicio;
    // No invoice has this number, so the very first step fails and the result is the starting
    // invoice, not an empty one.
    solta.Nota_Complemento = 123456;
    EXPECT_EQ(BuscaNFOrigem(solta).sequencial_nota_entrada, 1010);

    // 12 pointing back to 10 closes a cycle: the walk stops at the last new invoice
    conn().execute("UPDATE korva_mat.nota_entrada SET nota_complemento = 9010, serie_complemento = '1'"
                   " WHERE sequencial_nota_entrada = 1012");
    // The walk goes 1010, 1011, 1012 and is then sent back to 9010, where it began. Without the
    // memory of what was visited it would not end.
    r = BuscaNFOrigem(inicio);
    EXPECT_EQ(r.sequencial_nota_entrada, 1012);
    // an invoice that complements itself
    conn().execute("UPDATE korva_mat.nota_entrada SET nota_complemento = 9011 WHERE sequencial_nota_entrada = 1011");
    TRetornoNFOrigem propria = inicio;
    // The start has no id of its own here. Its reference leads to 1011, which refers to itself, so
    // 1011 is both the first step and the answer.
    propria.sequencial_nota_entrada = 0;
    EXPECT_EQ(BuscaNFOrigem(propria).sequencial_nota_entrada, 1011);
}

TEST_F(RegistroNotaBanco, TimbradoDeEmpresaDoParaguaiPrecisaExistirParaOFornecedor)
{
    // The rule applies to companies of this country code, so the configuration is switched before
    // any invoice is opened.
    conn().execute("UPDATE korva.config_korva SET codigo_pais_empresa = 5860");
    // Supplier 101 has the same number twice, valid until 31/12/2027 (id 7) and until 30/06/2027
    // (id 8). The number of id 9 exists but belongs to supplier 102.
    conn().execute("INSERT INTO korva_fis.controle_timbrado VALUES (7, 101, '12345678', TO_DATE('31/12/2027', 'DD/MM/YYYY'))");
    conn().execute("INSERT INTO korva_fis.controle_timbrado VALUES (8, 101, '12345678', TO_DATE('30/06/2027', 'DD/MM/YYYY'))");
    conn().execute("INSERT INTO korva_fis.controle_timbrado VALUES (9, 102, '99999999', TO_DATE('30/06/2027', 'DD/MM/YYYY'))");
    {
        Notas n(1);
        notaDePapel(n);
        n.f("NUMERO_TIMBRADO").setAsString("99999999");   // another supplier's
        tui::dialogs().expect(MsgKind::Error, "Número Timbrado inválido ou não cadastrado! Por favor, verifique!");
        EXPECT_FALSE(n.grava());
    }
    // A new reading after the refusal. With two matching rows the save must settle on one, and the
    // earlier end date picks id 8.
    Notas n(1);
    notaDePapel(n);
    n.f("NUMERO_TIMBRADO").setAsString("12345678");
    ASSERT_TRUE(n.grava());
    EXPECT_EQ(conn().scalar("SELECT id_controle_timbrado FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1").toInt(), 8)
        << "the one valid the shortest";
}

TEST_F(RegistroNotaBanco, EmitenteDaChaveEhOFornecedorOuAPropriedadeRural)
{
    // demo invoice 1: NF-e of supplier 101 whose key carries the supplier's CNPJ
    conn().execute("INSERT INTO korva_pec.pecuarista (codigo_pecuarista, nome, possui_cnpj, cpf, cnpj) VALUES"
                   " (1, 'AGROPECUARIA BOA ESPERANCA', 1, NULL, '11.222.333/0001-81')");
    // Property 1 has no CNPJ, so that of its owner is used and agrees with the key. Property 2 has
    // the same owner but a CNPJ of its own, which takes precedence and does not agree.
    conn().execute("INSERT INTO korva_pec.propriedade_rural (id_propriedade_rural, nome, codigo_pecuarista, cnpj, uf) VALUES"
                   " (1, 'FAZENDA BOA ESPERANCA', 1, NULL, 'MS'), (2, 'FAZENDA OUTRA', 1, '99.888.777/0001-00', 'MS')");
    struct Caso { QVariant propriedade; bool passa; };
    for (const Caso& c : {Caso{QVariant(), true}, Caso{1, true}, Caso{2, false}}) {
        SCOPED_TRACE(c.propriedade.toString().toStdString());
        Notas n(1);
        // With the editor visible a mismatch refuses the save; otherwise it would only warn and
        // the refusal could not be observed.
        n.estado.editorVisivel = true;
        n.estado.cnpjEmpresaLista = "12345678000195";   // company 1, chosen in the list
        // The record is edited directly, not through notaDePapel, because the comparison with the
        // key needs the invoice to remain electronic.
        n.q.edit();
        n.f("CODIGO_MODELO_DOCUMENTO").setAsString("55");
        // An empty QVariant leaves the invoice without a property; the key is then compared with
        // the supplier.
        n.f("ID_PROPRIEDADE_RURAL").setValue(c.propriedade);
        if (!c.passa)
            tui::dialogs().expect(MsgKind::Warning, "Divergencia entre Chave de Acesso e Informação Digitada na Nota");
        EXPECT_EQ(n.grava(), c.passa);
    }
}

namespace {

// Two workstations on the demo invoices: the first saves invoice 1, then the second saves its
// own reading of invoice 1 (refused, its changes kept) and its reading of invoice 2 (saved).
// `a` is the connection of "Data_Base", `b` another one to the same database.
void doisPostosNaMesmaNota(platform::db::Connection& a, platform::db::Connection& b)
{
    platform::db::Database segunda(QStringLiteral("Estacao_B"));
    // The second connection gets a name of its own, so a Notas can be directed to it while the
    // others stay on "Data_Base".
    segunda.adopt(&b);
    // All three readings are made before the first save. That is what makes the reading in outro
    // out of date once primeiro has written invoice 1.
    Notas primeiro(1), outro(1, segunda.alias()), outraNota(2, segunda.alias());
    ASSERT_EQ(outro.q.recordCount(), 1);
    const QString serieAntes = a.scalar(QStringLiteral("SELECT serie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1")).toString();

    notaDePapel(primeiro);
    primeiro.f("OBSERVACOES").setAsString(QStringLiteral("conferida pela estação A"));
    ASSERT_TRUE(primeiro.grava());

    notaDePapel(outro);
    // The second workstation changes the series, not the field changed by the first. The refusal
    // names OBSERVACOES, so the save compares fields that it did not touch as well.
    outro.f("SERIE").setAsString(QStringLiteral("Z"));
    QString erro;
    // If no conflict is raised, erro stays empty and the check of its beginning fails, so a silent
    // overwrite cannot pass.
    try {
        outro.grava();
    } catch (const platform::db::ChangedByAnotherUser& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.startsWith(QStringLiteral("O registro foi alterado por outro usuário depois de lido (campo OBSERVACOES)")))
        << erro.toStdString();
    // A refused write must leave no transaction open on either connection, or its locks would hold
    // up the other workstation.
    EXPECT_FALSE(a.inTransaction());
    EXPECT_FALSE(b.inTransaction());
    // The user's work survives the refusal: the change is still pending and the typed series is
    // still in the record, while the table holds the first one's note and the old series.
    EXPECT_TRUE(outro.q.updatesPending());
    EXPECT_EQ(outro.f("SERIE").asString(), QStringLiteral("Z"));
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT observacoes || '/' || serie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1"))
                  .toString(),
              QStringLiteral("conferida pela estação A/") + serieAntes);

    // Another invoice of the same workstation is no conflict; nor is the first's next save.
    notaDePapel(outraNota);
    outraNota.f("OBSERVACOES").setAsString(QStringLiteral("da estação B"));
    EXPECT_TRUE(outraNota.grava());
    // After its own save, primeiro compares with the values it wrote itself; if it kept those
    // first read, this second save would look like a conflict.
    primeiro.q.edit();
    primeiro.f("OBSERVACOES").setAsString(QStringLiteral("conferida de novo"));
    EXPECT_TRUE(primeiro.grava());

    // The amounts written as NVL(:X, 0) are checked too: the other workstation's Despesas
    // Acessórias of 11,00 is not saved over with the 0,00 this one read.
    Notas antes(2), depois(2, segunda.alias());
    notaDePapel(depois);
    depois.f("DESPESAS_ACESSORIAS").setAsFloat(11);
    ASSERT_TRUE(depois.grava());
    notaDePapel(antes);
    antes.f("OBSERVACOES").setAsString(QStringLiteral("aberta antes"));
    erro.clear();
    try {
        antes.grava();
    } catch (const platform::db::ChangedByAnotherUser& e) {
        erro = e.message();
    }
    EXPECT_TRUE(erro.startsWith(QStringLiteral("O registro foi alterado por outro usuário depois de lido (campo DESPESAS_ACESSORIAS)")))
        << erro.toStdString();
    EXPECT_FALSE(a.inTransaction());
    // The 11 written by the other workstation is still there, and the note typed in the refused
    // record is kept.
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT despesas_acessorias FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 2")).toDouble(), 11);
    EXPECT_EQ(antes.f("OBSERVACOES").asString(), QStringLiteral("aberta antes"));
    depois.q.close();
    segunda.close();
}

} // namespace

TEST_F(RegistroNotaBanco, DuasEstacoesGravandoAMesmaNotaNoArquivo)
{
    // A second connection to the same database. It gets a copy of the first one's session so that
    // both save as the same user and company, and the conflict comes from the data alone.
    auto b = bizdb.openAnother();
    b->session() = conn().session();
    doisPostosNaMesmaNota(conn(), *b);
}

TEST(RegistroNotaServidor, DuasEstacoesGravandoAMesmaNotaNoServidor)
{
    // The test needs a server to run against; where there is none it is skipped with the reason,
    // not failed.
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb servidor;
    auto a = servidor.open();
    auto b = servidor.open();
    // Notas without a database name works on "Data_Base", so the first server connection has to be
    // given that name before the shared scenario starts.
    platform::db::Database principal(QStringLiteral("Data_Base"));
    principal.adopt(a.get());
    doisPostosNaMesmaNota(*a, *b);
    principal.close();
}

namespace {

// The company's next own NF-e number as the numbering reads it: the greatest it gave plus 1.
const char* const proximoNumeroProprio =
    "SELECT NVL(MAX(nota_entrada), 0) + 1 FROM korva_mat.nota_entrada WHERE codigo_empresa = :1 AND origem = 'D'";

// A new invoice of company 1 that the company issues itself (own NF-e in production), on the
// category 2 made to print its invoice.
void notaPropria(Notas& n)
{
    // Switches on the company's own NF-e in production and supplies the numbering. The callback is
    // run during the save, so the number reflects what is committed by then and not what was there
    // when the header was appended.
    n.estado.utiliza_nfe = 1;
    n.estado.tipo_ambiente = 1;
    n.estado.numeroNFe = [](double empresa, const QString&) {
        return platform::db::mainConnection().scalar(QString::fromLatin1(proximoNumeroProprio), {empresa});
    };
    n.q.append();
    n.f("CODIGO_FORNECEDOR").setAsFloat(101);
    n.f("CODIGO_CLIENTE").setAsFloat(0);
    n.f("SERIE").setAsString("U");
    n.f("ESPECIE").setAsString("NF");
    n.f("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(2);
    n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(3);
    n.f("CODIGO_MODELO_DOCUMENTO").setAsString("01");
    n.f("VALOR_TOTAL").setAsFloat(10);
    // Replaces the default "M" of a new header. With "D" the invoice counts as issued by the
    // company, which brings in its numbering.
    n.f("ORIGEM").setAsString("D");
}

// The editor's save: post and write in one transaction, rolled back when anything fails.
QString gravaNaTransacao(platform::db::Database& banco, Notas& n)
{
    // The transaction opens before the post, not just before the write, because the number is
    // taken during the post and its locks must hold until the invoice is committed.
    banco.startTransaction();
    try {
        n.q.post();
        n.q.applyUpdates();
        banco.commit();
    } catch (const platform::db::Error& e) {
        // The transaction may already have ended by the time the error arrives, so it is rolled
        // back only if still open.
        if (banco.inTransaction()) banco.rollback();
        return e.message();
    }
    // The cached changes are given up only after the commit succeeded; after a failure they remain
    // in the query. An empty result means saved.
    n.q.commitUpdates();
    return {};
}

} // namespace

// The other workstation of NumeracaoPropriaNoServidorEsperaAOutraEstacao, a process of its own:
// its save of an own invoice holds the numbering's locks; it says so, and once told to go on
// it writes the invoice with the next number and commits a moment later.
TEST(RegistroNotaServidorOutraEstacao, DISABLED_GravaSuaNotaPropria)
{
    // The address comes from the parent test through the environment. Run by hand without it, the
    // test skips itself.
    const QString endereco = qEnvironmentVariable("KORVA_TESTE_BANCO");
    if (endereco.isEmpty()) GTEST_SKIP() << "só como a outra estação do teste da numeração própria";
    auto c = bizdb::openServer(endereco, korva::test::ServerDb::password());
    c->session().user = QStringLiteral("KORVA");
    c->session().uid = 1;
    c->startTransaction();
    // NOTA_SAIDA is locked first, and that is the table named in the message the waiting
    // workstation gets.
    c->execute(QStringLiteral("LOCK TABLE KORVA_MAT.NOTA_SAIDA IN EXCLUSIVE MODE"));
    c->execute(QStringLiteral("LOCK TABLE KORVA_MAT.NOTA_ENTRADA IN EXCLUSIVE MODE"));
    // endl flushes the text at once. The parent waits for this word on a pipe, where buffered
    // output would not arrive before the process blocks on its input.
    std::cout << "trancada" << std::endl;
    std::string linha;
    // Holds both locks until the parent sends a line, so the parent decides how long the first
    // part lasts.
    std::getline(std::cin, linha);
    // Read while the locks are held, so no other workstation can take the same number before the
    // commit.
    const QVariant numero = c->scalar(QString::fromLatin1(proximoNumeroProprio), {1});
    c->execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie,"
                              " especie, origem, codigo_fornecedor, sequencial_categoria_entrada, situacao)"
                              " SELECT MAX(sequencial_nota_entrada) + 1, 1, :1, 'U', 'NF', 'D', 101, 2, 'A' FROM korva_mat.nota_entrada"),
               {numero});
    // Gives the parent time to start its second save and be seen waiting; the parent requires at
    // least 400 ms of these 700.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    c->commit();
    std::cout << "numero " << numero.toString().toStdString() << std::endl;
}

// Two workstations saving the company's own invoices at once on a server: the second one's
// save waits for the first one's numbering. While the first holds it past the second's wait,
// the second is refused with the table named and nothing written; once the first commits,
// the second's save goes on and takes the number after the first one's.
TEST(RegistroNotaServidor, NumeracaoPropriaNoServidorEsperaAOutraEstacao)
{
    if (!korva::test::ServerDb::available())
        GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb servidor;
    // The limit is kept and put back right after the connection is opened, so the short wait
    // applies to this connection and not to those opened later.
    const int limite = platform::db::serverStatementTimeout();
    platform::db::setServerStatementTimeout(3);   // the wait for a lock: 2 s
    auto a = servidor.open();
    platform::db::setServerStatementTimeout(limite);
    // Done before the other process starts, because its exclusive lock and this change belong to
    // different stages. The category must print its invoice for the company's numbering to be
    // used.
    a->execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET imprime_nota_devolucao = 1, devolucao = 0"
                              " WHERE sequencial_categoria_entrada = 2"));
    platform::db::Database principal(QStringLiteral("Data_Base"));
    principal.adopt(a.get());

    QProcess outra;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_TESTE_BANCO"), servidor.address());
    outra.setProcessEnvironment(env);
    // Starts this same test program again, restricted to the disabled test that plays the other
    // workstation.
    outra.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RegistroNotaServidorOutraEstacao.*"),
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray disse;
    QElapsedTimer relogio;
    relogio.start();
    // Waits in steps of one second, at most about 30 s, and gives up early if the process ends, so
    // a failed start shows up as a failed assertion instead of a hang.
    while (!disse.contains("trancada") && relogio.elapsed() < 30000 && outra.state() != QProcess::NotRunning)
        if (outra.waitForReadyRead(1000)) disse += outra.readAllStandardOutput();
    ASSERT_TRUE(disse.contains("trancada")) << disse.toStdString() << outra.readAllStandardError().toStdString();

    const double antes = a->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toDouble();
    {
        Notas n;
        notaPropria(n);
        relogio.restart();
        EXPECT_EQ(gravaNaTransacao(principal, n), QStringLiteral("Outra estação está gravando em KORVA_MAT.NOTA_SAIDA; tente de novo."));
        // The bounds enclose the 2 s wait for the lock and stay below the 3 s statement limit, so
        // the refusal is known to come from the lock wait.
        EXPECT_GE(relogio.elapsed(), 1500);
        EXPECT_LT(relogio.elapsed(), 2900);
        EXPECT_FALSE(a->inTransaction());
        // The count equals the one taken before the attempt: the refused save left no row behind.
        EXPECT_EQ(a->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toDouble(), antes);
    }

    // The first one goes on and commits while the second one's save waits.
    outra.write("segue\n");
    // No event loop is running here, so the line has to be pushed out explicitly before the save
    // below blocks this thread.
    outra.waitForBytesWritten(1000);
    // A new header is built for the second attempt. Its save starts while the other process still
    // holds the locks and can finish only after that one commits.
    Notas n;
    notaPropria(n);
    relogio.restart();
    EXPECT_EQ(gravaNaTransacao(principal, n), QString());
    EXPECT_GE(relogio.elapsed(), 400);
    ASSERT_TRUE(outra.waitForFinished(10000));
    EXPECT_EQ(outra.exitCode(), 0) << outra.readAllStandardError().toStdString();
    disse += outra.readAllStandardOutput();
    const qsizetype at = disse.indexOf("numero ");
    ASSERT_GE(at, 0) << disse.toStdString();
    // Skips the seven characters of "numero " and reads up to the end of the line, which gives the
    // number the other process took.
    const double daOutra = disse.mid(at + 7).split('\n').first().trimmed().toDouble();
    EXPECT_EQ(n.f("NOTA_ENTRADA").asFloat(), daOutra + 1) << "the second invoice numbered after the first one's";
    // The other process's number occurs exactly once among the company's own invoices, so the two
    // saves did not share it.
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1 AND origem = 'D'"
                                       " AND nota_entrada = :1"), {daOutra}).toInt(), 1);
    principal.close();
}
