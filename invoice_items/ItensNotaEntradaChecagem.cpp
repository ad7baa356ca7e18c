// The checks and completion of an invoice item before it is written (the item dataset's
// before-post): stock quantity, tax codes of a Brazilian invoice, deferral, customs state,
// unit cost, cost distribution, import data, occurrence bulletin, CIAP, book observations,
// boxes, warehouse, intermediary, remittance invoice, DIEF operation, ICMS situation and
// reduction, double DIFAL base; then the completion (stock quantity converted, lots,
// substitution tax, PIS/COFINS copied). A failed check shows its message and stops the save
// with the silent abort; the item stays in edit with the user's values. In a Multi-CTe batch
// import the checks marked so raise "Multi CTe importado com inconsistências." instead.
#include "invoice_items/ItensNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoice_items/LoteValidadeItem.h"
#include "invoice_items/PatrimonioItem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Valida_Item_Entrada.h"

#include "incoming_invoice/ModosImportacao.h"
#include "shell/CamposRegistro.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QHash>
#include <QPointer>

#include <cmath>

using namespace platform;
using registro::valor;
using registro::texto;
using registro::numero;
using registro::define;

namespace {


const QString textoLote = QStringLiteral("Multi CTe importado com inconsistências.");

bool nulo(db::Dataset& d, const char* nome) { return db::isNull(valor(d, nome)) || valor(d, nome).toString().isEmpty(); }

// The failed check: its message (or, in a Multi-CTe batch, the batch error when the check
// is marked so), the focus on the field in question, and the silent abort.
[[noreturn]] void recusa(ui::MsgKind tipo, const QString& mensagem, QWidget* foco = nullptr, bool lote = false,
                         const QString& titulo = {})
{
    if (lote && nota_entrada::ImportacaoMultiCTeEmLote())
        throw db::Error(textoLote);
    ui::dialogs().message(tipo, mensagem, ui::Buttons::Ok, titulo);
    if (foco)
        ui::focusControl(foco);
    db::abort();
}
[[noreturn]] void erro(const QString& m, QWidget* foco = nullptr, bool lote = false)
{
    recusa(ui::MsgKind::Error, m, foco, lote);
}
[[noreturn]] void aviso(const QString& m, QWidget* foco = nullptr, bool lote = false)
{
    recusa(ui::MsgKind::Warning, m, foco, lote);
}

// The entry category of the invoice.
struct Categoria {
    double notaComplemento = 0, transferenciaIcms = 0, importacao = 0, ressarcimentoSt = 0, objetoCusto = 0;
};
Categoria categoriaDa(db::Dataset& nota)
{
    Categoria c;
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT NVL(nota_complemento, 0), NVL(nota_transferencia_icms, 0), NVL(importacao, 0), NVL(ressarcimento_st, 0),"
        "       NVL(objeto_custo_item_nota_entrada, 0)"
        "  FROM korva_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :1"));
    st->bind(0, valor(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    st->execute();
    if (st->next())
        c = {st->asDouble(0), st->asDouble(1), st->asDouble(2), st->asDouble(3), st->asDouble(4)};
    return c;
}

// Brazil: the country code of the tax register (1058) or the ISO code 55.
bool notaBrasileira(db::Dataset& nota)
{
    const double pais = numero(nota, "CODIGO_PAIS");
    return pais == 55 || pais == 1058;
}

// The controls the checks of every post use, found once: searching the item editor's tree
// for each of them took longer than the checks. A control is found again when it is gone
// or no longer the one the search gives (another editor, another name, another field).
QHash<QString, QPointer<QObject>>& controlesDaChecagem()
{
    static QHash<QString, QPointer<QObject>> controles;
    return controles;
}

bool controleDaJanela(const QObject* controle, const QObject* janela)
{
    for (const QObject* o = controle; o; o = o->parent())
        if (o == janela)
            return true;
    return false;
}

// The item editor's component by name (Form::component), remembered between posts.
template <class T>
T* componenteChecagem(TF_Nota_Entrada_Detalhe_Item_Novo& j, const char* nome)
{
    const QString chave = QString::fromLatin1(nome);
    QPointer<QObject>& guardado = controlesDaChecagem()[chave];
    if (T* c = dynamic_cast<T*>(guardado.data()); c && c->objectName() == chave && controleDaJanela(c, &j))
        return c;
    T* c = j.component<T>(chave);
    guardado = c;
    return c;
}

// The item editor's edit of a field; an edit of the items tab's own, not shown, when the
// window has none for it (the checks read the value through an edit).
ui::DBEdit* editDoCampo(TF_Nota_Entrada_Detalhe_Item_Novo& j, db::DataSource* ds, const char* campo)
{
    const QString nome = QString::fromLatin1(campo);
    QPointer<QObject>& guardado = controlesDaChecagem()[QStringLiteral("campo:") + nome];
    if (auto* e = dynamic_cast<ui::DBEdit*>(guardado.data());
        e && e->dataSource() == ds && e->dataField().compare(nome, Qt::CaseInsensitive) == 0 && controleDaJanela(e, &j))
        return e;
    for (ui::DBEdit* e : j.findChildren<ui::DBEdit*>())
        if (e->dataSource() == ds && e->dataField().compare(nome, Qt::CaseInsensitive) == 0)
            return guardado = e, e;
    const QString oculto = QStringLiteral("edtChecagem_") + nome;
    if (auto* e = j.findChild<ui::DBEdit*>(oculto, Qt::FindDirectChildrenOnly))
        return guardado = e, e;
    auto* e = new ui::DBEdit(&j, oculto);
    e->setVisible(false);
    e->setDataSource(ds);
    e->setDataField(nome);
    guardado = e;
    return e;
}

void mostraAba(ui::TabSheet* aba)
{
    if (!aba)
        return;
    aba->setTabVisible(true);
    if (ui::PageControl* p = aba->pageControl())
        p->setActivePage(aba);
}

} // namespace

void ItensNotaEntrada::Q_Item_EntradaBeforePost()
{
    db::Query& item = Q_Item_Entrada();
    // Only the selection mark changed
    db::Field& marca = item.fieldByName(QStringLiteral("SELECIONADO"));
    m_soMarca = false;
    if (!marca.isNull() && marca.oldValue().toString() != marca.value().toString()
        && item.state() == db::DatasetState::Edit) {
        m_soMarca = true;
        return;
    }
    if (Editor.vSelecao) {
        m_soMarca = true;
        return;
    }
    TF_Nota_Entrada_Detalhe_Item_Novo& j = ItemEditor();
    db::Dataset& nota = *Editor.Cabecalho();
    const Categoria cat = categoriaDa(nota);
    // Stock quantity
    if (numero(item, "QUANTIDADE_UND") <= 0 && (Editor.Estoque || Editor.obriga_ordem_compra != 0 || Editor.contrato_despesa != 0)
        && cat.notaComplemento == 0 && cat.transferenciaIcms == 0)
        erro(QStringLiteral("Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator"
                            " de conversão(Cadastro do Material) da unidade de medida informada!"),
             j.component<platform::ui::DBEdit>("DBEdit13"), true);
    // The tax codes of a Brazilian invoice
    if (notaBrasileira(nota)) {
        const double cfop = numero(item, "CODIGO_NATUREZA_OPERACAO");
        if (!nota_entrada::ImportacaoMultiCTeEmLote() && !::ValidaCFOPEntrada(cfop))
            db::abort();
        const double diferido = numero(item, "ICMS_DIFERIDO");
        if (diferido > 100)
            recusa(ui::MsgKind::Error,
                   QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"),
                   j.component<platform::ui::DBEdit>("edtIcmsDiferido"), true, QStringLiteral("Atenção"));
        if (diferido < 0)
            recusa(ui::MsgKind::Error,
                   QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor"
                                  " verifique!"),
                   j.component<platform::ui::DBEdit>("edtIcmsDiferido"), true, QStringLiteral("Atenção"));
        if (!nulo(item, "CODIGO_BASE_CREDITO")
            && !::ValidaBaseCredito(item.findField(QStringLiteral("DESC_BASE_CREDITO")), cfop,
                                    numero(item, "CODIGO_BASE_CREDITO")))
            db::abort();
        if (!nulo(item, "CODIGO_TIPO_CREDITO")
            && !::ValidaTipoCredito(item.findField(QStringLiteral("DESC_TIPO_CREDITO")), cfop,
                                    numero(item, "CODIGO_TIPO_CREDITO")))
            db::abort();
        if (!::ValidaSituacaoICMS(texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), true, componenteChecagem<platform::ui::DBEdit>(j, "DBEdit4"),
                                  Editor.NFE_transferenciaICMS ? 1 : 0, componenteChecagem<platform::ui::DBEdit>(j, "DBEdit44"), nullptr,
                                  texto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"), 0)
            || !::ValidaSituacaoIPI(texto(item, "SITUACAO_TRIBUTARIA_IPI"), true, componenteChecagem<platform::ui::DBEdit>(j, "DBEdit5"),
                                    editDoCampo(j, DS_Item_Entrada(), "VALOR_IPI_NFE"), nullptr)
            || !::ValidaSituacaoPISCOFINS(texto(item, "SITUACAO_TRIBUTARIA_PIS"), true, componenteChecagem<platform::ui::DBEdit>(j, "DBEdit53"),
                                          editDoCampo(j, DS_Item_Entrada(), "VALOR_PIS_NFE"), componenteChecagem<platform::ui::DBEdit>(j, "DBEdit54"),
                                          editDoCampo(j, DS_Item_Entrada(), "VALOR_COFINS_NFE"), nullptr, nullptr)
            || !::ValidaPisCofinsPessoaFisica(texto(item, "SITUACAO_TRIBUTARIA_PIS"), numero(nota, "CODIGO_FORNECEDOR")))
            db::abort();
    }
    // The CIAP instalments of an asset item add up to its credit
    if (!j.validaSomaParcelaCIAPBem())
        db::abort();
    // Assets: a stored item's are brought up to date (made when it has none yet), a new
    // item's are made
    if (item.state() == db::DatasetState::Edit)
        j.atualizaDadosBemPatrimonio();
    else if (item.state() == db::DatasetState::Insert)
        j.GerarBem();
    // Customs state
    if (texto(item, "UF_DESEMBARACO") == u"EX") {
        mostraAba(j.component<platform::ui::TabSheet>("TS_Importacao"));
        aviso(QStringLiteral("UF do desembaraço deve ser diferente de EX!"), nullptr, true);
    }
    // The unit cost of the item as it now stands, then its situation check (nothing updated,
    // nothing asked)
    j.MainTable = &item;
    j.Valor_Unitario();
    j.verifica_situacao(texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), texto(item, "SITUACAO_TRIBUTARIA_IPI"),
                        texto(item, "SITUACAO_TRIBUTARIA_PIS"), false, false, false, false, false, false, false, false,
                        false, false, false);
    // Cost distribution
    if ((cat.objetoCusto == 1 || numero(item, "APLICACAO_DIRETA") == 1) && !Verifica_RateioItem()) {
        if (!item.isEditing())
            item.edit();
        db::abort();
    }
    // The aggregated asset's description and id
    j.Patrimonio().AtualizaAgregado();
    // Import data
    if (cat.importacao == 1) {
        struct Exigido {
            const char* campo;
            const char* mensagem;
            bool zeroFalta;
        };
        static const Exigido exigidos[] = {
            {"TIPO_DI", "Para nota de importação é necessário informar o Tipo DI!", false},
            {"NUMERO_DI", "Para nota de importação é necessário informar o Número DI!", false},
            {"DATA_REGISTRO_DI", "Para nota de importação é necessário informar a Data Registro DI!", false},
            {"ID_ENTIDADE_EXPORTADOR", "Código do exportador incorreto ou não informado!", false},
            {"UF_DESEMBARACO", "Para nota de importação é necessário informar a UF Desembaraço!", false},
            {"LOCAL_DESEMBARACO", "Para nota de importação é necessário informar o Local Desembaraço!", false},
            {"DATA_DESEMBARACO", "Para nota de importação é necessário informar a Data Desembaraco!", false},
            {"BASE_CALCULO_IMPORTACAO",
             "Para nota de importação é necessário informar a base de Cálculo do Imposto de Importação!", true},
            {"DESPESAS_ADUANEIRAS", "Para nota de importação é necessário informar o valor de despesas aduaneiras!", false},
            {"IOF", "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!", false},
        };
        for (const Exigido& x : exigidos)
            if (nulo(item, x.campo) || (x.zeroFalta && numero(item, x.campo) == 0)) {
                mostraAba(j.component<platform::ui::TabSheet>("TS_Importacao"));
                aviso(QString::fromUtf8(x.mensagem));
            }
    }
    // A negative unit cost
    if (numero(item, "VALOR_UNITARIO") < 0)
        aviso(QStringLiteral("O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de"
                             " desconto do item não está maior que o Total de Produtos/Serviços!"),
              nullptr, true);
    BeforePostItemEntrada();
    // Occurrence bulletin
    Editor.quebraPeso = 0;
    if (Editor.solicita_boletim_ocorrencia == 1) {
        auto st = db::mainConnection().prepare(QStringLiteral(
            "SELECT NVL(m.quebra_peso, 0) FROM korva_ven.boletim_ocorrencia_dev_item bi"
            "  JOIN korva_ven.produto p ON p.sequencial_produto = bi.sequencial_produto"
            "  LEFT JOIN korva_ven.motivo_devolucao_venda m ON m.id_motivo_devolucao_venda = bi.id_motivo_devolucao_venda"
            "  JOIN korva_mat.nota_entrada n ON n.id_boletim_ocorrencia_dev = bi.id_boletim_ocorrencia_dev"
            " WHERE n.sequencial_nota_entrada = :1 AND p.codigo_material = :2"));
        st->bind(0, valor(nota, "SEQUENCIAL_NOTA_ENTRADA"));
        st->bind(1, valor(item, "CODIGO_MATERIAL"));
        st->execute();
        if (!st->next())
            erro(QStringLiteral("O Material deverá pertencer ao Boletim de Ocorrência selecionado! "), nullptr, true);
        Editor.quebraPeso = int(st->asDouble(0));
    }
    // CIAP
    if (numero(item, "GERAR_CIAP_BEM") != 1) {
        define(item, "VALOR_ORIGINAL_CIAP_BEM", 0);
    } else if (j.controle_patrimonial == 1) {
        const QString op = j.vOperacaoControlePatrimonial;
        if (op == u"A" || op == u"R") {
            define(item, "VALOR_ORIGINAL_CIAP_BEM", valor(item, "VALOR_BASE_CIAP_BEM"));
        } else if (op == u"T") {
            if (numero(item, "VALOR_ORIGINAL_CIAP_BEM") == 0)
                erro(QStringLiteral("Por Favor Informe o Valor Original do CIAP!"), nullptr, true);
            if (numero(item, "NUMERO_PARCELA_CIAP_BEM") < 48
                && numero(item, "VALOR_BASE_CIAP_BEM") >= numero(item, "VALOR_ORIGINAL_CIAP_BEM")) {
                define(item, "VALOR_ORIGINAL_CIAP_BEM", 0);
                erro(QStringLiteral("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a"
                                    " Quantidade de Parcelas é menor que 48. Por Favor Verifique!"),
                     nullptr, true);
            }
        }
    }
    // Book observations
    if (numero(item, "IMPRIME_OBS_LIVROS") == 1
        && (nulo(item, "IMPRIME_OBS_CST_ICMS_NOTA") || nulo(item, "IMPRIME_OBS_ALIQUOTA_ICMS")
            || nulo(item, "IMPRIME_OBS_ALIQUOTA_REDUCAO") || nulo(item, "IMPRIME_OBS_BASE_CALCULO_ICMS")
            || nulo(item, "IMPRIME_OBS_VALOR_ICMS")))
        erro(QStringLiteral("Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos"
                            " referente ao ICMS da nota do fornecedor!"));
    // Boxes
    if (Editor.quebraPeso == 0 && Editor.utilizaQuantidadeCaixa == 1) {
        bool exige = true;
        if (Editor.vInformarQtdeAuxMovEstoque == 1) {
            db::Query& embarque = Q_ItemPedidoBO();
            embarque.close();
            embarque.params()[0].setValue(valor(nota, "SEQUENCIAL_NOTA_ENTRADA"));
            embarque.open();
            exige = !embarque.isEmpty();
        }
        if (exige && numero(item, "QUANTIDADE_CAIXA") <= 0) {
            if (Editor.solicita_boletim_ocorrencia == 1)
                erro(QStringLiteral("Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da"
                                    " Devolução informado neste Item do B.O. não estiver configurado como Quebra de"
                                    " Peso! "));
            erro(QStringLiteral("A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"), j.component<platform::ui::DBEdit>("DBEdit19"));
        }
    }
    // Warehouse
    const QString almoxarifado = ValidaAlmoxarifado(numero(item, "CODIGO_MATERIAL"), numero(nota, "CODIGO_EMPRESA"),
                                                    numero(item, "CODIGO_ALMOXARIFADO"));
    if (almoxarifado.isEmpty())
        db::abort();
    define(item, "NOME_ALMOXARIFADO", almoxarifado);
    // Intermediary
    const auto* intermediador = componenteChecagem<platform::ui::RadioGroup>(j, "rgTipoIntermediador");
    if (intermediador && (intermediador->itemIndex() == 1 || intermediador->itemIndex() == 2)
        && nulo(item, "IMPORT_ID_ENTIDADE_INTER"))
        aviso(QStringLiteral("Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!"));
    // Remittance invoice
    if (Editor.vRealizaApontamentoRetornoNotaRemessa == 1) {
        if (numero(item, "SEQUENCIAL_NOTA_SAIDA") == 0)
            erro(QStringLiteral("Operação não permitida! A Categoria Nota Entrada está configurada para Realizar"
                                " apontamento de Retorno por Nota de Remessa, portanto, torna-se obrigatório o"
                                " preenchimento da Nota Remessa!"),
                 j.component<platform::ui::DBEdit>("edtNotaRemessa"));
    } else if (!nulo(item, "SEQUENCIAL_NOTA_SAIDA")) {
        define(item, "SEQUENCIAL_NOTA_SAIDA", QVariant());
    }
    // DIEF operation of a changed CFOP
    db::Field& cfop = item.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    db::Field& dief = item.fieldByName(QStringLiteral("OPERACAO_ST_DIEF"));
    const auto zeroNulo = [](const QVariant& v) { return db::isNull(v) ? QStringLiteral("0") : v.toString(); };
    if (zeroNulo(cfop.oldValue()) != zeroNulo(cfop.value()) && zeroNulo(dief.oldValue()) == zeroNulo(dief.value()))
        define(item, "OPERACAO_ST_DIEF",
               BuscaOperacaoStDief(QStringLiteral("'DE','FE'"), cfop.asString(),
                                   numero(item, "VALOR_ICMS_ST") + numero(item, "VALOR_ICMS_ST_RETIDO")));
    // ICMS situation and its reduction
    if (!nulo(item, "CODIGO_SITUACAO_TRIBUTARIA")) {
        auto st = db::mainConnection().prepare(QStringLiteral("SELECT NVL(codigo_tipo_reducao, 0) FROM korva_fis.situacao_tributaria"
                                                   " WHERE codigo_situacao_tributaria = :1"));
        st->bind(0, texto(item, "CODIGO_SITUACAO_TRIBUTARIA"));
        st->execute();
        if (!st->next())
            erro(QStringLiteral("Código Situação Tributária ICMS inválido!"), j.component<platform::ui::DBEdit>("DBEdit20"), true);
        if (st->asDouble(0) > 0 && numero(item, "REDUCAO_ICMS") == 0)
            erro(QStringLiteral("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar"
                                " a Aliquota de Redução."),
                 j.component<platform::ui::DBEdit>("DBEdit16"), true);
    }
    // Double DIFAL base
    if (texto(nota, "FORMA_CALCULO_DIFAL") == u"D" && numero(item, "DIFERENCIAL_ALIQUOTA") > 0
        && numero(item, "ALIQUOTA_ICMS_INTERNO") <= 0)
        erro(QStringLiteral("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente"
                            " ao Diferencial de Alíquota."),
             j.component<platform::ui::DBEdit>("DBEdit37"), true);
}

void ItensNotaEntrada::BeforePostItemEntrada()
{
    db::Query& item = Q_Item_Entrada();
    TF_Nota_Entrada_Detalhe_Item_Novo& j = ItemEditor();
    db::Connection& c = db::mainConnection();
    // Stock quantity
    const double convertida = c.scalar(QStringLiteral("SELECT korva_mat.pkg_conta_corrente_estoque.quantidade_convertida("
                                                      ":1, :2, :3) FROM DUAL"),
                                       {valor(item, "CODIGO_MATERIAL"), numero(item, "QUANTIDADE_UND"),
                                        valor(item, "UNIDADE_ENTRADA")})
                                  .toDouble();
    define(item, "QUANTIDADE", convertida <= 0 ? valor(item, "QUANTIDADE_CONVERSAO") : QVariant(convertida));
    // Lots of a stored item, each converted to the material's stock unit (a box of 10 KG
    // counts 10) by the item editor's lot total
    if (texto(item, "UTILIZA_LOTE_VALIDADE") == u"S" && item.state() == db::DatasetState::Edit && !j.ClickAdiciona) {
        const double lotes = j.Lotes().Total();
        if (std::abs(lotes - numero(item, "QUANTIDADE_UND")) > 1e-9) {
            // In a Multi-CTe batch the difference does not stop the item: the batch's row
            // records that the CT-e came in with inconsistencies.
            if (!nota_entrada::ImportacaoMultiCTeEmLote())
                erro(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
            else
                for (const char* tabela : {"KORVA_VEN.ITEM_MULTICTE", "KORVA_VEN.MULTICTE_COMPLEMENTAR"})
                    c.execute(QStringLiteral("UPDATE %1 SET CTE_LOG_ERROS = :1 WHERE CTE_CHAVE_ACESSO = :2")
                                  .arg(QString::fromLatin1(tabela)),
                              {QStringLiteral("Multi CTe importado com inconsistências."),
                               valor(*Editor.Cabecalho(), "CHAVE_ACESSO_NFE")});
        }
    }
    // The asset's brand and model ids from their codes
    j.Patrimonio().CompletaMarcaModelo();
    // With asset control: the received asset's code, the depreciation flag, the CIAP base
    if (j.controle_patrimonial == 1)
        j.Patrimonio().LiberaCodigoBem();
    // Substitution tax, unless the category books an ST refund
    db::Dataset& nota = *Editor.Cabecalho();
    if (categoriaDa(nota).ressarcimentoSt == 0) {
        const double substituicao =
            c.scalar(QStringLiteral("SELECT NVL(substituicao_tributaria, 0) FROM korva_fis.situacao_tributaria"
                                    " WHERE codigo_situacao_tributaria = :1"),
                     {texto(item, "CODIGO_SITUACAO_TRIBUTARIA")})
                .toDouble();
        const auto exigeSt = [&](const char* campo, const char* mensagem, QWidget* foco) {
            if (numero(item, campo) == 0) {
                mostraAba(j.component<platform::ui::TabSheet>("TSICMSST"));
                erro(QString::fromUtf8(mensagem), foco);
            }
        };
        if (substituicao == 1) {
            exigeSt("BASE_CALCULO_ICMS_ST", "Informe Base Calculo ICMS ST ", nullptr);
            exigeSt("ALIQUOTA_ICMS_ST", "Informe Aliquota ICMS ST ", nullptr);
            exigeSt("VALOR_ICMS_ST", "Informe Valor ICMS ST ", nullptr);
            define(item, "FORMATO_ICMS_ST_RETIDO", QVariant());
            define(item, "BASE_CALCULO_ICMS_ST_RETIDO", 0);
            define(item, "ALIQUOTA_ICMS_ST_RETIDO", 0);
            define(item, "ALIQUOTA_RED_ICMS_ST_RETIDO", 0);
        } else {
            define(item, "BASE_CALCULO_ICMS_ST", 0);
            define(item, "ALIQUOTA_ICMS_ST", 0);
            define(item, "ALIQUOTA_REDUCAO_ICMS_ST", 0);
            const double formato = numero(item, "FORMATO_ICMS_ST_RETIDO");
            const bool semFormato = nulo(item, "FORMATO_ICMS_ST_RETIDO");
            if (formato == 2 || nulo(item, "VALOR_ICMS_ST"))
                define(item, "VALOR_ICMS_ST", 0);
            QWidget* foco = componenteChecagem<platform::ui::DBLookupComboBox>(j, "DBLCBFormatoICMSST");
            if (numero(item, "VALOR_ICMS_ST") > 0 && (semFormato || formato < 1 || formato > 2)) {
                mostraAba(j.component<platform::ui::TabSheet>("TSICMSST"));
                erro(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é"
                                    " Obrigatório Informar o Formato!"),
                     foco);
            }
            if (formato == 2 && (numero(item, "BASE_CALCULO_ICMS_ST_RETIDO") == 0 || numero(item, "ALIQUOTA_ICMS_ST_RETIDO") == 0)) {
                mostraAba(j.component<platform::ui::TabSheet>("TSICMSST"));
                erro(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da"
                                    " Entrada no Estabecimento, é Obrigatório Informar Base de Calculo, Aliquota e Valor!"),
                     foco);
            }
            if (!semFormato && formato >= 1 && formato <= 2 && numero(item, "VALOR_ICMS_ST_RETIDO") == 0) {
                mostraAba(j.component<platform::ui::TabSheet>("TSICMSST"));
                erro(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório"
                                    " Informar o valor de ICMS ST!"),
                     foco);
            }
        }
    }
    define(item, "SITUACAO_TRIBUTARIA_COFINS", valor(item, "SITUACAO_TRIBUTARIA_PIS"));
    define(item, "ALIQUOTA_PIS", valor(item, "ALIQUOTA_PERCENTUAL_PIS"));
    define(item, "ALIQUOTA_COFINS", valor(item, "ALIQUOTA_PERCENTUAL_COFINS"));
    if (numero(item, "VALOR_ICMS_DESTACADO_NFE") == 0)
        define(item, "BASE_CALCULO_COFINS", valor(item, "BASE_CALCULO_PIS"));
}

bool ItensNotaEntrada::Verifica_RateioItem()
{
    db::Query& item = Q_Item_Entrada();
    TF_Nota_Entrada_Detalhe_Item_Novo& j = ItemEditor();
    db::Dataset& nota = *Editor.Cabecalho();
    db::Query& objetos = j.Q_Objeto_Custo_Empenho();
    db::Dataset& chave = objetos.active() && !objetos.isEmpty() ? static_cast<db::Dataset&>(objetos)
                                                                 : static_cast<db::Dataset&>(item);
    const std::vector<QVariant> k = {valor(chave, "CODIGO_MATERIAL"), valor(chave, "CODIGO_ALMOXARIFADO"),
                                     valor(chave, "SEQUENCIAL_NOTA_ENTRADA")};
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT NVL(SUM(valor), 0), NVL(SUM(NVL(quantidade_os_manutencao, 0)), 0) FROM korva_mat.objeto_custo_item_entrada"
        " WHERE codigo_material = :1 AND codigo_almoxarifado = :2 AND sequencial_nota_entrada = :3"));
    for (int i = 0; i < 3; ++i)
        st->bind(i, k[size_t(i)]);
    st->execute();
    st->next();
    const double distribuido = st->asDouble(0), quantidadeOs = st->asDouble(1);
    st.reset();
    const QString formato = QStringLiteral("##,###,###,##0.00");
    const auto mensagemR1 = [&](const QString& distrib, const QString& item_) {
        ui::dialogs().warning(QStringLiteral("O total do rateio custo ( %1 ) não confere com o \r\nvalor da nota ( %2 ) !")
                                  .arg(distrib, item_));
    };
    if (numero(item, "VALOR_MERCADORIA") == 0) {
        if (objetos.active() && !objetos.isEmpty())
            mensagemR1(text::FormatFloat(formato, distribuido), QStringLiteral("0,00"));
        return true;
    }
    double montante = numero(item, "VALOR_TOTAL");
    if (numero(nota, "DESCONTOS") > 0 && numero(nota, "TOTAL_PRODUTOS") + numero(nota, "VALOR_SERVICO") > 0)
        montante -= numero(item, "DESCONTO_NOTA");
    montante += numero(item, "VALOR_FRETE") + numero(item, "DESPESAS_ACESSORIAS") + numero(item, "VALOR_ICMS_ST_RETIDO");
    // Compared as the texts the user sees (cents)
    const QString textoItem = numero(item, "VALOR_TOTAL") != 0 ? text::FormatFloat(formato, montante) : QString();
    const QString textoDistribuicao = text::FormatFloat(formato, distribuido);
    if (textoItem != textoDistribuicao) {
        mensagemR1(textoDistribuicao, textoItem);
        return true;
    }
    // Maintenance-order quantity
    if (numero(item, "QUANTIDADE_CONVERSAO") != quantidadeOs && numero(nota, "EXIGE_OS_MNT_APLICACAO_DIRETA") == 1
        && texto(nota, "SITUACAO") != u"F") {
        ui::dialogs().error(QStringLiteral("A quantidade ( %1 ) da ordem de serviço na distribuição não confere com a \r\n"
                                           "quantidade do item ( %2 ) ! Por Favor verifique!")
                                .arg(QString::number(quantidadeOs), QString::number(numero(item, "QUANTIDADE_CONVERSAO"))));
        return false;
    }
    return true;
}
