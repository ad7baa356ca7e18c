// The save of the first mapping window: its own checks and the merge of the rows of one
// material into one item; the transaction and its writes are the core's (Grava). It ends
// without the invoice editor: the success message once the commit is done.
#include "xml_import/DeParaV1Interno.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/NumEdit.h"

#include <QElapsedTimer>

#include <map>
#include <vector>

using namespace platform;
using xml_import::num;
using xml_import::txt;

namespace {

// A check of the save that fails: in a window the user sees, an information box with its
// caption and the focus on the control to mend, then a silent abort; unseen, the error.
[[noreturn]] void recusaGravacaoV1(bool unseen, const QString& mensagem, const QString& titulo, QWidget* foco = nullptr)
{
    if (foco)
        ui::focusControl(foco);
    if (unseen)
        throw db::Error(mensagem);
    ui::dialogs().information(mensagem, titulo);
    db::abort();
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos::verificaDatasCategoria()
{
    setGeraCustoMedio(false);
    const QString informacao = QStringLiteral(".:: Informação ::.");
    const double categoria = ctl->edt_CategoriaEntrada->Value();
    // The rows were mapped with the first category accepted: the invoice keeps it.
    if (const QString recusa = categoriaMudadaAposMapeamento(); !recusa.isEmpty())
        recusaGravacaoV1(Unseen(), recusa, informacao, ctl->edt_CategoriaEntrada);
    if (categoria != 0)
        setSeqCategoriaEntrada(categoria);
    const QDate hoje = QDate::currentDate();
    if (ctl->edt_Data->isEmpty())
        recusaGravacaoV1(Unseen(), QStringLiteral("Operação não realizada! Data Entrada deve ser informada"), informacao, ctl->edt_Data);
    if (ctl->edt_Data->date() > hoje)
        recusaGravacaoV1(Unseen(), QStringLiteral("Operação não realizada! Data Entrada não pode ser superior a data atual."),
                         informacao, ctl->edt_Data);
    if (ctl->edt_DataEmi->isEmpty() || ctl->edt_DataEmi->date() > hoje)
        recusaGravacaoV1(Unseen(),
                         QStringLiteral("Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão "
                                        "não informada."),
                         informacao, ctl->edt_DataEmi);
    if (categoria == 0)
        recusaGravacaoV1(Unseen(), QStringLiteral("Operação não realizada! Categoria de Entrada deve ser informada."), informacao,
                         ctl->edt_CategoriaEntrada);
}

void TF_Nota_Entrada_DE_PARA_Produtos::verificaGrade()
{
    if (RxMemoryData().isEditing())
        RxMemoryData().post();
    static const struct {
        const char* coluna;
        const char* mensagem;
        const char* titulo;
    } obrigatorios[] = {{"ProdutoPara", "Existe campo Para do produto que deve ser informado.", "informação"},
                        {"CfopPara", "Existe campo Para do CFOP que deve ser informado.", "Informação"},
                        {"IcmsPara", "Existe campo Para do ICMS que deve ser informado.", "Informação"},
                        {"IpiPara", "Existe campo Para do IPI que deve ser informado.", "Informação"},
                        {"CofinsPara", "Existe campo Para do Pis/Cofins que deve ser informado.", "Informação"}};
    for (const auto& o : obrigatorios)
        for (RxMemoryData().first(); !RxMemoryData().eof(); RxMemoryData().next())
            if (txt(RxMemoryData(), o.coluna).isEmpty())
                recusaGravacaoV1(Unseen(), QString::fromUtf8(o.mensagem), QString::fromUtf8(o.titulo));
    // The entry CFOP follows the document's own operation (5, 6, 7: 1, 2, 3), as in the
    // other windows: an interstate CT-e is not booked as one inside the state.
    for (RxMemoryData().first(); !RxMemoryData().eof(); RxMemoryData().next())
        verificaRegraCfop();
    verificaTitulosEEntidadeV1();
}

// The titles and the parties, told as this window tells its checks (the core's own checks
// that follow then pass): the titles against the document's total in cents, the issuer as
// a supplier (a purchase) or a customer (a return), active, and the titles' suppliers active.
void TF_Nota_Entrada_DE_PARA_Produtos::verificaTitulosEEntidadeV1()
{
    const QString informacao = QStringLiteral("Informação");
    if (!RxMTitulos().isEmpty()) {
        double soma = 0;
        for (RxMTitulos().first(); !RxMTitulos().eof(); RxMTitulos().next())
            soma += num(RxMTitulos(), "Valor");
        const double total = ValorTotal().trimmed().isEmpty()
                                 ? 0
                                 : xml_import::valorDoDocumento(ValorTotal(), EspecieDocumento() == QStringLiteral("CTe") ? "vTPrest" : "vNF");
        if (xml_import::cents(soma) != xml_import::cents(total))
            recusaGravacaoV1(Unseen(), QStringLiteral("Valor dos Títulos não confere com os itens da nota."), informacao);
    }
    const bool devolucao = !q_CategoriaEntrada().isEmpty() && q_CategoriaEntrada()[QStringLiteral("DEVOLUCAO")].asInteger() == 1;
    db::Query papel(devolucao ? QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE")
                              : QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE"
                                               " ORDER BY CODIGO_FORNECEDOR"));
    papel.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(IdEntidade());
    papel.open();
    if (papel.isEmpty()) {
        if (!devolucao)
            setCodFornec(0);
        recusaGravacaoV1(Unseen(),
                         devolucao ? QStringLiteral("Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.")
                                   : QStringLiteral("Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."),
                         informacao);
    }
    const QString inativo =
        QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    const auto recusaInativo = [&] {
        if (Unseen())
            throw db::Error(inativo);
        ui::dialogs().error(inativo);
        db::abort();
    };
    if (!EntidadeAtiva(IdEntidade()))
        recusaInativo();
    for (RxMTitulos().first(); !RxMTitulos().eof(); RxMTitulos().next()) {
        const QVariant entidade = BuscaValor(QStringLiteral("KORVA_MAT.FORNECEDOR"), QStringLiteral("ID_ENTIDADE"),
                                             QStringLiteral("CODIGO_FORNECEDOR"), QString(), num(RxMTitulos(), "Fornecedor"));
        if (!db::isNull(entidade) && !EntidadeAtiva(entidade.toDouble()))
            recusaInativo();
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::validaUnidadeMedida(const QString& unidade_medida)
{
    try {
        NucleoDePara::validaUnidadeMedida(unidade_medida);
    } catch (const db::Error& e) {
        recusaGravacaoV1(Unseen(), e.message(), QStringLiteral("Nota Entrada"));
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::verificaDistribuicao()
{
    // A direct-application item takes its cost split from the listed purchase orders; without
    // them the distribution is given in the invoice before its close (the save says so).
}

// One merged row per material, the material read as a number ("07" and "7" are one item),
// the items in the materials' order; a material code that is no number stops the save.
void TF_Nota_Entrada_DE_PARA_Produtos::agrupaItens()
{
    RxMemoryData().setIndexFieldNames(QStringLiteral("ProdutoPara"));
    RxMemoryDataAux().close();
    RxMemoryDataAux().open();
    const bool complemento = !q_CategoriaEntrada().isEmpty() && q_CategoriaEntrada()[QStringLiteral("NOTA_COMPLEMENTO")].asInteger() != 0;
    static const char* const daPrimeira[] = {"id_item", "ProdutoPara", "DescricaoProdutoPara", "ProdutoDescricao", "CfopPara",
                                             "IcmsPara", "CofinsPara", "PisPara", "IpiPara", "UnidadeMedida", "UnidadeMaterial",
                                             "UnidadeEstoque", "FatorConversao", "CodigoAlmoxarifado", "AplicacaoDireta",
                                             "AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST",
                                             "ReducaoIcms"};
    static const char* const somadas[] = {"ProdutoValor", "ProdutoQtde", "QuantidadeConvertida", "BaseCalculoIcmsST", "ValorIcmsST",
                                          "BaseCalculoIPI", "ValorIPI", "BaseCalculoPIS", "BaseCalculoCofins", "ValorPIS",
                                          "ValorCofins", "BaseCalculoIcms", "ValorIcms", "DescontoItem", "ValorFrete",
                                          "DespesasAcessorias", "ProdutoValorLiquido", "QuantidadeCompra"};
    const QString aviso = QStringLiteral("Atenção! Existem itens sem quantidade informada!\nPara gravar o item é necessário que a "
                                         "quantidade esteja preenchida! Por Favor Verifique os itens!");
    // The rows of each material, in the grid's order within it.
    std::map<double, std::vector<db::Bookmark>> grupos;
    for (RxMemoryData().first(); !RxMemoryData().eof(); RxMemoryData().next()) {
        double material = 0;
        try {
            material = text::StrToFloat(txt(RxMemoryData(), "ProdutoPara"));
        } catch (const text::ConversionError& e) {
            throw db::Error(e.message());
        }
        grupos[material].push_back(RxMemoryData().bookmark());
    }
    for (const auto& [material, linhas] : grupos) {
        RxMemoryData().gotoBookmark(linhas.front());
        db::Field& convertida = RxMemoryData()[QStringLiteral("QuantidadeConvertida")];
        if (convertida.isNull() || (!complemento && convertida.asFloat() == 0))
            recusaGravacaoV1(Unseen(), aviso, QStringLiteral("Informação"));
        RxMemoryDataAux().append();
        for (const char* c : daPrimeira)
            RxMemoryDataAux()[QString::fromLatin1(c)].setValue(RxMemoryData()[QString::fromLatin1(c)].value());
        std::map<const char*, double> soma;
        for (const db::Bookmark& b : linhas) {
            RxMemoryData().gotoBookmark(b);
            for (const char* c : somadas)
                soma[c] += num(RxMemoryData(), c);
            if (num(RxMemoryData(), "CodigoAlmoxarifado") > 0)
                setUltimoAlmoxarifado(num(RxMemoryData(), "CodigoAlmoxarifado"));
        }
        for (const char* c : somadas)
            RxMemoryDataAux()[QString::fromLatin1(c)].setAsFloat(soma[c]);
        const double qtde = soma["ProdutoQtde"];
        RxMemoryDataAux()[QStringLiteral("ProdutoUnitario")].setAsFloat(qtde > 0 ? soma["ProdutoValor"] / qtde : 0);
        RxMemoryDataAux().post();
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::gravaTributacao(double nota)
{
    executaSql(QStringLiteral("BEGIN KORVA_MAT.PKG_TRIBUTACAO_ENTRADA.GERA_TRIBUTACAO_ITEM(:SEQUENCIAL_NOTA_ENTRADA); END;"),
               {{"SEQUENCIAL_NOTA_ENTRADA", nota}});
}

void TF_Nota_Entrada_DE_PARA_Produtos::B_GravaClick()
{
    ExecutaOnExit();
    d->aplicacaoDireta = false;
    const ResultadoImportacao r = Grava();
    // The invoice is committed (or written into the caller's transaction): what follows
    // cannot undo it, and a failure from here on is told as one after the save.
    for (RxMemoryDataAux().first(); !RxMemoryDataAux().eof(); RxMemoryDataAux().next())
        if (RxMemoryDataAux()[QStringLiteral("AplicacaoDireta")].asInteger() == 1)
            d->aplicacaoDireta = true;
    setResultado(r);
    try {
        atualizaCustoMedioPorChave(r.sequencial);
    } catch (const db::Abort&) {
        throw;
    } catch (...) {
        throw db::Error(mensagemAposGravacao(r.sequencial, ui::exceptionMessage(std::current_exception())));
    }
    if (!Unseen()) {
        ui::dialogs().information(QStringLiteral("Dados Importados com sucesso."), QStringLiteral("Informação"));
        if (d->aplicacaoDireta)
            ui::dialogs().information(QStringLiteral("No documento importado existem itens de aplicação direta.\rAntes de fechar "
                                                     "esta nota de entrada deverá ser informado a distribuição de custos do item."),
                                      QStringLiteral("Importação XML"));
    }
    if (AposGravacao)
        AposGravacao();
    closeForm();
}
