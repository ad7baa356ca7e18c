// The checks and completion of an invoice item before it is written (ChecagemItemEntrada.h).
#include "invoice_items/ChecagemItemEntrada.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoice_items/LoteValidadeItem.h"
#include "invoice_items/PatrimonioItem.h"
#include "invoice_items/RespostasDaRenovacao.h"
#include "invoice_items/TributacaoItem.h"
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

const QString textoLoteChecagem = QStringLiteral("Multi CTe importado com inconsistências.");

bool campoVazio(db::Dataset& d, const char* nome)
{
    return db::isNull(valor(d, nome)) || valor(d, nome).toString().isEmpty();
}

// The failed check: its message (or, in a Multi-CTe batch, the batch error when the check
// is marked so), the focus on the field in question, and the silent abort.
[[noreturn]] void recusaItem(ui::MsgKind tipo, const QString& mensagem, QWidget* foco = nullptr, bool lote = false,
                             const QString& titulo = {})
{
    if (lote && nota_entrada::ImportacaoMultiCTeEmLote())
        throw db::Error(textoLoteChecagem);
    ui::dialogs().message(tipo, mensagem, ui::Buttons::Ok, titulo);
    if (foco)
        ui::focusControl(foco);
    db::abort();
}
[[noreturn]] void erroItem(const QString& m, QWidget* foco = nullptr, bool lote = false)
{
    recusaItem(ui::MsgKind::Error, m, foco, lote);
}
[[noreturn]] void avisoItem(const QString& m, QWidget* foco = nullptr, bool lote = false)
{
    recusaItem(ui::MsgKind::Warning, m, foco, lote);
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
    // DBEdit declares no meta-object of its own: a search by its type would hand back every
    // line edit of the window (the toolkit's own among them), so each is checked for one.
    for (QLineEdit* l : j.findChildren<QLineEdit*>())
        if (auto* e = dynamic_cast<ui::DBEdit*>(l); e && e->dataSource() == ds && e->dataField().compare(nome, Qt::CaseInsensitive) == 0)
            return guardado = e, e;
    const QString oculto = QStringLiteral("edtChecagem_") + nome;
    if (auto* e = dynamic_cast<ui::DBEdit*>(j.findChild<QLineEdit*>(oculto, Qt::FindDirectChildrenOnly)))
        return guardado = e, e;
    auto* e = new ui::DBEdit(&j, oculto);
    e->setVisible(false);
    e->setDataSource(ds);
    e->setDataField(nome);
    guardado = e;
    return e;
}

// The item editor's edit `nome` of the field `campo` when the editor is built; while it is
// not, the tab's edit of the field kept off screen that stands for it.
ui::DBEdit* editDaChecagem(ItensNotaEntrada& itens, const char* nome, const char* campo)
{
    if (TF_Nota_Entrada_Detalhe_Item_Novo* j = itens.ItemEditorConstruido())
        return componenteChecagem<ui::DBEdit>(*j, nome);
    return itens.EditForaDoEditor(QString::fromLatin1(nome), QString::fromLatin1(campo),
                                  [nome](TF_Nota_Entrada_Detalhe_Item_Novo& j) { return j.component<ui::DBEdit>(nome); });
}

// The item editor's edit of a field (editDoCampo), or the tab's that stands for it.
ui::DBEdit* editDoCampoDaChecagem(ItensNotaEntrada& itens, const char* campo)
{
    db::DataSource* ds = itens.DS_Item_Entrada();
    if (TF_Nota_Entrada_Detalhe_Item_Novo* j = itens.ItemEditorConstruido())
        return editDoCampo(*j, ds, campo);
    return itens.EditForaDoEditor(QStringLiteral("campo:") + QString::fromLatin1(campo), QString::fromLatin1(campo),
                                  [ds, campo](TF_Nota_Entrada_Detalhe_Item_Novo& j) { return editDoCampo(j, ds, campo); });
}

// The batch total of an item in its material's stock unit (the item editor's lot total).
double totalLotes(const QVariant& sequencial_item_entrada)
{
    db::Query t(QString::fromLatin1(SqlTotalLote));
    t.params()[0].setValue(sequencial_item_entrada);
    t.open();
    return t.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
}

// The item editor's control of a field (edit, date, choice), where a refused check puts the
// focus; none while the editor is not built or has no control of the field.
QWidget* controleDoCampo(TF_Nota_Entrada_Detalhe_Item_Novo* j, db::DataSource* ds, const char* campo)
{
    if (!j)
        return nullptr;
    const QString nome = QString::fromLatin1(campo);
    for (QWidget* w : j->findChildren<QWidget*>())
        if (auto* c = dynamic_cast<ui::DataControl*>(w);
            c && c->dataSource() == ds && c->dataField().compare(nome, Qt::CaseInsensitive) == 0
            && !w->objectName().startsWith(QLatin1String("edtChecagem_")))
            return w;
    return nullptr;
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

// The entry category of the invoice.
struct ChecagemItemEntrada::Categoria {
    double notaComplemento = 0, transferenciaIcms = 0, importacao = 0, ressarcimentoSt = 0, objetoCusto = 0;
};

ChecagemItemEntrada::ChecagemItemEntrada(ItensNotaEntrada& itens)
    : m_itens(itens), m_editor(itens.Editor), m_item(itens.Q_Item_Entrada())
{
}

TF_Nota_Entrada_Detalhe_Item_Novo* ChecagemItemEntrada::construida() const { return m_itens.ItemEditorConstruido(); }
TF_Nota_Entrada_Detalhe_Item_Novo& ChecagemItemEntrada::janela() const { return m_itens.ItemEditor(); }

ChecagemItemEntrada::~ChecagemItemEntrada() = default;

const ChecagemItemEntrada::Categoria& ChecagemItemEntrada::categoria()
{
    if (m_categoria)
        return *m_categoria;
    m_categoria = std::make_unique<Categoria>();
    const auto linha = linhaDeReferencia(
        QStringLiteral("SELECT NVL(nota_complemento, 0), NVL(nota_transferencia_icms, 0), NVL(importacao, 0),"
                       "       NVL(ressarcimento_st, 0), NVL(objeto_custo_item_nota_entrada, 0)"
                       "  FROM korva_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :1"),
        {valor(*m_editor.Cabecalho(), "SEQUENCIAL_CATEGORIA_ENTRADA")});
    if (linha)
        *m_categoria = {(*linha)[0].toDouble(), (*linha)[1].toDouble(), (*linha)[2].toDouble(), (*linha)[3].toDouble(),
                        (*linha)[4].toDouble()};
    return *m_categoria;
}

void ChecagemItemEntrada::Verifica()
{
    categoria();
    quantidadeEstoque();
    if (notaBrasileira(*m_editor.Cabecalho()))
        codigosFiscais();
    // The CIAP instalments of an asset item add up to its credit (an item editor never shown
    // controls no assets)
    if (TF_Nota_Entrada_Detalhe_Item_Novo* j = construida(); j && !j->validaSomaParcelaCIAPBem())
        db::abort();
    patrimonio();
    desembaraco();
    custoUnitario();
    rateio();
    // The aggregated asset's description and id
    AtualizaAgregadoDoItem(m_item);
    dadosImportacao();
    custoNegativo();
    Completa();
    boletimOcorrencia();
    ciap();
    observacoesLivros();
    caixas();
    almoxarifado();
    intermediador();
    notaRemessa();
    operacaoDief();
    reducaoIcms();
    baseDifalDupla();
}

void ChecagemItemEntrada::quantidadeEstoque()
{
    const Categoria& cat = categoria();
    if (numero(m_item, "QUANTIDADE_UND") <= 0
        && (m_editor.Estoque() || m_editor.obriga_ordem_compra() != 0 || m_editor.contrato_despesa() != 0)
        && cat.notaComplemento == 0 && cat.transferenciaIcms == 0)
        erroItem(QStringLiteral("Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator"
                                " de conversão(Cadastro do Material) da unidade de medida informada!"),
                 janela().component<platform::ui::DBEdit>("DBEdit13"), true);
}

// The CFOP, deferral, credit and situation codes of a Brazilian invoice.
void ChecagemItemEntrada::codigosFiscais()
{
    db::Query& item = m_item;
    db::Dataset& nota = *m_editor.Cabecalho();
    const double cfop = numero(item, "CODIGO_NATUREZA_OPERACAO");
    if (!nota_entrada::ImportacaoMultiCTeEmLote() && !::ValidaCFOPEntrada(cfop))
        db::abort();
    const double diferido = numero(item, "ICMS_DIFERIDO");
    if (diferido > 100)
        recusaItem(ui::MsgKind::Error,
                   QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"),
                   janela().component<platform::ui::DBEdit>("edtIcmsDiferido"), true, QStringLiteral("Atenção"));
    if (diferido < 0)
        recusaItem(ui::MsgKind::Error,
                   QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor"
                                  " verifique!"),
                   janela().component<platform::ui::DBEdit>("edtIcmsDiferido"), true, QStringLiteral("Atenção"));
    if (!campoVazio(item, "CODIGO_BASE_CREDITO")
        && !::ValidaBaseCredito(item.findField(QStringLiteral("DESC_BASE_CREDITO")), cfop,
                                numero(item, "CODIGO_BASE_CREDITO")))
        db::abort();
    if (!campoVazio(item, "CODIGO_TIPO_CREDITO")
        && !::ValidaTipoCredito(item.findField(QStringLiteral("DESC_TIPO_CREDITO")), cfop,
                                numero(item, "CODIGO_TIPO_CREDITO")))
        db::abort();
    ItensNotaEntrada& t = m_itens;
    if (!::ValidaSituacaoICMS(texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), true, editDaChecagem(t, "DBEdit4", "ICMS"),
                              m_editor.NFE_transferenciaICMS() ? 1 : 0, editDaChecagem(t, "DBEdit44", "VALOR_ICMS_NFE"),
                              nullptr, texto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"), 0)
        || !::ValidaSituacaoIPI(texto(item, "SITUACAO_TRIBUTARIA_IPI"), true, editDaChecagem(t, "DBEdit5", "IPI"),
                                editDoCampoDaChecagem(t, "VALOR_IPI_NFE"), nullptr)
        || !::ValidaSituacaoPISCOFINS(texto(item, "SITUACAO_TRIBUTARIA_PIS"), true,
                                      editDaChecagem(t, "DBEdit53", "ALIQUOTA_PERCENTUAL_PIS"),
                                      editDoCampoDaChecagem(t, "VALOR_PIS_NFE"),
                                      editDaChecagem(t, "DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS"),
                                      editDoCampoDaChecagem(t, "VALOR_COFINS_NFE"), nullptr, nullptr)
        || !::ValidaPisCofinsPessoaFisica(texto(item, "SITUACAO_TRIBUTARIA_PIS"), numero(nota, "CODIGO_FORNECEDOR")))
        db::abort();
}

// Assets: a stored item's are brought up to date (made when it has none yet), a new item's
// are made. An item editor never shown controls no assets: a stored item's asset is brought
// up to date from the row, and nothing is made.
void ChecagemItemEntrada::patrimonio()
{
    TF_Nota_Entrada_Detalhe_Item_Novo* j = construida();
    if (m_item.state() == db::DatasetState::Edit) {
        if (j)
            j->atualizaDadosBemPatrimonio();
        else
            AtualizaBemDoItem(m_item);
    } else if (m_item.state() == db::DatasetState::Insert && j) {
        j->GerarBem();
    }
}

void ChecagemItemEntrada::desembaraco()
{
    if (texto(m_item, "UF_DESEMBARACO") == u"EX") {
        mostraAba(janela().component<platform::ui::TabSheet>("TS_Importacao"));
        avisoItem(QStringLiteral("UF do desembaraço deve ser diferente de EX!"),
                  controleDoCampo(construida(), m_itens.DS_Item_Entrada(), "UF_DESEMBARACO"), true);
    }
}

// The unit cost of the item as it now stands, then its situation check (nothing updated,
// nothing asked), which runs only in an item editor that was shown.
void ChecagemItemEntrada::custoUnitario()
{
    m_itens.Valor_Unitario();
    if (TF_Nota_Entrada_Detalhe_Item_Novo* j = construida())
        j->verifica_situacao(texto(m_item, "CODIGO_SITUACAO_TRIBUTARIA"), texto(m_item, "SITUACAO_TRIBUTARIA_IPI"),
                               texto(m_item, "SITUACAO_TRIBUTARIA_PIS"), false, false, false, false, false, false, false,
                               false, false, false, false);
}

// The cost distribution of a category with cost objects or of a direct-application item.
void ChecagemItemEntrada::rateio()
{
    if ((categoria().objetoCusto == 1 || numero(m_item, "APLICACAO_DIRETA") == 1) && !m_itens.Verifica_RateioItem()) {
        if (!m_item.isEditing())
            m_item.edit();
        db::abort();
    }
}

// The import data an import category requires.
void ChecagemItemEntrada::dadosImportacao()
{
    if (categoria().importacao != 1)
        return;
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
        if (campoVazio(m_item, x.campo) || (x.zeroFalta && numero(m_item, x.campo) == 0)) {
            mostraAba(janela().component<platform::ui::TabSheet>("TS_Importacao"));
            avisoItem(QString::fromUtf8(x.mensagem), controleDoCampo(construida(), m_itens.DS_Item_Entrada(), x.campo));
        }
}

void ChecagemItemEntrada::custoNegativo()
{
    if (numero(m_item, "VALOR_UNITARIO") < 0)
        avisoItem(QStringLiteral("O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de"
                                 " desconto do item não está maior que o Total de Produtos/Serviços!"),
                  nullptr, true);
}

// The material on the occurrence bulletin the invoice returns, and its weight-loss reason.
void ChecagemItemEntrada::boletimOcorrencia()
{
    m_editor.setQuebraPeso(0);
    if (m_editor.solicita_boletim_ocorrencia() != 1)
        return;
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT NVL(m.quebra_peso, 0) FROM korva_ven.boletim_ocorrencia_dev_item bi"
        "  JOIN korva_ven.produto p ON p.sequencial_produto = bi.sequencial_produto"
        "  LEFT JOIN korva_ven.motivo_devolucao_venda m ON m.id_motivo_devolucao_venda = bi.id_motivo_devolucao_venda"
        "  JOIN korva_mat.nota_entrada n ON n.id_boletim_ocorrencia_dev = bi.id_boletim_ocorrencia_dev"
        " WHERE n.sequencial_nota_entrada = :1 AND p.codigo_material = :2"));
    st->bind(0, valor(*m_editor.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"));
    st->bind(1, valor(m_item, "CODIGO_MATERIAL"));
    st->execute();
    if (!st->next())
        erroItem(QStringLiteral("O Material deverá pertencer ao Boletim de Ocorrência selecionado! "), nullptr, true);
    m_editor.setQuebraPeso(int(st->asDouble(0)));
}

void ChecagemItemEntrada::ciap()
{
    db::Query& item = m_item;
    if (numero(item, "GERAR_CIAP_BEM") != 1) {
        define(item, "VALOR_ORIGINAL_CIAP_BEM", 0);
        return;
    }
    const TF_Nota_Entrada_Detalhe_Item_Novo* j = construida();
    if (!j || j->controle_patrimonial() != 1)
        return;
    const QString op = j->vOperacaoControlePatrimonial();
    if (op == u"A" || op == u"R") {
        define(item, "VALOR_ORIGINAL_CIAP_BEM", valor(item, "VALOR_BASE_CIAP_BEM"));
    } else if (op == u"T") {
        if (numero(item, "VALOR_ORIGINAL_CIAP_BEM") == 0)
            erroItem(QStringLiteral("Por Favor Informe o Valor Original do CIAP!"), nullptr, true);
        if (numero(item, "NUMERO_PARCELA_CIAP_BEM") < 48
            && numero(item, "VALOR_BASE_CIAP_BEM") >= numero(item, "VALOR_ORIGINAL_CIAP_BEM")) {
            define(item, "VALOR_ORIGINAL_CIAP_BEM", 0);
            erroItem(QStringLiteral("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a"
                                    " Quantidade de Parcelas é menor que 48. Por Favor Verifique!"),
                     nullptr, true);
        }
    }
}

void ChecagemItemEntrada::observacoesLivros()
{
    db::Query& item = m_item;
    if (numero(item, "IMPRIME_OBS_LIVROS") == 1
        && (campoVazio(item, "IMPRIME_OBS_CST_ICMS_NOTA") || campoVazio(item, "IMPRIME_OBS_ALIQUOTA_ICMS")
            || campoVazio(item, "IMPRIME_OBS_ALIQUOTA_REDUCAO") || campoVazio(item, "IMPRIME_OBS_BASE_CALCULO_ICMS")
            || campoVazio(item, "IMPRIME_OBS_VALOR_ICMS")))
        erroItem(QStringLiteral("Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos"
                                " referente ao ICMS da nota do fornecedor!"));
}

// The boxes or pieces of a company that counts them.
void ChecagemItemEntrada::caixas()
{
    if (m_editor.quebraPeso() != 0 || m_editor.utilizaQuantidadeCaixa() != 1)
        return;
    bool exige = true;
    if (m_editor.vInformarQtdeAuxMovEstoque() == 1) {
        db::Query& embarque = m_itens.Q_ItemPedidoBO();
        embarque.close();
        embarque.params()[0].setValue(valor(*m_editor.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"));
        embarque.open();
        exige = !embarque.isEmpty();
    }
    if (exige && numero(m_item, "QUANTIDADE_CAIXA") <= 0) {
        if (m_editor.solicita_boletim_ocorrencia() == 1)
            erroItem(QStringLiteral("Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da"
                                    " Devolução informado neste Item do B.O. não estiver configurado como Quebra de"
                                    " Peso! "));
        erroItem(QStringLiteral("A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"),
                 janela().component<platform::ui::DBEdit>("DBEdit19"));
    }
}

void ChecagemItemEntrada::almoxarifado()
{
    const QString nome = m_itens.ValidaAlmoxarifado(numero(m_item, "CODIGO_MATERIAL"),
                                                    numero(*m_editor.Cabecalho(), "CODIGO_EMPRESA"),
                                                    numero(m_item, "CODIGO_ALMOXARIFADO"));
    if (nome.isEmpty())
        db::abort();
    define(m_item, "NOME_ALMOXARIFADO", nome);
}

void ChecagemItemEntrada::intermediador()
{
    // An item editor never shown has no kind of intermediary chosen.
    TF_Nota_Entrada_Detalhe_Item_Novo* j = construida();
    const auto* tipo = j ? componenteChecagem<platform::ui::RadioGroup>(*j, "rgTipoIntermediador") : nullptr;
    if (tipo && (tipo->itemIndex() == 1 || tipo->itemIndex() == 2) && campoVazio(m_item, "IMPORT_ID_ENTIDADE_INTER"))
        avisoItem(QStringLiteral("Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!"));
}

// The remittance invoice a category that records returns by remittance requires; no other
// category keeps one.
void ChecagemItemEntrada::notaRemessa()
{
    if (m_editor.vRealizaApontamentoRetornoNotaRemessa() == 1) {
        if (numero(m_item, "SEQUENCIAL_NOTA_SAIDA") == 0)
            erroItem(QStringLiteral("Operação não permitida! A Categoria Nota Entrada está configurada para Realizar"
                                    " apontamento de Retorno por Nota de Remessa, portanto, torna-se obrigatório o"
                                    " preenchimento da Nota Remessa!"),
                     janela().component<platform::ui::DBEdit>("edtNotaRemessa"));
    } else if (!campoVazio(m_item, "SEQUENCIAL_NOTA_SAIDA")) {
        define(m_item, "SEQUENCIAL_NOTA_SAIDA", QVariant());
    }
}

// The DIEF operation of a changed CFOP, unless it was changed with it.
void ChecagemItemEntrada::operacaoDief()
{
    db::Field& cfop = m_item.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"));
    db::Field& dief = m_item.fieldByName(QStringLiteral("OPERACAO_ST_DIEF"));
    const auto zeroNulo = [](const QVariant& v) { return db::isNull(v) ? QStringLiteral("0") : v.toString(); };
    if (zeroNulo(cfop.oldValue()) != zeroNulo(cfop.value()) && zeroNulo(dief.oldValue()) == zeroNulo(dief.value()))
        define(m_item, "OPERACAO_ST_DIEF",
               BuscaOperacaoStDief(QStringLiteral("'DE','FE'"), cfop.asString(),
                                   numero(m_item, "VALOR_ICMS_ST") + numero(m_item, "VALOR_ICMS_ST_RETIDO")));
}

// The ICMS situation exists, and a situation with a reduced base has its reduction.
void ChecagemItemEntrada::reducaoIcms()
{
    if (campoVazio(m_item, "CODIGO_SITUACAO_TRIBUTARIA"))
        return;
    const auto situacao = linhaDeReferencia(QStringLiteral("SELECT NVL(codigo_tipo_reducao, 0) FROM korva_fis.situacao_tributaria"
                                                           " WHERE codigo_situacao_tributaria = :1"),
                                            {texto(m_item, "CODIGO_SITUACAO_TRIBUTARIA")});
    if (!situacao)
        erroItem(QStringLiteral("Código Situação Tributária ICMS inválido!"), janela().component<platform::ui::DBEdit>("DBEdit20"),
                 true);
    if ((*situacao)[0].toDouble() > 0 && numero(m_item, "REDUCAO_ICMS") == 0)
        erroItem(QStringLiteral("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar"
                                " a Aliquota de Redução."),
                 janela().component<platform::ui::DBEdit>("DBEdit16"), true);
}

void ChecagemItemEntrada::baseDifalDupla()
{
    if (texto(*m_editor.Cabecalho(), "FORMA_CALCULO_DIFAL") == u"D" && numero(m_item, "DIFERENCIAL_ALIQUOTA") > 0
        && numero(m_item, "ALIQUOTA_ICMS_INTERNO") <= 0)
        erroItem(QStringLiteral("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente"
                                " ao Diferencial de Alíquota."),
                 janela().component<platform::ui::DBEdit>("DBEdit37"), true);
}

// ---------------------------------------------------------------- the completion

void ChecagemItemEntrada::Completa()
{
    quantidadeConvertida();
    lotes();
    // The asset's brand and model ids from their codes
    CompletaMarcaModeloDoItem(m_item);
    // With asset control: the received asset's code, the depreciation flag, the CIAP base
    if (TF_Nota_Entrada_Detalhe_Item_Novo* j = construida(); j && j->controle_patrimonial() == 1)
        j->Patrimonio().LiberaCodigoBem();
    // Substitution tax, unless the category books an ST refund
    if (categoria().ressarcimentoSt == 0)
        substituicaoTributaria();
    pisCofins();
}

const QString& ChecagemItemEntrada::SqlQuantidadeConvertida()
{
    static const QString sql = QStringLiteral("SELECT korva_mat.pkg_conta_corrente_estoque.quantidade_convertida(:1, :2, :3) FROM DUAL");
    return sql;
}

std::vector<QVariant> ChecagemItemEntrada::ValoresQuantidadeConvertida(const db::Dataset& item)
{
    return {valor(item, "CODIGO_MATERIAL"), numero(item, "QUANTIDADE_UND"), valor(item, "UNIDADE_ENTRADA")};
}

void ChecagemItemEntrada::quantidadeConvertida()
{
    const auto linha = linhaDeReferencia(SqlQuantidadeConvertida(), ValoresQuantidadeConvertida(m_item));
    const double convertida = linha ? (*linha)[0].toDouble() : 0;
    define(m_item, "QUANTIDADE", convertida <= 0 ? valor(m_item, "QUANTIDADE_CONVERSAO") : QVariant(convertida));
}

// Lots of a stored item, each converted to the material's stock unit (a box of 10 KG counts
// 10) by the item editor's lot total.
void ChecagemItemEntrada::lotes()
{
    TF_Nota_Entrada_Detalhe_Item_Novo* j = construida();
    if (texto(m_item, "UTILIZA_LOTE_VALIDADE") != u"S" || m_item.state() != db::DatasetState::Edit || (j && j->ClickAdiciona()))
        return;
    const double total = j ? j->Lotes().Total() : totalLotes(valor(m_item, "SEQUENCIAL_ITEM_ENTRADA"));
    if (std::abs(total - numero(m_item, "QUANTIDADE_UND")) > 1e-9) {
        // In a Multi-CTe batch the difference does not stop the item: the batch's log of the
        // CT-e records that it came in with inconsistencies.
        if (!nota_entrada::ImportacaoMultiCTeEmLote())
            erroItem(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
        else
            nota_entrada::RegistraLogMultiCTe(textoLoteChecagem);
    }
}

// The substitution-tax fields by the ICMS situation: required with substitution, cleared
// without it, and the retained ST's format against its values.
void ChecagemItemEntrada::substituicaoTributaria()
{
    db::Query& item = m_item;
    const auto situacao = linhaDeReferencia(QStringLiteral("SELECT NVL(substituicao_tributaria, 0) FROM korva_fis.situacao_tributaria"
                                                           " WHERE codigo_situacao_tributaria = :1"),
                                            {texto(item, "CODIGO_SITUACAO_TRIBUTARIA")});
    const double substituicao = situacao ? (*situacao)[0].toDouble() : 0;
    const auto exigeSt = [&](const char* campo, const char* mensagem) {
        if (numero(item, campo) == 0) {
            mostraAba(janela().component<platform::ui::TabSheet>("TSICMSST"));
            erroItem(QString::fromUtf8(mensagem), controleDoCampo(construida(), m_itens.DS_Item_Entrada(), campo));
        }
    };
    if (substituicao == 1) {
        exigeSt("BASE_CALCULO_ICMS_ST", "Informe Base Calculo ICMS ST ");
        exigeSt("ALIQUOTA_ICMS_ST", "Informe Aliquota ICMS ST ");
        exigeSt("VALOR_ICMS_ST", "Informe Valor ICMS ST ");
        define(item, "FORMATO_ICMS_ST_RETIDO", QVariant());
        define(item, "BASE_CALCULO_ICMS_ST_RETIDO", 0);
        define(item, "ALIQUOTA_ICMS_ST_RETIDO", 0);
        define(item, "ALIQUOTA_RED_ICMS_ST_RETIDO", 0);
        return;
    }
    define(item, "BASE_CALCULO_ICMS_ST", 0);
    define(item, "ALIQUOTA_ICMS_ST", 0);
    define(item, "ALIQUOTA_REDUCAO_ICMS_ST", 0);
    const double formato = numero(item, "FORMATO_ICMS_ST_RETIDO");
    const bool semFormato = campoVazio(item, "FORMATO_ICMS_ST_RETIDO");
    if (formato == 2 || campoVazio(item, "VALOR_ICMS_ST"))
        define(item, "VALOR_ICMS_ST", 0);
    const auto foco = [&]() -> QWidget* { return componenteChecagem<platform::ui::DBLookupComboBox>(janela(), "DBLCBFormatoICMSST"); };
    if (numero(item, "VALOR_ICMS_ST") > 0 && (semFormato || formato < 1 || formato > 2)) {
        mostraAba(janela().component<platform::ui::TabSheet>("TSICMSST"));
        erroItem(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é"
                                " Obrigatório Informar o Formato!"),
                 foco());
    }
    if (formato == 2 && (numero(item, "BASE_CALCULO_ICMS_ST_RETIDO") == 0 || numero(item, "ALIQUOTA_ICMS_ST_RETIDO") == 0)) {
        mostraAba(janela().component<platform::ui::TabSheet>("TSICMSST"));
        erroItem(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da"
                                " Entrada no Estabecimento, é Obrigatório Informar Base de Calculo, Aliquota e Valor!"),
                 foco());
    }
    if (!semFormato && formato >= 1 && formato <= 2 && numero(item, "VALOR_ICMS_ST_RETIDO") == 0) {
        mostraAba(janela().component<platform::ui::TabSheet>("TSICMSST"));
        erroItem(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório"
                                " Informar o valor de ICMS ST!"),
                 foco());
    }
}

// COFINS follows PIS: its situation and, without an NF-e ICMS, its base. The credit rates the
// cost takes off: the operation nature's rate (with the presumed credit of the material's
// classification) of a tax the item credits, else 0.
void ChecagemItemEntrada::pisCofins()
{
    define(m_item, "SITUACAO_TRIBUTARIA_COFINS", valor(m_item, "SITUACAO_TRIBUTARIA_PIS"));
    define(m_item, "ALIQUOTA_PIS",
           numero(m_item, "CREDITA_PIS") == 1 ? 100 * TributacaoItem::AliquotaPisCofins(m_item, 3) : 0.0);
    define(m_item, "ALIQUOTA_COFINS",
           numero(m_item, "CREDITA_COFINS") == 1 ? 100 * TributacaoItem::AliquotaPisCofins(m_item, 4) : 0.0);
    if (numero(m_item, "VALOR_ICMS_DESTACADO_NFE") == 0)
        define(m_item, "BASE_CALCULO_COFINS", valor(m_item, "BASE_CALCULO_PIS"));
}
