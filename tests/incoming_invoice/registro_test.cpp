// The invoice header records on the list's own query: defaults of a new header, the checks
// before a save with their messages, the delete refusal, the complement-origin walk and the
// statements of the update object.
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/NotaEntradaRegistro.h"

#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <functional>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using namespace nota_entrada;

namespace {

// The list query on one invoice (or none), with the update object and the record events.
struct Notas {
    platform::db::Query q;
    platform::db::UpdateSql upd;
    EstadoGravacao estado;
    double empresaLista = 1;

    explicit Notas(double sequencial = -1)
    {
        q.setSql(SQLNotaEntrada());
        MontaUpdNotaEntrada(upd);
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        for (const auto& [nome, valor] : ParametrosSituacao({}, true))
            q.paramByName(nome).setAsString(valor);
        q.paramByName("CODIGO_EMPRESA").setAsFloat(0);
        q.paramByName("CHAVE").setAsFloat(0);
        q.paramByName("ELIMINAR_FILTRO_DATA").setAsFloat(1);
        q.paramByName("DATA_INICIAL").setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
        q.paramByName("DATA_FINAL").setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencial);
        q.afterInsert = [this](platform::db::Dataset& d) { ValoresNovaNota(d, empresaLista); };
        q.beforePost = [this](platform::db::Dataset& d) { VerificaGravacao(d, estado); };
        q.beforeDelete = [](platform::db::Dataset& d) { VerificaExclusao(d); };
        q.open();
        estado.codigoEmitente = QStringLiteral("101");
    }
    platform::db::Field& f(const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); }
    // Posts and writes the cached change; false when a check stopped the save.
    bool grava()
    {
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
    n.q.edit();
    n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(3);
    n.f("CODIGO_MODELO_DOCUMENTO").setAsString("01");
}

void exec(platform::db::Connection& c, const char* sql) { c.execute(QString::fromUtf8(sql)); }

} // namespace

TEST(RegistroNota, ChecagensAntesDeGravarNaOrdemComSuasMensagens)
{
    using Prepara = std::function<void(Notas&, platform::db::Connection&)>;
    struct Caso {
        const char* nome;
        Prepara prepara;
        MsgKind tipo;
        QString mensagem;   // empty: the save passes
        bool gravaComAviso = false;   // the message is shown and the save goes on
    };
    const Caso casos[] = {
        {"papel passa", [](Notas&, auto&) {}, MsgKind::Error, {}},
        {"API contábil", [](Notas& n, auto&) { n.f("IMPORTACAO_BRIVANTO_API").setAsInteger(1); }, MsgKind::Error,
         "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
         "Manutenção Nota Entrada! "},
        {"chave cancelada na SEFAZ",
         [](Notas& n, auto&) {
             n.estado.ErroChaveAcessoSefaz = " CANCELADA ";
             n.f("CHAVE_ACESSO_NFE").setAsString("1234");
         },
         MsgKind::Error,
         "Não é permitido gravar essa Nota com a Chave de acesso 1234 pois ela se encontra com a situação  CANCELADA , na "
         "SEFAZ! Por favor,verifique! "},
        {"produtor rural série 919",
         [](Notas& n, auto&) {
             n.estado.vNFE_Produtor_Rural = 1;
             n.f("SERIE").setAsString("919");
         },
         MsgKind::Error,
         "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
         "Parametros Comerciais, aba Faturamento!"},
        {"produtor rural série 970",
         [](Notas& n, auto&) {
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
             n.f("CODIGO_FORNECEDOR").setAsFloat(104);
             n.f("RAZAO_SOCIAL_FORNECEDOR").setAsString("TRANSPORTES RIO PARDO LTDA");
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
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             n.f("CHAVE_ACESSO_NFE").clear();
         },
         MsgKind::Warning, "Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"},
        {"modelo eletrônico série com letra",
         [](Notas& n, auto&) {
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             n.f("SERIE").setAsString("A");
         },
         MsgKind::Warning, "Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"},
        {"estado sem cadastro",
         [](Notas& n, auto& c) {
             exec(c, "DELETE FROM korva_mat.estado WHERE uf = 'MS'");
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
         },
         MsgKind::Warning,
         "Estado (MS) Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor Verifique o "
         "Cadastro!"},
        {"chave que não confere com a nota, editor na tela",
         [](Notas& n, auto&) {
             n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1);
             n.estado.editorVisivel = true;
         },
         MsgKind::Warning, "Chave"},
        {"chave que não confere com a nota, importação automática",
         [](Notas& n, auto&) { n.f("ID_MODELO_DOCUMENTO_EFD").setAsFloat(1); }, MsgKind::Warning, "Chave", true},
        {"complemento de si mesma",
         [](Notas& n, auto&) {
             n.f("NOTA_COMPLEMENTO").setAsFloat(n.f("NOTA_ENTRADA").asFloat());
             n.f("SERIE_COMPLEMENTO").setAsString("1");
         },
         MsgKind::Warning, "O N° da NF(4100/1) não pode ser igual ao N° da NF Complementar(4100/1)"},
        {"ordem de compra emitida depois",
         [](Notas& n, auto& c) {
             n.estado.validarEmissaoCompra = true;
             exec(c, "INSERT INTO korva_mat.ordem_compra_entregue VALUES (1, 1, 77, SYSDATE + 1)");
         },
         MsgKind::Error, "ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"},
        {"categoria pede recepção",
         [](Notas&, auto& c) { exec(c, "UPDATE korva_mat.categoria_nota_entrada SET solicita_numero_recepcao = 1"); },
         MsgKind::Error,
         "A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta nota.\rInforme uma "
         "Recepção!"},
        {"recepção numa categoria que não atualiza estoque",
         [](Notas& n, auto& c) {
             n.estado.vFluxoEntrada = "EN";
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N'");
             exec(c, "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada,"
                     " serie, id_entidade, tipo_documento, data_recepcao) VALUES (1, 1, 4100, '1', 3, 'N', SYSDATE)");
         },
         MsgKind::Error,
         "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.\rNão é "
         "possível gravar a nota."},
        {"ordem de compra de animais",
         [](Notas& n, auto& c) {
             n.estado.valida_ordem_compra_animais = true;
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET exige_ordem_compra_animais = 1");
         },
         MsgKind::Error, "A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"},
        {"total negativo", [](Notas& n, auto&) { n.f("VALOR_TOTAL").setAsFloat(-0.01); }, MsgKind::Warning,
         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
         "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!"},
        {"parcela do contrato vence antes da entrada",
         [](Notas& n, auto&) {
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
             exec(c, "UPDATE korva_mat.categoria_nota_entrada SET utiliza_permissao_usuario = 1");
             exec(c, "INSERT INTO korva_mat.categoria_entrada_usuario VALUES (1, 'KORVA')");
         },
         MsgKind::Error, {}},
        {"CT-e fechado sem município de origem",
         [](Notas& n, auto&) { n.f("CODIGO_MODELO_DOCUMENTO").setAsString("57"); }, MsgKind::Error,
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. Por favor, "
         "verifique!"},
        {"CT-e fechado sem município de destino",
         [](Notas& n, auto&) {
             n.f("CODIGO_MODELO_DOCUMENTO").setAsString("67");
             n.f("ORIGEM_FRETE").setAsFloat(5002704);
         },
         MsgKind::Error,
         "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Destino. Por favor, "
         "verifique!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        korva::test::BizDb banco;
        if (QByteArray(c.nome).startsWith("CT-e fechado"))
            exec(banco.connection(), "UPDATE korva_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = 1");
        Notas n(1);
        ASSERT_EQ(n.q.recordCount(), 1);
        notaDePapel(n);
        c.prepara(n, banco.connection());
        if (!c.mensagem.isEmpty())
            tui::dialogs().expect(c.tipo, c.mensagem).answer(ModalResult::Ok);
        const bool gravou = n.grava();
        EXPECT_EQ(gravou, c.mensagem.isEmpty() || c.gravaComAviso);
        EXPECT_EQ(n.q.isEditing(), !gravou) << "a refused save stays in edit";
        EXPECT_TRUE(tui::dialogs().allAnswered());
    }
}
